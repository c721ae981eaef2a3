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

// A page that stops at the redirect address: the address is kept, never loaded, and the
// window closes.
class SignInPage : public QWebEnginePage {
public:
    SignInPage(QWebEngineProfile* profile, QObject* parent, QString redirect, QDialog* window)
        : QWebEnginePage(profile, parent), redirect_(std::move(redirect)), window_(window) {}
    const QString& Arrived() const { return arrived_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const QString address = url.toString(QUrl::FullyEncoded);
        if (isMainFrame && !redirect_.isEmpty() && address.startsWith(redirect_)) {
            arrived_ = address;
            QMetaObject::invokeMethod(window_, &QDialog::accept, Qt::QueuedConnection);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    QString redirect_;
    QDialog* window_;
    QString arrived_;
};

class BrowserSignIn : public IBrowserSignIn {
public:
    QString Run(QWidget* parent, const QUrl& authorizationUrl, int attempt,
                const QString& trustedCertFile, const QString& redirect) override {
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
        auto* page = new SignInPage(profile, view, redirect, &window);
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
        const QString finalUrl =
            page->Arrived().isEmpty() ? page->url().toString(QUrl::FullyEncoded) : page->Arrived();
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
