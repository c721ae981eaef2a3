// Twin posts (the same text, no link, one community) whose wall.post answers were lost, and the
// hour in which VK's guid refuses a duplicate, each as its smallest case against the stand-in:
// a look for one twin never takes the other's copy, a look that cannot tell them apart lets
// VK's guid decide while it holds and stops the post as unknown after that, and a post not
// found is sent again by itself only within that hour.

#include "common/vk_clock.h"
#include "controller/post_controller.h"
#include "publish/engine_fixture.h"
#include "publish/held_post.h"
#include "publish/wall_match.h"

#include <QTimer>

#include <set>

namespace {

using vkstandin::FailureKind;

constexpr const char* kText = "Анонс недели: встреча в четверг";

class TwinPostsTest : public EngineTest {
protected:
    // The program was stopped after the post's mark reached the disk and before its wall.post
    // left: VK never got it, and the start finds it "publishing".
    void MarkedButNeverSent(const QString& key) {
        TMyVKItems& item = queue->ItemAt(queue->GetID(key));
        lifecycle::SetLife(item, lifecycle::TLife::Sending);
        item.AttemptTime = now.toSecsSinceEpoch();
        item.GuidSince = skedlo::VKNowSecs();
        Save();
    }
    size_t Calls(const std::string& method) {
        return standin->Requests("/method/" + method).size();
    }
    // Ticks until nothing is left to look for, each after any pause a retry waits out.
    void RunTicks(int count) {
        for (int i = 0; i < count; ++i) {
            Advance(600);
            RunTick();
        }
    }
    // The next case starts with nothing in the queue or in VK, its keys from the first again.
    void Clean() {
        while (queue->Count() > 0) queue->DelHistoryItem(0);
        Save();
        for (const auto& post : standin->Wall(123)) standin->DeleteWallPostInVK(123, post.postId);
        for (const auto& post : standin->Postponed(123))
            standin->DeletePostponedInVK(123, post.postId);
        Restart();
    }
    std::set<int64_t> WallIds(int64_t club) {
        std::set<int64_t> ids;
        for (const auto& post : standin->Wall(club)) ids.insert(post.postId);
        return ids;
    }
};

// One twin handed off to VK, which publishes it at its time without naming the postponed post;
// the other's wall.post answer lost: the look for the second never takes the first's copy.
TEST_F(TwinPostsTest, AHandedOffTwinsCopyIsNeverTakenForTheOtherTwinsLostPost) {
    struct Case {
        const char* name;
        bool reachedVK;  // the second twin's wall.post was carried out before its answer was lost
    };
    for (const Case c :
         {Case{"its answer lost after VK made it", true}, Case{"stopped before it left", false}}) {
        SCOPED_TRACE(c.name);
        standin->ClearRequests();
        standin->SetPostponedIdShown(false);
        options.OPT_VKPostponed = true;
        const QString handedOff = AddPost("123", kText, 0, 900);
        RunTick();
        ASSERT_EQ(Post(handedOff).State, TPostState::Postponed);
        options.OPT_VKPostponed = false;
        const QString lost = AddPost("123", kText);
        if (c.reachedVK) {
            standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
            RunTick();
        } else {
            MarkedButNeverSent(lost);
        }
        ASSERT_EQ(Post(lost).State, TPostState::Publishing);
        Advance(1000);  // VK published the handed-off twin meanwhile
        Restart();
        RunTicks(3);
        EXPECT_EQ(Post(lost).State, TPostState::Published)
            << FailureReason(Post(lost).Failure).toStdString();
        EXPECT_EQ(Post(handedOff).State, TPostState::Published)
            << FailureReason(Post(handedOff).Failure).toStdString();
        // Each twin on the wall once, each row with its own copy.
        EXPECT_EQ(standin->Wall(123).size(), 2u);
        EXPECT_NE(Post(lost).VKPostId, Post(handedOff).VKPostId);
        EXPECT_EQ(WallIds(123), (std::set<int64_t>{Post(lost).VKPostId.toLongLong(),
                                                   Post(handedOff).VKPostId.toLongLong()}));
        EXPECT_EQ(Calls("wall.post"), 2u);  // the hand-off, and the second twin once
        Clean();
    }
}

// Both twins' wall.post answers lost after VK made both posts: while VK's guid holds, each is
// sent again and VK names its copy; after it, times far apart still tell them apart, and
// copies nothing tells apart stop both as unknown after a bounded number of looks, with the
// candidates named and nothing sent again.
TEST_F(TwinPostsTest, TwinsWhoseAnswersWereBothLostEndPublishedWithTheirOwnCopiesOrUnknown) {
    struct Case {
        const char* name;
        int apart;      // seconds between the twins' wall.posts
        int restartIn;  // seconds after the second one
        bool told;      // each ends published with its own copy
    };
    const Case cases[] = {
        {"a restart within the hour: VK's guid tells", 1, 600, true},
        {"two hours later, sent a quarter of an hour apart: their times tell", 900, 7200, true},
        {"two hours later, sent a second apart: unknown", 1, 7200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->ClearRequests();
        const QString first = AddPost("123", kText);
        const QString second = AddPost("123", kText);
        standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0}, 2);
        RunTick();
        Advance(c.apart);
        engine->Hold(first);  // the first one's look waits: the second goes out meanwhile
        RunTick();
        engine->Release(first);
        ASSERT_EQ(Post(first).State, TPostState::Publishing);
        ASSERT_EQ(Post(second).State, TPostState::Publishing);
        ASSERT_EQ(standin->Wall(123).size(), 2u);
        const std::set<int64_t> made = WallIds(123);
        Advance(c.restartIn);
        Restart();
        RunTicks(2 * 3 + 2);
        EXPECT_EQ(standin->Wall(123).size(), 2u);  // nothing went out twice
        if (c.told) {
            EXPECT_EQ(Post(first).State, TPostState::Published);
            EXPECT_EQ(Post(second).State, TPostState::Published);
            EXPECT_EQ((std::set<int64_t>{Post(first).VKPostId.toLongLong(),
                                         Post(second).VKPostId.toLongLong()}),
                      made);
            // The one sent first is the older copy.
            EXPECT_LT(Post(first).VKPostId.toLongLong(), Post(second).VKPostId.toLongLong());
        } else {
            for (const QString& key : {first, second}) {
                EXPECT_TRUE(IsStateUnknown(Post(key)))
                    << FailureReason(Post(key).Failure).toStdString();
                // The row names the copies the user is to look at.
                const QString said = Post(key).Failure.vkMessage;
                for (const int64_t id : made)
                    EXPECT_TRUE(said.contains(QString::number(id))) << said.toStdString();
            }
            EXPECT_EQ(Calls("wall.post"), 2u);
        }
        Clean();
    }
}

