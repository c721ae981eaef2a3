// How long the main window's event loop stalls while a post with five photos is published
// against the local VK stand-in, which answers every request two seconds late, and while ten
// due posts go out with 20,000 posts in the queue: a 5 ms timer runs on the window's thread
// and the longest gap between its ticks is reported, with the longest time a call waited for
// VK's pace. Nothing here asserts: it prints the figures.

#include "common/clock.h"
#include "common/product_config.h"
#include "publish/publication_engine.h"
#include "standin.h"
#include "standin_stage.h"
#include "ui/main/main_window.h"
#include "vkapi/api_pace.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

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
    form.Controller().TimerSend->stop();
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
    form.Controller().VKHistory->AddHistoryItem(post);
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
    QObject::connect(form.Controller().Engine(), &PublicationEngine::busyChanged, &loop, [&loop](bool busy) {
        if (!busy) loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    form.Controller().Engine()->SetToken(client.AccessToken);
    form.Controller().Engine()->Tick();
    loop.exec();
    probe.stop();

    const bool published = form.Controller().VKHistory->Item(0).State == TPostState::Published;
    std::printf(
        "five photos, every answer 2 s late: %s in %.1f s; longest event-loop stall "
        "%lld ms (goal <= 50 ms)\n",
        published ? "published" : "NOT published", double(clock.elapsed()) / 1000.0,
        static_cast<long long>(longest));

    // Ten due posts with a photo each among 20,000 queued, at VK's pace, while another thread
    // reads the community's postponed posts as a reconcile does: every save of the queue
    // holds 20,000 entries.
    standin.SetAnswerDelay(0);
    for (int i = 0; i < 20000; ++i) {
        TMyVKItems later;
        later.ClubID = QStringLiteral("123");
        later.UserDate = skedlo::Now().date().addDays(30 + i % 300);
        later.UserTime = QTime(10, 0);
        later.UserMSG = QStringLiteral("Запись на потом номер %1, с текстом подлиннее").arg(i);
        form.Controller().VKHistory->AddHistoryItem(later);
    }
    QStringList due;
    for (int i = 0; i < 10; ++i) {
        TMyVKItems now = post;
        now.UserMSG = QStringLiteral("Срочная запись %1").arg(i);
        now.UserAttach = post.UserAttach.mid(i % 5, 1);
        due << form.Controller().VKHistory->AddHistoryItem(now);
    }
    form.Controller().SaveQueueNow();
    TApiPace::Instance().ResetForTesting();
    std::atomic<bool> done = false;
    std::thread reconcile([&] {
        TVKClient other;
        other.AccessToken = client.AccessToken;
        while (!done) {
            QList<TVKWallPost> posts;
            TStepFailure failure;
            other.ListPostponed(QStringLiteral("123"), posts, failure);
        }
    });
    longest = 0;
    last = 0;
    clock.restart();
    probe.start(5);
    // Counted as the engine tells of each post, so the figure holds no search of the queue.
    QSet<QString> out;
    QObject::connect(form.Controller().Engine(), &PublicationEngine::postChanged, &form,
                     [&](const QString& key) {
                         const int id = due.contains(key) ? form.Controller().VKHistory->GetID(key) : -1;
                         if (id >= 0 && form.Controller().VKHistory->Item(id).State == TPostState::Published)
                             out.insert(key);
                     });
    auto allOut = [&] { return out.size() == due.size(); };
    while (!allOut() && clock.elapsed() < 180000) {
        if (!form.Controller().Engine()->IsBusy()) form.Controller().Engine()->Tick();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    probe.stop();
    done = true;
    reconcile.join();
    std::printf(
        "ten due posts among 20,000 queued, with a reconcile: %s in %.1f s; longest event-loop "
        "stall %lld ms (goal <= 50 ms); longest wait for VK's pace %lld ms\n",
        allOut() ? "published" : "NOT published", double(clock.elapsed()) / 1000.0,
        static_cast<long long>(longest),
        static_cast<long long>(TApiPace::Instance().LongestWait().count()));
    standin.Stop();
    return published && allOut() ? 0 : 1;
}
