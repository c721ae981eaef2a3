#include "ui/auth/browser_sign_in.h"

#include "common/private_module.h"
#include "common/product_config.h"
#include "common/work_log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>

#include <unistd.h>

IBrowserSignIn* LoadBrowserSignIn(QString* error, const QString& modulePath) {
    static IBrowserSignIn* loaded = nullptr;
    if (loaded != nullptr) return loaded;
    // The browser engine ends the whole program when started as root with its sandbox on;
    // say so instead. (Tests and scripts that run as root turn the sandbox off themselves.)
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        if (error != nullptr)
            *error = QStringLiteral("встроенный браузер не запускается от имени root");
        return nullptr;
    }
    // The library stays loaded for the rest of the run: the browser engine cannot be unloaded.
    const auto create = reinterpret_cast<CreateBrowserSignInFn>(ResolveModuleSymbol(
        QStringLiteral("libskedlo_browser.so"), kCreateBrowserSignInSymbol, error, modulePath));
    if (create != nullptr) loaded = create();
    return loaded;
}

QString RunBrowserSignInProcess(const QUrl& authorizationUrl, int attempt,
                                const QString& trustedCertFile, const QString& redirect,
                                QString* error) {
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kBrowserSignInSwitch), authorizationUrl.toString(QUrl::FullyEncoded),
         QString::number(attempt), trustedCertFile, redirect});
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The engine's own output is for the developers' log, not for a message box.
        const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (!output.isEmpty())
            WriteLog(QStringLiteral("Вход через встроенный браузер: ") + output, LogError);
        if (error != nullptr) {
            *error =
                process.exitStatus() != QProcess::NormalExit ||
                        process.error() != QProcess::UnknownError
                    ? QStringLiteral("встроенный браузер не запустился или завершился аварийно")
                    : QStringLiteral("встроенный браузер завершился с ошибкой (код %1)")
                          .arg(process.exitCode());
        }
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString ImplicitRedirectUri() {
    return QStringLiteral("https://") + ProductSetting(QStringLiteral("VKOAuthHost")) +
           QStringLiteral("/blank.html");
}

QUrl AuthorizationUrl() {
    return QUrl(
        QStringLiteral("https://") + ProductSetting(QStringLiteral("VKOAuthHost")) +
        QStringLiteral("/authorize?client_id=") + ProductSetting(QStringLiteral("VKAppId")) +
        QStringLiteral("&display=page&redirect_uri=") + ImplicitRedirectUri() +
        QStringLiteral("&scope=friends,video,audio,offline,notify,photos,groups,messages,wall"
                       "&response_type=token&v=") +
        ProductSetting(QStringLiteral("VKApiVersion")) + QStringLiteral("&state=OrvaneSkedlo"));
}