// A lost post the look does not find goes out again by itself only while VK's guid refuses a
// duplicate, counted from its first wall.post: a retry in between does not renew that hour.
TEST_F(TwinPostsTest, ALostPostNotFoundIsSentAgainOnlyWithinTheHourOfItsFirstAttempt) {
    struct Case {
        const char* name;
        int restartIn;
        bool retriedMeanwhile;  // a wall.post after a passing fault, 40 minutes on
        bool sentAgain;
    };
    const Case cases[] = {
        {"half an hour later", 30 * 60, false, true},
        {"two hours later", 2 * 3600, false, false},
        {"an hour later, a retry at 40 minutes", 3600, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->ClearRequests();
        const QString key = AddPost("123", kText);
        MarkedButNeverSent(key);
        if (c.retriedMeanwhile) {
            Restart();
            Advance(40 * 60);
            standin->FailNext("wall.post", {FailureKind::Drop, 0, "", 0});
            RunTick();  // the look finds nothing; sent again, its answer lost again
            RunTick();
            ASSERT_EQ(Post(key).State, TPostState::Publishing);
            for (const auto& post : standin->Wall(123))
                standin->DeleteWallPostInVK(123, post.postId);
            Advance(c.restartIn - 40 * 60);
        } else {
            Advance(c.restartIn);
        }
        standin->ClearRequests();
        Restart();
        RunTick();
        if (c.sentAgain) {
            EXPECT_EQ(Post(key).State, TPostState::Published);
            EXPECT_EQ(standin->Wall(123).size(), 1u);
            EXPECT_EQ(Calls("wall.post"), 1u);
        } else {
            EXPECT_TRUE(IsStateUnknown(Post(key)))
                << FailureReason(Post(key).Failure).toStdString();
            EXPECT_TRUE(standin->Wall(123).empty());
            EXPECT_EQ(Calls("wall.post"), 0u);
            RunTicks(2);
            EXPECT_EQ(Calls("wall.post"), 0u);  // nothing goes out by itself later
        }
        Clean();
    }
}

// The same for a hand-off whose answer was lost: sent again among VK's postponed posts only
// within the hour of its first attempt.
TEST_F(TwinPostsTest, ALostHandOffNotFoundIsHandedOffAgainOnlyWithinTheHour) {
    options.OPT_VKPostponed = true;
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "two hours later" : "half an hour later");
        standin->ClearRequests();
        const QString key = AddPost("123", kText, 0, 6 * 3600);
        TMyVKItems& item = queue->ItemAt(queue->GetID(key));
        lifecycle::SetLife(item, lifecycle::TLife::HandingOff);
        item.AttemptTime = now.toSecsSinceEpoch();
        item.GuidSince = skedlo::VKNowSecs();
        Save();
        Advance(late ? 2 * 3600 : 30 * 60);
        Restart();
        RunTick();
        if (!late) {
            EXPECT_EQ(Post(key).State, TPostState::Postponed);
            EXPECT_EQ(standin->Postponed(123).size(), 1u);
        } else {
            EXPECT_TRUE(IsStateUnknown(Post(key)))
                << FailureReason(Post(key).Failure).toStdString();
            EXPECT_TRUE(standin->Postponed(123).empty());
            EXPECT_EQ(Calls("wall.post"), 0u);
        }
        Clean();
    }
}

