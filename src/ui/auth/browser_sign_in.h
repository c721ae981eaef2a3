#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Shows VK's authorization page in a browser window until the user closes it, and tells
// the address the page ended at. Built as a module of its own (the browser engine costs
// about 100 MB of memory), loaded only when the user signs in through the browser.
class IBrowserSignIn {
public:
    virtual ~IBrowserSignIn() = default;
    // attempt 1 uses the browser's usual profile; attempt 2 a fresh one that keeps nothing
    // of the first (no cookies, no cache). TLS peers must chain to the system's
    // certificates or to one in trustedCertFile (may be empty). The window closes by itself
    // when the page is sent to an address that begins with `redirect` (never loaded; may be
    // empty), or when the user closes it. Returns the final address, empty when none.
    virtual QString Run(QWidget* parent, const QUrl& authorizationUrl, int attempt,
                        const QString& trustedCertFile, const QString& redirect) = 0;
};

// The C entry point of the module.
extern "C" using CreateBrowserSignInFn = IBrowserSignIn * (*)();
inline constexpr char kCreateBrowserSignInSymbol[] = "skedlo_create_browser_sign_in";

// Loads the module from beside the program (build folder) or from
// ../lib/<multiarch>/skedlo (installed); nullptr with the reason in `error` when it cannot be loaded.
// `modulePath` names the module file instead (tests).
IBrowserSignIn* LoadBrowserSignIn(QString* error = nullptr, const QString& modulePath = {});

// The switch that starts the program as the browser sign-in process:
// skedlo --browser-sign-in <authorization address> <attempt> <trusted certificate file>
//        <redirect address>
inline constexpr char kBrowserSignInSwitch[] = "--browser-sign-in";

// Runs one attempt in that process and gives the address the page ended at ("" when none);
// window events keep running meanwhile. `error` says why the process could not do it.
QString RunBrowserSignInProcess(const QUrl& authorizationUrl, int attempt,
                                const QString& trustedCertFile, const QString& redirect,
                                QString* error = nullptr);

// Where the older flow's authorization page sends the browser: VK's own blank page.
QString ImplicitRedirectUri();

// The authorization address of the older flow: the OAuth host, the application id and API
// version of the product settings.
QUrl AuthorizationUrl();
