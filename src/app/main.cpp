// Skedlo: plans wall posts for VK communities and publishes each when its time comes.

#include "common/autostart.h"
#include "common/crypter.h"
#include "common/private_files.h"
#include "common/product_constants.h"
#include "common/sign_in_secrets.h"
#include "common/single_instance.h"
#include "common/termination_signals.h"
#include "common/web_links.h"
#include "common/work_log.h"
#include "ui/auth/browser_sign_in.h"
#include "ui/auth/form_login.h"
#include "ui/common/qt_translations.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSessionManager>
#include <QUrl>

#include <cstdio>
#include <cstring>

namespace {

// The browser sign-in runs in a process of its own (the same program, started with this
// switch): the browser engine needs shared OpenGL contexts, which would otherwise load the
// whole OpenGL stack into every run of the scheduler. Prints the address the page ended at.
int RunBrowserSignInProcess(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    const QStringList args = QApplication::arguments();
    if (args.size() < 6) return 2;
    QString error;
    IBrowserSignIn* browser = LoadBrowserSignIn(&error);
    if (browser == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString finalUrl =
        browser->Run(nullptr, QUrl(args[2]), args[3].toInt(), args[4], args[5]);
    std::printf("%s\n", finalUrl.toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before any file exists: the settings, the queue and the logs are the user's alone.
    CreatePrivateFilesFromNowOn();
    if (argc > 1 && std::strcmp(argv[1], kBrowserSignInSwitch) == 0)
        return RunBrowserSignInProcess(argc, argv);
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    QApplication::setOrganizationName(CompanyName);
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationVersion(ProductVersion);
    QApplication::setApplicationDisplayName(ProductName);
    // Hiding the window in the tray must not end the program; closing it does, explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    skedlo::SetUrlOpener([](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); });

    MakeExistingFilesPrivate();
    SingleInstance instance;
    if (!instance.Acquire()) {
        std::fprintf(stderr, "Skedlo is already running; its window was brought forward.\n");
        return 0;
    }
    // Until the main window exists a termination request simply ends the program.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app,
                     [] { QApplication::exit(0); });

    const TCrypter Crypter = TCrypter::FromSettings();
    if (!Crypter.IsUsable()) {
        std::fprintf(stderr,
                     "Skedlo: the settings CrypterKey and CrypterReplacements are missing or "
                     "malformed; stored sign-in data cannot be read.\n");
    }
    TWorkLog log;
    SetProgramLog(&log);

    TVKClient client(&log);
    // Values an earlier version scrambled into the settings file move into the secret store
    // with the first read (the kept sign-in, or the sign-in window's password).
    auto secrets = std::make_unique<SignInSecrets>(Crypter);
    // A kept sign-in is read from the secret store while the main window shows: a locked
    // store may prompt for its password for as long as the user likes.
    const bool signInKept = SignInSecrets::SignInKept();
    if (!signInKept) {
        TFormLogin login(client, *secrets);
        // Closing the sign-in window without signing in ends the program.
        if (login.exec() != TFormLogin::SignedIn) return 0;
    }

    TMainForm mainForm(client, std::move(secrets));
    log.SetOptions(&mainForm.Controller().Options);
    client.SetOptions(&mainForm.Controller().Options);
    QObject::connect(&mainForm, &TMainForm::closed, &app, [] { QApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::activationRequested, &mainForm,
                     &TMainForm::BringForward);
    termination.disconnect(&app);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &mainForm,
                     &TMainForm::CloseForTermination);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager&) { mainForm.CloseForTermination(); });
    // What VK lets the sign-in do is asked once it is there: now, or once the kept one is read.
    if (signInKept) {
        mainForm.LoadKeptSignIn();
    } else {
        mainForm.StartRightsCheck();
    }
    if (!instance.Unguarded().isEmpty()) {
        std::fprintf(stderr, "Skedlo: %s\n", qPrintable(instance.Unguarded()));
        mainForm.StopPublishing(instance.Unguarded());
    }
    // Started with the desktop session: straight to the tray (minimised without one).
    if (QApplication::arguments().contains(QString::fromLatin1(kHiddenSwitch))) {
        mainForm.StartHidden();
    } else {
        mainForm.show();
    }

    const int result = QApplication::exec();
    SetProgramLog(nullptr);
    // The options die with the window, before the log and the client.
    log.SetOptions(nullptr);
    client.SetOptions(nullptr);
    return result;
}
