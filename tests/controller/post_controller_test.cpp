// The controller's commands, as the window and the model test call them: what each says came of
// it, and what the queue and its file hold afterwards. No VK is reached: the token is empty, so
// nothing starts.

#include "controller/post_controller.h"

#include "common/clock.h"
#include "common/product_config.h"
#include "common/work_log.h"
#include "publish/publication_engine.h"
#include "publish/vk_post_ledger.h"
#include "support/full_disk.h"
#include "support/temp_home.h"
#include "vkapi/vk_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

class PostControllerTest : public TempHomeTest {
protected:
    void SetUp() override {
        SetProductConfigFile(LoopbackProductConfig());
        skedlo::SetClockForTesting([this] { return now; });
    }
    void TearDown() override {
        controller.reset();
        skedlo::SetClockForTesting({});
        TempHomeTest::TearDown();
    }

    TPostController::TFiles Files() const {
        return {home.DataDir() + "history.dat", home.DataDir() + "vk-posts.dat"};
    }
    TPostController& Start() {
        controller = std::make_unique<TPostController>(client, log, Files());
        load = controller->LoadQueueAndOptions();
        controller->StopTicks();
        return *controller;
    }
    static TMyVKItems Post(const QDateTime& when, TPostState state = TPostState::Pending) {
        TMyVKItems item;
        item.ClubID = "123";
        item.UserMSG = "текст";
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.State = state;
        if (state == TPostState::Published || state == TPostState::Postponed) {
            item.VKClub = "123";
            item.VKPostId = "77";
            item.PublishedAt = when.toSecsSinceEpoch();
        }
        return item;
    }
    // Writes a queue file with these posts, as an earlier run left it.
    void QueueFileWith(const QList<TMyVKItems>& posts) const {
        TOptions options;
        TMyPostHistory queue(options);
        for (const TMyVKItems& item : posts) queue.AddHistoryItem(item);
        queue.SaveHistoryToFile(Files().history);
    }
    int PostsInFile() const {
        TOptions options;
        TMyPostHistory queue(options);
        queue.LoadHistoryFromFile(Files().history);
        return queue.Count();
    }

    QDateTime now = QDateTime(QDate(2027, 1, 4), QTime(12, 0));
    TVKClient client;
    TWorkLog log;
    std::unique_ptr<TPostController> controller;
    TStartLoad load;
};

TEST_F(PostControllerTest, CommandsSayWhyTheyAreRefusedOnAPostThatMayBeOnTheWall) {
    TMyVKItems maybe = Post(now.addSecs(-600), TPostState::Publishing);
    QueueFileWith({maybe, Post(now.addDays(1))});
    TPostController& c = Start();
    const QString onWall = c.VKHistory->Item(0).IDx;
    const QString pending = c.VKHistory->Item(1).IDx;
    EXPECT_EQ(c.BusyRefusal("no-such-key"), TBusyRefusal::NoSuchPost);
    EXPECT_EQ(c.BusyRefusal(onWall), TBusyRefusal::MaybeOnWall);
    EXPECT_EQ(c.BusyRefusal(pending), TBusyRefusal::None);
    EXPECT_EQ(c.PublishNow(onWall), TPublishOutcome::Refused);
    EXPECT_EQ(c.PublishNow(pending), TPublishOutcome::Started);
}

TEST_F(PostControllerTest, ADeleteAnsweredAboutAnotherStandingAsksAgainAndUndoBringsThePostBack) {
    QueueFileWith({Post(now.addDays(1), TPostState::Published), Post(now.addDays(2))});
    TPostController& c = Start();
    const QString published = c.VKHistory->Item(0).IDx;
    TMyVKItems asked = c.VKHistory->Item(0);
    asked.State = TPostState::Postponed;  // the question showed it as a post VK still held
    EXPECT_EQ(c.DeletePost(published, asked, false), TDeleteOutcome::Changed);
    EXPECT_EQ(c.VKHistory->Count(), 2);

    QSignalSpy saved(&c, &TPostController::saveOutcome);
    EXPECT_EQ(c.DeletePost(published, c.VKHistory->Item(0), false), TDeleteOutcome::Deleted);
    EXPECT_EQ(c.VKHistory->Count(), 1);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.last().at(0).toString().isEmpty());
    EXPECT_EQ(PostsInFile(), 1);  // on disk at once

    const TUndoOutcome undone = c.UndoDelete();
    EXPECT_EQ(undone.kind, TUndoOutcome::Restored);
    ASSERT_NE(c.VKHistory->Find(undone.key), nullptr);
    EXPECT_EQ(c.VKHistory->Find(undone.key)->State, TPostState::Published);
    EXPECT_EQ(PostsInFile(), 2);
    EXPECT_EQ(c.UndoDelete().kind, TUndoOutcome::Nothing);
}

