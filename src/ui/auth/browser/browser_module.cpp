// The browser sign-in module: VK's authorization page in a Qt WebEngine window. Loaded by
// the program only when the user signs in through the browser.

#include "ui/auth/browser_sign_in.h"

#include <QDialog>

#include <memory>

#include <QSslCertificate>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// Every request of the sign-in browser asks for Russian pages first, whatever the system
// language. Runs on a browser thread; touches only the request it is given.
class LanguageInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        info.setHttpHeader("Accept-Language", "ru-RU,ru;q=0.8,en-US;q=0.6,en;q=0.4");
    }
};

class BrowserSignIn : public IBrowserSignIn {
public:
    QString Run(QWidget* parent, const QUrl& authorizationUrl, int attempt,
                const QString& trustedCertFile) override {
        QDialog window(parent);
        window.setObjectName(QStringLiteral("FormVKAuth"));
        window.setWindowTitle(QStringLiteral("Авторизация с помощью ВКонтакте"));
        window.resize(825, 465);
        // The second attempt gets a profile of its own, in memory only.
        std::unique_ptr<QWebEngineProfile> ownProfile;
        if (attempt >= 2) ownProfile = std::make_unique<QWebEngineProfile>();
        QWebEngineProfile* profile =
            ownProfile ? ownProfile.get() : QWebEngineProfile::defaultProfile();
        LanguageInterceptor interceptor;
        profile->setUrlRequestInterceptor(&interceptor);
        auto* view = new QWebEngineView(&window);
        view->setObjectName(attempt >= 2 ? QStringLiteral("WebBrowser")
                                         : QStringLiteral("Chromium1"));
        auto* page = new QWebEnginePage(profile, view);
        view->setPage(page);
        // A certificate the system does not trust passes only when the product trusts it.
        const QList<QSslCertificate> trusted = trustedCertFile.isEmpty()
                                                   ? QList<QSslCertificate>()
                                                   : QSslCertificate::fromPath(trustedCertFile);
        QObject::connect(page, &QWebEnginePage::certificateError, page,
                         [trusted](QWebEngineCertificateError error) {
                             for (const QSslCertificate& cert : error.certificateChain()) {
                                 if (trusted.contains(cert)) {
                                     error.acceptCertificate();
                                     return;
                                 }
                             }
                             error.rejectCertificate();
                         });
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        view->load(authorizationUrl);
        window.showMaximized();
        window.exec();
        const QString finalUrl = page->url().toString(QUrl::FullyEncoded);
        // The page goes before its profile and the interceptor.
        delete view;
        profile->setUrlRequestInterceptor(nullptr);
        return finalUrl;
    }
};

}  // namespace

extern "C" Q_DECL_EXPORT IBrowserSignIn* skedlo_create_browser_sign_in() {
    static BrowserSignIn instance;
    return &instance;
}