// The window's commands on twins that ended unknown, through the program's controller: the
// user can edit, delete or publish each of them; nothing goes out without being asked.
class TwinCommandsTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        standin->SetTime(now.toSecsSinceEpoch());
        skedlo::SetClockForTesting([this] { return now; });
        Start();
    }
    void TearDown() override {
        controller.reset();
        StandinTest::TearDown();
    }
    // The program starts (again) on its data folder.
    void Start() {
        controller.reset();
        controller = std::make_unique<TPostController>(
            client, log,
            TPostController::TFiles{home.DataDir() + "history.dat",
                                    home.DataDir() + "vk-posts.dat"});
        controller->StopTicks();
        controller->LoadQueueAndOptions();
        controller->StopTicks();
        controller->Options = options;
        controller->Engine()->apiTimeouts = {5, 2};
        controller->Engine()->uploadTimeouts = {5, 2};
    }
    QString AddPost() {
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = now.addSecs(-60).date();
        item.UserTime = now.addSecs(-60).time();
        item.UserMSG = kText;
        return controller->AddPost(item);
    }
    const TMyVKItems& Post(const QString& key) const { return *controller->VKHistory->Find(key); }
    // `advance`: first past any pause a retry waits out.
    void RunTick(int advance = 600) {
        now = now.addSecs(advance);
        standin->SetTime(now.toSecsSinceEpoch());
        controller->TimerSendTimer();
        controller->TimerSend->stop();
        QElapsedTimer timer;
        timer.start();
        while ((controller->IsPublishing() || controller->SavesUnderWay()) &&
               timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }

    QDateTime now;
    std::unique_ptr<TPostController> controller;
};

TEST_F(TwinCommandsTest, TwinsOfUnknownFateCanBeEditedDeletedAndPublishedByTheUser) {
    const QString sentFirst = AddPost();
    AddPost();
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0}, 2);
    RunTick(0);
    {
        const THeldPost hold = controller->Hold(sentFirst);  // its look waits for the other
        RunTick(1);  // a second later: nothing tells the two copies apart
    }
    ASSERT_EQ(standin->Wall(123).size(), 2u);
    now = now.addSecs(2 * 3600);
    Start();
    for (int i = 0; i < 8; ++i) RunTick();
    const QString first = controller->VKHistory->Item(0).IDx;
    const QString second = controller->VKHistory->Item(1).IDx;
    for (const QString& key : {first, second}) {
        ASSERT_TRUE(IsStateUnknown(Post(key)))
            << int(Post(key).State) << " " << FailureReason(Post(key).Failure).toStdString() << "\n"
            << log.LogLines().join("\n").toStdString();
        EXPECT_EQ(controller->BusyRefusal(key), TBusyRefusal::None);
    }
    // The user looked at the wall: one copy is the first post's; the second is edited...
    const TMyVKItems before = Post(second);
    TMyVKItems changed = EditorContent(before);
    changed.UserMSG = QStringLiteral("Анонс недели: встреча в пятницу");
    EXPECT_EQ(controller->EditPost(before, changed), TEditOutcome::Stored);
    EXPECT_EQ(Post(second).UserMSG, changed.UserMSG);
    EXPECT_TRUE(IsStateUnknown(Post(second)));  // still waits for the user's word
    RunTick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);
    // ...and published now, as the user decided; the first is deleted from the list.
    EXPECT_EQ(controller->PublishNow(second), TPublishOutcome::Started);
    RunTick();
    EXPECT_EQ(Post(second).State, TPostState::Published);
    EXPECT_EQ(standin->Wall(123).size(), 3u);
    EXPECT_EQ(controller->DeletePost(first, Post(first), false), TDeleteOutcome::Deleted);
    EXPECT_EQ(controller->VKHistory->Find(first), nullptr);
}

}  // namespace
