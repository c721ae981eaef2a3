// The browser sign-in module with Qt WebEngine, offscreen, against the stand-in's
// authorization page over TLS.

#include "ui/auth/browser_sign_in.h"
#include "vkapi/standin_fixture.h"
#include "vkapi/vkid_sign_in.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEngineView>

namespace {

// Compared in full with the Accept-Language header of the page's requests, so a changed order or
// weight fails the test as surely as a missing language.
const char kLanguage[] = "ru-RU,ru;q=0.8,en-US;q=0.6,en;q=0.4";

class BrowserModuleTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        QString error;
        browser = LoadBrowserSignIn(&error, QStringLiteral(SKEDLO_BROWSER_MODULE));
        // A fatal failure here makes gtest skip the test body, which is why the tests use
        // `browser` without checking it for null.
        ASSERT_NE(browser, nullptr) << error.toStdString();
    }
    // Runs one attempt; `allow` presses the page's "Разрешить" before the window is closed.
    QString SignIn(int attempt, bool allow, const QUrl& url = AuthorizationUrl(),
                   const QString& redirect = {}) {
        QElapsedTimer elapsed;
        elapsed.start();
        bool clicked = false;
        QTimer driver;
        // Run does not return until the sign-in is over, so the page is driven from a timer that
        // fires in the event loop meanwhile. Each tick looks the window up afresh, and does
        // nothing until a visible one with a web view exists.
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* window = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == u"FormVKAuth" && w->isVisible()) window = w;
            }
            auto* view = window ? window->findChild<QWebEngineView*>() : nullptr;
            if (view == nullptr) return;
            // The view's current address, which hides the `url` parameter inside this lambda.
            const QString url = view->url().toString();
            const bool onPage =
                url.contains("/authorize?") && !standin->Requests("/authorize").empty();
            // Closes the window on a token in the address, on reaching the page when access is not
            // to be allowed, or after 60 seconds. A VK ID redirect carries a code and matches none
            // of the first two, so there the module has to close the window itself.
            if (elapsed.elapsed() > 60000 || url.contains("access_token=") || (!allow && onPage)) {
                window->close();
            } else if (allow && onPage && !clicked) {
                // The script's answer comes later, through the callback. It is false while the
                // link is not in the page yet, so `clicked` stays false and the next tick, 200 ms
                // on, tries again.
                view->page()->runJavaScript(
                    "var a = document.getElementById('allow'); if (a) { a.click(); } !!a",
                    [&clicked](const QVariant& found) { clicked = clicked || found.toBool(); });
            }
        });
        driver.start(200);
        return browser->Run(nullptr, url, attempt, QString::fromStdString(standin->CertFile()),
                            redirect);
    }
    IBrowserSignIn* browser = nullptr;
};

TEST_F(BrowserModuleTest, TheTokenComesFromTheRedirectAfterTheWindowIsClosed) {
    const QString finalUrl = SignIn(1, true);
    QString token;
    TVKClient::ExtractTokenFromURL(finalUrl, token);
    EXPECT_EQ(token, "vk1.a.standin-token") << finalUrl.toStdString();
    const auto authorize = standin->Requests("/authorize");
    ASSERT_FALSE(authorize.empty());
    EXPECT_EQ(authorize[0].Param("client_id"), "1234567");
    EXPECT_EQ(authorize[0].Param("v"), "5.199");
    EXPECT_EQ(authorize[0].Param("response_type"), "token");
    EXPECT_EQ(authorize[0].Param("state"), "OrvaneSkedlo");
    // Every request the page made carried the language header.
    size_t browserRequests = 0;
    // The page's requests share the log with API calls, which are skipped: "/token" by its exact
    // path, and paths such as "/method/x" because rfind from position 0 matches only a prefix.
    for (const auto& request : standin->Requests()) {
        if (request.path == "/token" || request.path.rfind("/method/", 0) == 0) continue;
        ++browserRequests;
        const auto header = request.headers.find("Accept-Language");
        ASSERT_NE(header, request.headers.end()) << request.path;
        EXPECT_EQ(header->second, kLanguage) << request.path;
    }
    EXPECT_GE(browserRequests, 3u);  // the page, the "allow" link, the redirect target
}

// VK ID: the window closes by itself at the redirect address, which brings the code.
TEST_F(BrowserModuleTest, AVKIDSignInEndsByItselfAtTheRedirectWithACode) {
    const TVKIDRequest request = StartVKIDSignIn();
    const QString finalUrl = SignIn(1, true, request.url, request.redirectUri);
    EXPECT_TRUE(finalUrl.startsWith("http://localhost/skedlo?")) << finalUrl.toStdString();
    const TVKIDRedirect redirect = ParseVKIDRedirect(finalUrl, request);
    EXPECT_TRUE(redirect.error.isEmpty()) << redirect.error.toStdString();
    EXPECT_FALSE(redirect.code.isEmpty());
    const auto authorize = standin->Requests("/authorize");
    ASSERT_FALSE(authorize.empty());
    EXPECT_EQ(authorize[0].Param("response_type"), "code");
    // PKCE sends only the challenge derived from the verifier, so the same `request` must serve
    // the sign-in, the parsing and this check.
    EXPECT_EQ(authorize[0].Param("code_challenge"), PkceChallenge(request.verifier).toStdString());
}

TEST_F(BrowserModuleTest, ClosingBeforeSigningInGivesNoTokenAndTheSecondAttemptWorks) {
    // Starts non-empty, so the check below proves that an address without a token clears the old
    // value.
    QString token = "old";
    TVKClient::ExtractTokenFromURL(SignIn(1, false), token);
    EXPECT_TRUE(token.isEmpty());
    TVKClient::ExtractTokenFromURL(SignIn(2, true), token);
    EXPECT_EQ(token, "vk1.a.standin-token");
}

}  // namespace
