// API calls VK's postponed posts cost, counted at the local VK stand-in: per handed-off post
// (goal: the photo steps plus exactly one wall.post) and per reconcile pass (goal: one
// wall.get per 100 postponed posts of the community, one wall.getById for all that left the
// list, and one look at the latest posts for those published under a new id).

#include "common/clock.h"
#include "common/errors.h"
#include "common/product_config.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "standin.h"
#include "standin_stage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

std::map<std::string, int> CountCalls(const vkstandin::Standin& standin) {
    std::map<std::string, int> calls;
    for (const auto& request : standin.Requests()) ++calls[request.path];
    return calls;
}

void Print(const char* what, const std::map<std::string, int>& calls) {
    std::printf("%s:", what);
    for (const auto& [path, count] : calls) std::printf(" %s %d;", path.c_str(), count);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    UseThrowawayHome(home);
    QCoreApplication app(argc, argv);
    vkstandin::Standin::Config config;
    config.folder = home.path().toStdString();
    vkstandin::Standin standin(config);
    if (!standin.Start()) return 1;
    UseStandinProduct(home, standin);
    QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    skedlo::SetClockForTesting([&now] { return now; });
    standin.SetTime(now.toSecsSinceEpoch());
    standin.SetPostponedLimit(1000);

    TOptions options;
    options.OPT_VKPostponed = true;
    TMyPostHistory queue(options);
    PublicationEngine engine(queue, options, [] { return QString(); });
    engine.SetToken(QStringLiteral("vk1.a.standin-token"));
    auto runTicks = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            engine.Tick();
            QElapsedTimer timer;
            timer.start();
            while (engine.IsBusy() && timer.elapsed() < 20000)
                app.processEvents(QEventLoop::WaitForMoreEvents);
        }
    };
    auto add = [&](const QString& text, int photos, int secondsAhead) {
        TMyVKItems item;
        item.ClubID = QStringLiteral("123");
        const QDateTime when = now.addSecs(secondsAhead);
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.UserMSG = text;
        for (int i = 0; i < photos; ++i) {
            const QString path = home.filePath(QStringLiteral("p%1.png").arg(i));
            QImage(64, 48, QImage::Format_RGB32).save(path);
            item.UserAttach.append({QStringLiteral("photo"), path, {}, {}});
        }
        return queue.AddHistoryItem(item);
    };

    // The first reconcile of the run comes with the first tick that finds nothing else to do;
    // keep it out of the hand-off count.
    add(QStringLiteral("warm-up"), 0, 7200);
    runTicks(2);
    standin.ClearRequests();
    add(QStringLiteral("Три фото"), 3, 3600);
    runTicks(1);
    Print("one handed-off post with 3 photos", CountCalls(standin));

    for (int i = 0; i < 248; ++i) add(QStringLiteral("Пост %1").arg(i), 0, 4000 + i * 60);
    runTicks(248);
    // While the program is away: VK publishes the first three and an administrator deletes two.
    const auto postponed = standin.Postponed(123);
    standin.DeletePostponedInVK(123, postponed[100].postId);
    standin.DeletePostponedInVK(123, postponed[200].postId);
    now = now.addSecs(4100);
    standin.SetTime(now.toSecsSinceEpoch());
    standin.ClearRequests();
    runTicks(3);  // reconciles once (the next is due five minutes later)
    int published = 0, failed = 0, withVK = 0;
    for (const TMyVKItems& item : queue.Items()) {
        published += item.State == TPostState::Published;
        failed += item.State == TPostState::Failed;
        withVK += item.State == TPostState::Postponed;
    }
    std::printf(
        "reconcile of %d postponed posts: %d published by VK, %d deleted in VK, %d still "
        "postponed\n",
        int(postponed.size()), published, failed, withVK);
    Print("one reconcile pass", CountCalls(standin));
    standin.Stop();
    return 0;
}
