// How long the main window's event loop stalls while a post with five photos is published
// against the local VK stand-in, which answers every request two seconds late: a 5 ms timer
// runs on the window's thread and the longest gap between its ticks is reported. Nothing
// here asserts: it prints the figure.

#include "common/clock.h"
#include "common/product_config.h"
#include "publish/publication_engine.h"
#include "standin.h"
#include "standin_stage.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    UseThrowawayHome(home);
    QApplication app(argc, argv);

    vkstandin::Standin::Config config;
    config.folder = home.path().toStdString();
    vkstandin::Standin standin(config);
    std::string error;
    if (!standin.Start(&error)) {
        std::fprintf(stderr, "stand-in: %s\n", error.c_str());
        return 1;
    }
    UseStandinProduct(home, standin);

    TVKClient client;
    client.AccessToken = QStringLiteral("vk1.a.standin-token");
    TMainForm form(client);
    form.TimerSend->stop();
    form.TimerDialogs->stop();
    form.TimerUpdate->stop();
    form.show();

    TMyVKItems post;
    post.ClubID = QStringLiteral("123");
    post.UserDate = skedlo::Now().date().addDays(-1);
    post.UserMSG = QStringLiteral("Пять фотографий");
    for (int i = 0; i < 5; ++i) {
        QImage image(1280, 960, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 120, 200));
        const QString path = home.filePath(QStringLiteral("photo%1.jpg").arg(i));
        image.save(path, "JPG", 90);
        post.UserAttach.append({QStringLiteral("photo"), path, {}, {}});
    }
    form.VKHistory->AddHistoryItem(post);
    standin.SetAnswerDelay(2000);

    qint64 longest = 0, last = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        if (last > 0) longest = std::max(longest, at - last - 5);
        last = at;
    });
    probe.start(5);
    QEventLoop loop;
    QObject::connect(form.Engine(), &PublicationEngine::busyChanged, &loop, [&loop](bool busy) {
        if (!busy) loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    form.Engine()->SetToken(client.AccessToken);
    form.Engine()->Tick();
    loop.exec();
    probe.stop();

    const bool published = form.VKHistory->Item(0).State == TPostState::Published;
    std::printf(
        "five photos, every answer 2 s late: %s in %.1f s; longest event-loop stall "
        "%lld ms (goal <= 50 ms)\n",
        published ? "published" : "NOT published", double(clock.elapsed()) / 1000.0,
        static_cast<long long>(longest));
    standin.Stop();
    return published ? 0 : 1;
}
