// Resident memory of the program with its main window only, and once the browser sign-in
// module is loaded and showing the (stand-in's) authorization page.

#include "common/product_config.h"
#include "standin.h"
#include "standin_stage.h"
#include "ui/auth/browser_sign_in.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

namespace {

long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    UseThrowawayHome(home);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    vkstandin::Standin::Config config;
    config.folder = home.path().toStdString();
    vkstandin::Standin standin(config);
    standin.Start();
    UseStandinProduct(home, standin, QStringLiteral("VKAppId=1\n"));

    TVKClient client;
    TMainForm form(client);
    form.show();
    Settle(2000);
    const long mainOnly = ResidentKiB();

    QString error;
    IBrowserSignIn* browser =
        LoadBrowserSignIn(&error, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (browser == nullptr) {
        std::fprintf(stderr, "cannot load the browser module: %s\n", qPrintable(error));
        return 1;
    }
    long withBrowser = 0;
    QTimer::singleShot(4000, [&] {
        withBrowser = ResidentKiB();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"FormVKAuth") w->close();
        }
    });
    browser->Run(&form, AuthorizationUrl(), 1, QString::fromStdString(standin.CertFile()), {});
    Settle(1000);
    const long afterClose = ResidentKiB();
    std::printf("resident memory, main window only:           %6ld KiB\n", mainOnly);
    std::printf("resident memory, browser sign-in open:        %6ld KiB\n", withBrowser);
    std::printf("resident memory, after the sign-in is closed: %6ld KiB\n", afterClose);
    standin.Stop();
    return 0;
}