TEST_F(PostControllerTest, AnEditKeepsAPublishedPostPublishedAndAPendingOneGoesAsEdited) {
    QueueFileWith({Post(now.addSecs(-3600), TPostState::Published), Post(now.addDays(1))});
    TPostController& c = Start();
    struct Case {
        const char* name;
        int index;
        TEditOutcome outcome;
        TPostState state;
    };
    const Case cases[] = {
        {"published", 0, TEditOutcome::OnWall, TPostState::Published},
        {"pending", 1, TEditOutcome::Stored, TPostState::Pending},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const TMyVKItems before = c.VKHistory->Item(t.index);
        TMyVKItems post = Post(now.addDays(3));
        post.UserMSG = QStringLiteral("правка ") + t.name;
        THeldPost hold = c.Hold(before.IDx);
        EXPECT_EQ(c.EditPost(before, post), t.outcome);
        hold.Release();
        const TMyVKItems* after = c.VKHistory->Find(before.IDx);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->UserMSG, post.UserMSG);
        EXPECT_EQ(after->State, t.state);
        EXPECT_FALSE(c.Engine()->IsHeld(before.IDx));
    }
}

TEST_F(PostControllerTest, MissedPostsAreHeldUntilAnsweredAndSpreadFromTheProposal) {
    QueueFileWith({Post(now.addSecs(-7200)), Post(now.addSecs(-5400)), Post(now.addDays(1))});
    controller = std::make_unique<TPostController>(client, log, Files());
    QSignalSpy found(controller.get(), &TPostController::missedPostsFound);
    TPostController& c = *controller;
    c.LoadQueueAndOptions();
    c.StopTicks();
    EXPECT_EQ(found.count(), 1);
    const QStringList keys = c.TakeMissedToAsk();
    ASSERT_EQ(keys.size(), 2);
    for (const QString& key : keys) EXPECT_TRUE(c.Engine()->IsMissedHeld(key));
    EXPECT_TRUE(c.MissedWaitingForAnswer().isEmpty());

    const QList<QDateTime> times =
        c.SettleMissed(keys, TMissedAnswer::Spread, 60, now.addSecs(-3600));
    ASSERT_EQ(times.size(), 2);
    // Never from a time already near or past, whatever the question said.
    EXPECT_GE(times.first(), now.addSecs(kProposalLeadSeconds));
    EXPECT_EQ(times.first().secsTo(times.last()), 3600);
    for (const QString& key : keys) {
        EXPECT_FALSE(c.Engine()->IsMissedHeld(key));
        EXPECT_EQ(PlannedTime(*c.VKHistory->Find(key)), times[int(keys.indexOf(key))]);
    }
    c.LookForMissedPosts();  // settled: not asked about again in this run
    EXPECT_EQ(found.count(), 1);
}

TEST_F(PostControllerTest, TheStartOffersALeftoverCopyBesideAnEmptyQueueFile) {
    QueueFileWith({Post(now.addDays(1)), Post(now.addDays(2))});
    // A save cut short: the earlier file kept aside, the new one empty.
    ASSERT_TRUE(QFile::rename(Files().history, TMyPostHistory::PreviousFile(Files().history)));
    WriteFileBytes(Files().history, {});
    TPostController& c = Start();
    EXPECT_EQ(c.VKHistory->Count(), 0);
    ASSERT_EQ(load.leftover.count, 2);
    EXPECT_TRUE(load.fileProblem.isEmpty());
    EXPECT_TRUE(c.TakeBackLeftover(load.leftover).isEmpty());
    EXPECT_EQ(c.VKHistory->Count(), 2);
    EXPECT_EQ(PostsInFile(), 2);
    EXPECT_FALSE(QFile::exists(load.leftover.file));
}

TEST_F(PostControllerTest, AQueueFileReadOnlyInPartIsKeptAsideBeforeAnythingIsSavedOverIt) {
    QueueFileWith({Post(now.addDays(1))});
    QFile file(Files().history);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\nэто не запись очереди\r\n");
    file.close();
    const QByteArray written = ReadFileBytes(Files().history);
    TPostController& c = Start();
    EXPECT_TRUE(load.fileProblem.contains(QStringLiteral("прочитан не полностью")))
        << load.fileProblem.toStdString();
    EXPECT_TRUE(load.fileProblem.contains(QStringLiteral("Исходный файл сохранён как")));
    const QString aside = Files().history + ".bad-20270104-120000";
    EXPECT_EQ(ReadFileBytes(aside), written);
    (void)c;
}

// A pipe where a file of the program should be would hold the start until someone wrote to
// it (a hang here ends in the test's time limit). Nothing is read from it, the queue is not
// written over it, and the user is told.
TEST_F(PostControllerTest, NoFileThatIsAPipeHoldsTheStart) {
    QDir().mkpath(home.DataDir());
    QDir().mkpath(QFileInfo(home.SettingsFile()).absolutePath());
    for (const QString& path : {Files().history, Files().ledger, home.DataDir() + "communities.json",
                                home.SettingsFile()})
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    TPostController& c = Start();
    EXPECT_EQ(c.VKHistory->Count(), 0);
    EXPECT_TRUE(load.fileProblem.contains(QStringLiteral("не обычный файл")))
        << load.fileProblem.toStdString();
    EXPECT_TRUE(load.fileProblem.contains(QStringLiteral("не будет записываться поверх него")));
    c.AddPost(Post(now.addDays(1)));
    EXPECT_FALSE(c.SaveQueueNow().isEmpty());  // said, and the pipe left as it is
    EXPECT_FALSE(QFileInfo(Files().history).isFile());
}

TEST_F(PostControllerTest, TurningTheHandOffOffAsksOnlyWhenVKHoldsAPost) {
    QueueFileWith({Post(now.addDays(1))});
    TPostController& c = Start();
    c.Options.OPT_VKPostponed = true;
    EXPECT_FALSE(c.HandOffChanged(true));  // nothing changed
    c.Options.OPT_VKPostponed = false;
    EXPECT_FALSE(c.HandOffChanged(true));  // no post VK holds: nothing to ask
    // A hand-off on its way, or whose answer was lost: VK may hold it, so the question comes.
    TMyVKItems inFlight = Post(now.addDays(2), TPostState::Publishing);
    inFlight.HandOff = THandOff::Sent;
    const QString key = c.VKHistory->AddHistoryItem(inFlight);
    EXPECT_TRUE(c.HandOffChanged(true));
    c.VKHistory->DelHistoryItem(c.VKHistory->GetID(key));
    TMyVKItems held = Post(now.addDays(2), TPostState::Postponed);
    c.VKHistory->AddHistoryItem(held);
    EXPECT_TRUE(c.HandOffChanged(true));
}

}  // namespace

namespace {

// A save that fails is tried again by itself while it fails (a disk that gets its room back
// is repaired without a change), and the log says so once for the whole run of failures.
TEST_F(PostControllerTest, AFailedSaveIsTriedAgainUntilItGoesThrough) {
    QueueFileWith({Post(now.addDays(1))});
    TPostController& c = Start();
    FullDisk disk;
    c.VKHistory->SetFileDevice(disk.Device());
    disk.SetRoom(0);
    c.VKHistory->AddHistoryItem(Post(now.addDays(2)));
    auto failureLines = [this] {
        return log.LogLines().filter("Очередь не сохранена").size();
    };
    EXPECT_FALSE(c.SaveQueueNow().isEmpty());
    EXPECT_FALSE(c.SaveQueueNow().isEmpty());
    EXPECT_EQ(failureLines(), 1);
    ASSERT_TRUE(c.TimerSaveRetry->isActive());
    EXPECT_EQ(c.TimerSaveRetry->interval(), 30000);
    EXPECT_EQ(PostsInFile(), 1);

    QSignalSpy saved(&c, &TPostController::saveOutcome);
    c.TimerSaveRetry->setInterval(1);
    c.TimerSaveRetry->start();
    ASSERT_TRUE(saved.wait(10000));  // still full: tried, failed, and waits again
    EXPECT_FALSE(saved.last().at(0).toString().isEmpty());
    EXPECT_TRUE(c.TimerSaveRetry->isActive());
    EXPECT_EQ(failureLines(), 1);

    disk.SetRoom(FullDisk::kNoLimit);
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_TRUE(saved.last().at(0).toString().isEmpty());
    EXPECT_FALSE(c.TimerSaveRetry->isActive());
    EXPECT_EQ(PostsInFile(), 2);
    EXPECT_EQ(log.LogLines().filter("Очередь снова сохранена").size(), 1);

    // A new failure is a new run: logged again.
    disk.SetRoom(0);
    EXPECT_FALSE(c.SaveQueueNow().isEmpty());
    EXPECT_EQ(failureLines(), 2);
}

}  // namespace

namespace {

// The list of the program's VK posts that cannot be written is tried again with the queue,
// under the same words: the failure stays said until that list is written too.
TEST_F(PostControllerTest, AFailedWriteOfTheListOfVKPostsIsTriedAgainLikeTheQueue) {
    QueueFileWith({Post(now.addDays(1), TPostState::Postponed)});
    const QString blocked = home.DataDir() + "blocked";
    WriteFileBytes(blocked, "not a folder");  // the list's folder cannot be made for now
    const QString ledger = blocked + "/vk-posts.dat";
    controller = std::make_unique<TPostController>(
        client, log, TPostController::TFiles{Files().history, ledger});
    QSignalSpy saved(controller.get(), &TPostController::saveOutcome);
    load = controller->LoadQueueAndOptions();
    controller->StopTicks();
    TPostController& c = *controller;
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_FALSE(saved.last().at(0).toString().isEmpty());
    // The queue itself saves well: the failure is still said, and retried.
    c.SaveQueueNow();
    EXPECT_FALSE(saved.last().at(0).toString().isEmpty());
    EXPECT_TRUE(c.TimerSaveRetry->isActive());

    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkdir(blocked));
    c.TimerSaveRetry->setInterval(1);
    c.TimerSaveRetry->start();
    ASSERT_TRUE(saved.wait(10000));
    EXPECT_TRUE(saved.last().at(0).toString().isEmpty());
    EXPECT_FALSE(c.TimerSaveRetry->isActive());
    EXPECT_TRUE(TVKPostLedger(ledger).Contains("123", "77"));
}

}  // namespace
