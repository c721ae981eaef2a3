// Handing posts to VK's own postponed posts, against the stand-in: the hand-off, what follows
// an edit, a delete and "publish now", what VK did while the program was closed, and a
// hand-off VK refuses.

#include "common/local_time.h"
#include "controller/post_controller.h"
#include "publish/engine_fixture.h"
#include "publish/held_post.h"
#include "publish/post_edit.h"

#include <QTimer>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

// Follows one post through its whole life with VK: handed off an hour ahead with two photos, kept
// through a restart, then published by VK itself. The count of wall.post calls stays at one
// throughout, which is what rules out a double post.
TEST_F(PostponedTest, APostAheadGoesToVKWithItsPhotosAndExactTimeOnce) {
    const QString key = AddPost("123", "Выйдет без программы", 2, 3600);
    RunTick();
    const auto postponed = standin->Postponed(123);
    ASSERT_EQ(postponed.size(), 1u);
    EXPECT_EQ(postponed[0].date, now.addSecs(3600).toSecsSinceEpoch());
    // Each attached photo contributes one "photo-123_", the minus sign marking a community as the
    // owner, so two photos give a count of 2.
    EXPECT_EQ(QString::fromStdString(postponed[0].attachments).count("photo-123_"), 2);
    const auto posts = standin->Requests("/method/wall.post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Param("publish_date"), std::to_string(now.addSecs(3600).toSecsSinceEpoch()));
    EXPECT_EQ(Post(key).State, TPostState::Postponed);
    EXPECT_EQ(Post(key).VKPostId.toLongLong(), postponed[0].postId);
    // The state is looked for in the file itself, since the restart below has nothing else to go
    // by.
    EXPECT_TRUE(
        QString::fromUtf8(ReadFileBytes(QueueFile())).contains("State_S:postponed:State_E"));

    // Never handed off again, never published by the program, also after a restart.
    Restart();
    for (int i = 0; i < 3; ++i) RunTick();
    EXPECT_EQ(Calls("wall.post"), 1u);
    // VK publishes it at its time under a new id; the next look finds it there.
    Advance(3600 + 31);
    // The clock is now 31 seconds past the planned time. The entry still carries the id of the
    // postponed post, and this look has to replace it with the id of the post on the wall.
    RunTick();
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    EXPECT_EQ(queue->Item(0).VKPostId.toLongLong(), standin->Wall(123)[0].postId);
    EXPECT_EQ(Calls("wall.post"), 1u);
    // Still the two uploads of the hand-off: publication by VK needs no photo sent again.
    EXPECT_EQ(standin->UploadCount(), 2);
}

TEST_F(PostponedTest, ARefusedHandOffIsPublishedByTheProgramAtItsTime) {
    standin->SetPostponedLimit(0);
    const QString key = AddPost("123", "Лимит отложенных", 0, 600);
    RunTick();
    // A refused hand-off is no failure of the post. It stays Pending for the program to publish,
    // while the Refused mark keeps the next tick from offering it to VK again.
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    EXPECT_EQ(Post(key).HandOff, THandOff::Refused);
    EXPECT_EQ(Post(key).Failure.vkCode, 214);
    RunTick();
    EXPECT_EQ(Calls("wall.post"), 1u);  // not offered again
    Advance(600);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    // Index 1 is the second wall.post, the one made at the post's time. It carries no
    // publish_date, so it publishes at once where the refused first call asked for a postponed
    // post.
    EXPECT_EQ(standin->Requests("/method/wall.post")[1].Param("publish_date"), "");
}

TEST_F(PostponedTest, AHandOffWhoseAnswerWasLostIsFoundNotSentTwice) {
    const QString key = AddPost("123", "Ответ потерялся", 0, 3600);
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Publishing);
    // Publishing together with Sent records that a hand-off went out with its outcome unknown.
    // After the restart this is what makes the program look for the post before sending anything.
    EXPECT_EQ(Post(key).HandOff, THandOff::Sent);
    Restart();  // as after a kill during the call
    Advance(10);
    RunTick();
    EXPECT_EQ(queue->Item(0).State, TPostState::Postponed);
    EXPECT_EQ(Calls("wall.post"), 1u);
    // Ten seconds on, the post is still far from its time, so it can only be found among the
    // postponed ones, and there must be exactly one.
    EXPECT_EQ(standin->Postponed(123).size(), 1u);
    EXPECT_EQ(queue->Item(0).VKPostId.toLongLong(), standin->Postponed(123)[0].postId);
}

// The window's commands on posts VK holds, through the program's controller as the window
// gives them; its ticks given by the test.
class PostponedCommandsTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        standin->SetTime(now.toSecsSinceEpoch());
        skedlo::SetClockForTesting([this] { return now; });
        controller = std::make_unique<TPostController>(
            client, log,
            TPostController::TFiles{home.DataDir() + "history.dat", home.DataDir() + "vk-posts.dat"});
        controller->StopTicks();
        controller->LoadQueueAndOptions();
        controller->StopTicks();
        controller->Options = options;  // as the engine's tests run it
        controller->Options.OPT_VKPostponed = true;
        controller->Engine()->apiTimeouts = {5, 2};
        controller->Engine()->uploadTimeouts = {5, 2};
    }
    void TearDown() override {
        controller.reset();
        StandinTest::TearDown();
    }
    QString AddPost(const QString& text, int secondsFromNow) {
        TMyVKItems item;
        item.ClubID = "123";
        const QDateTime when = now.addSecs(secondsFromNow);
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.UserMSG = text;
        return controller->AddPost(item);
    }
    const TMyVKItems& Post(const QString& key) const { return *controller->VKHistory->Find(key); }
    void RunTick() {
        controller->TimerSendTimer();
        controller->TimerSend->stop();
        QElapsedTimer timer;
        timer.start();
        while (controller->IsPublishing() && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    size_t Calls(const std::string& method) {
        return standin->Requests("/method/" + method).size();
    }

    QDateTime now;
    std::unique_ptr<TPostController> controller;
};

TEST_F(PostponedCommandsTest, EditDeleteAndPublishNowFollowThePost) {
    const QString edited = AddPost("Было", 3600);
    const QString deleted = AddPost("Удалить", 7200);
    const QString now1 = AddPost("Сейчас", 9000);
    for (int i = 0; i < 3; ++i) RunTick();
    ASSERT_EQ(standin->Postponed(123).size(), 3u);

    // An edit: the new text and time go to VK with wall.edit.
    const TMyVKItems before = Post(edited);
    TMyVKItems changed = EditorContent(before);
    changed.UserMSG = "Стало";
    // Ten minutes later, the date moving on with it near midnight.
    const QDateTime later = QDateTime(changed.UserDate, changed.UserTime).addSecs(600);
    changed.UserDate = later.date();
    changed.UserTime = later.time();
    {
        THeldPost hold = controller->Hold(edited);  // the editor is open
        EXPECT_EQ(controller->EditPost(before, changed), TEditOutcome::Stored);
    }
    // The look at the community the hold let wait may come first.
    for (int i = 0; i < 3 && Calls("wall.edit") == 0; ++i) RunTick();
    EXPECT_EQ(Calls("wall.edit"), 1u);
    EXPECT_EQ(Post(edited).State, TPostState::Postponed);
    EXPECT_EQ(Post(edited).HandOff, THandOff::None);
    bool found = false;
    for (const auto& post : standin->Postponed(123)) {
        if (post.postId != Post(edited).VKPostId.toLongLong()) continue;
        found = true;
        EXPECT_EQ(post.message, "Стало");
        EXPECT_EQ(post.date, now.addSecs(4200).toSecsSinceEpoch());
    }
    EXPECT_TRUE(found);

    // "Удалить и из отложенных ВКонтакте", answered about the post as it is.
    EXPECT_EQ(controller->DeletePost(deleted, Post(deleted), true), TDeleteOutcome::LeavingVK);
    RunTick();
    EXPECT_EQ(controller->VKHistory->GetID(deleted), -1);
    EXPECT_EQ(standin->Postponed(123).size(), 2u);

    EXPECT_EQ(controller->PublishNow(now1), TPublishOutcome::Started);
    RunTick();
    EXPECT_EQ(Post(now1).State, TPostState::Published);
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(123)[0].message, "Сейчас");
    EXPECT_EQ(standin->Postponed(123).size(), 1u);
}

TEST_F(PostponedTest, MovedToAnotherCommunityItIsTakenBackAlsoAfterARestart) {
    const QString key = AddPost("123", "Не туда", 0, 3600);
    RunTick();
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    const TMyVKItems before = Post(key);
    TMyVKItems moved = EditorContent(before);
    moved.ClubID = "456";
    engine->Hold(key);  // the program ends before anything is sent
    ApplyEdit(*queue, *engine, before, moved);
    Restart();
    RunTick();  // taken back where VK holds it
    EXPECT_TRUE(standin->Postponed(123).empty());
    ASSERT_EQ(Calls("wall.delete"), 1u);
    EXPECT_EQ(standin->Requests("/method/wall.delete")[0].Param("owner_id"), "-123");
    RunTick();  // and handed off again, to the community it now belongs to
    EXPECT_EQ(standin->Postponed(456).size(), 1u);
    EXPECT_EQ(queue->Item(0).State, TPostState::Postponed);
    EXPECT_EQ(queue->Item(0).VKClub, "456");
}

TEST_F(PostponedTest, WhatVKDidWhileTheProgramWasClosedIsTakenIn) {
    const QString published = AddPost("123", "Вышла", 0, 600);
    const QString removed = AddPost("123", "Удалена во ВКонтакте", 0, 3600);
    const QString edited = AddPost("123", "Изменена во ВКонтакте", 0, 7200);
    for (int i = 0; i < 3; ++i) RunTick();
    const auto handed = standin->Postponed(123);
    ASSERT_EQ(handed.size(), 3u);
    engine.reset();  // the program is closed
    standin->DeletePostponedInVK(123, Post(removed).VKPostId.toLongLong());
    standin->EditPostponedInVK(123, Post(edited).VKPostId.toLongLong(), "Новый текст\nиз ВК",
                               now.addSecs(8000).toSecsSinceEpoch());
    Advance(700);  // VK published the first one meanwhile
    Restart();
    standin->ClearRequests();
    RunTick();
    EXPECT_EQ(Calls("wall.get"), 2u);  // the postponed list, then the latest posts
    EXPECT_EQ(Calls("wall.getById"), 1u);
    EXPECT_EQ(Calls("wall.post"), 0u);
    EXPECT_EQ(Post(published).State, TPostState::Published);
    EXPECT_EQ(Post(published).VKPostId.toLongLong(), standin->Wall(123)[0].postId);
    EXPECT_EQ(Post(removed).State, TPostState::Failed);
    EXPECT_EQ(Post(removed).Failure.cause, TFailureCause::DeletedInVK);
    EXPECT_EQ(Post(edited).State, TPostState::Postponed);
    EXPECT_EQ(Post(edited).UserMSG, "Новый текст\r\nиз ВК");
    EXPECT_EQ(PlannedTime(Post(edited)).toSecsSinceEpoch(),
              now.addSecs(8000 - 700).toSecsSinceEpoch());
    EXPECT_TRUE(engine->ChangedInVK(edited));
    // Nothing of it is published by the program afterwards.
    Advance(20000);
    for (int i = 0; i < 3; ++i) RunTick();
    EXPECT_EQ(Calls("wall.post"), 0u);
}

TEST_F(PostponedTest, WithTheOptionOffNothingGoesToVKsPostponedPosts) {
    options.OPT_VKPostponed = false;
    AddPost("123", "Как раньше", 0, 3600);
    RunTick();
    EXPECT_TRUE(standin->Postponed(123).empty());
    // The post is an hour away and stays with the program, so nothing is sent yet.
    EXPECT_EQ(Calls("wall.post"), 0u);
}

}  // namespace

// VK's limit of posts a day in a community answers 214, as a closed wall does; only the
// message tells them apart.
class DailyLimitTest : public EngineTest {};

TEST_F(DailyLimitTest, APostStoppedByTheDailyLimitMovesToTomorrowInOneStep) {
    struct Case {
        const char* message;
        QString reason;  // as the row says it
        TFailureCause cause;
    };
    // Words the program does not know (a closed wall, a new wording of the limit) still offer
    // the move: the user tells them apart.
    const Case cases[] = {
        {"Access to adding post denied: you can only add 50 posts a day",
         "ВКонтакте не даёт публиковать больше записей сегодня", TFailureCause::DailyLimit},
        {"Access to adding post denied: wall is closed",
         "ВКонтакте не дал добавить запись: дневной лимит или закрытая стена",
         TFailureCause::Refused},
    };
    for (const Case& c : cases) {
        const QString key = AddPost("123", c.message);
        standin->FailNext("wall.post", {FailureKind::VkError, 214, c.message, 0});
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Failed) << c.message;
        EXPECT_EQ(FailureReason(Post(key).Failure), c.reason);
        EXPECT_EQ(Post(key).Failure.cause, c.cause);
        EXPECT_EQ(IsStoppedByDailyLimit(Post(key)), c.cause == TFailureCause::DailyLimit);
        EXPECT_TRUE(MayMoveToTomorrow(Post(key))) << c.message;
    }
    const QString limited = queue->Item(0).IDx;
    const QString unknownWords = queue->Item(1).IDx;
    const QTime itsTime = Post(limited).UserTime;
    const QDateTime tomorrow = DailyLimitMoveTime(Post(limited), now);
    EXPECT_EQ(tomorrow.date(), now.date().addDays(1));
    EXPECT_EQ(tomorrow.time(), QTime(itsTime.hour(), itsTime.minute()));
    ASSERT_TRUE(engine->MoveToTomorrow(limited, tomorrow));
    EXPECT_EQ(Post(limited).State, TPostState::Pending);
    EXPECT_TRUE(Post(limited).Failure.IsNone());
    Restart();  // the new time is in the file, and so is the code of the other refusal
    EXPECT_EQ(Post(limited).UserDate, now.date().addDays(1));
    EXPECT_TRUE(MayMoveToTomorrow(Post(unknownWords)));
    RunTick();
    EXPECT_TRUE(standin->Wall(123).empty());  // not before its new time
    Advance(24 * 3600);
    RunTick();
    EXPECT_EQ(Post(limited).State, TPostState::Published);
    EXPECT_EQ(Post(unknownWords).State, TPostState::Failed);  // it waits for the user's word
    ASSERT_TRUE(engine->MoveToTomorrow(unknownWords, DailyLimitMoveTime(Post(unknownWords), now)));
    EXPECT_EQ(Post(unknownWords).State, TPostState::Pending);
    // Another refusal is no limit of a day: nothing to move.
    const QString other = AddPost("123", "refused otherwise");
    standin->FailNext("wall.post", {FailureKind::VkError, 100, "One of the parameters", 0});
    RunTick();
    ASSERT_EQ(Post(other).State, TPostState::Failed);
    EXPECT_FALSE(MayMoveToTomorrow(Post(other)));
    EXPECT_FALSE(engine->MoveToTomorrow(other, tomorrow));
}

TEST(DailyLimitMoveTimeTest, TheDayAfterTheRefusalAtThePostsTime) {
    const QDate monday(2026, 12, 14);
    struct Case {
        const char* what;
        QDateTime stoppedAt;
        QDateTime now;
        QDateTime moved;
    };
    const QTime postTime(23, 30, 15);
    // In the third case the day after the refusal is Tuesday, long gone by Wednesday 23:40.
    // Wednesday's 23:30 has passed ten minutes ago too, so the result is Thursday, monday plus 3.
    // With no refusal time, as in the last case, the day is counted from now. The 15 seconds of
    // postTime are dropped in every result.
    const Case cases[] = {
        {"the same evening",
         {monday, QTime(23, 30)},
         {monday, QTime(23, 35)},
         {monday.addDays(1), QTime(23, 30)}},
        {"the next morning: still the day after the refusal",
         {monday, QTime(23, 30)},
         {monday.addDays(1), QTime(8, 0)},
         {monday.addDays(1), QTime(23, 30)}},
        {"two days later: the next such time",
         {monday, QTime(23, 30)},
         {monday.addDays(2), QTime(23, 40)},
         {monday.addDays(3), QTime(23, 30)}},
        {"the refusal's time unknown",
         {},
         {monday, QTime(9, 0)},
         {monday.addDays(1), QTime(23, 30)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TomorrowAtItsTime(postTime, c.now, c.stoppedAt), c.moved) << c.what;
}

TEST_F(PostponedTest, AHandOffStoppedByTheDailyLimitIsPublishedByTheProgram) {
    const QString key = AddPost("123", "Лимит в день", 0, 600);
    // Only the next call fails, so the wall.post at the post's own time gets through. Unlike a
    // post refused when it was due, a refused hand-off does not become Failed and needs no move to
    // tomorrow.
    standin->FailNext("wall.post",
                      {FailureKind::VkError, 214,
                       "Access to adding post denied: you can only add 50 posts a day", 0});
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    EXPECT_EQ(Post(key).HandOff, THandOff::Refused);
    Advance(600);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
}

// A move in the calendar: a local post simply waits for its new time, a post VK holds gets one
// wall.edit with it, and a move the program must not make changes nothing, here or in VK.
TEST_F(PostponedTest, AMoveInTheCalendarIsOneWallEditForAPostVKHolds) {
    const QString held = AddPost("123", "У ВКонтакте", 0, 3600);
    RunTick();
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    options.OPT_VKPostponed = false;  // the next one stays local
    const QString local = AddPost("123", "Только здесь", 0, 3600);
    // Due at once, so the next tick publishes it while the local post keeps waiting.
    const QString published = AddPost("123", "Уже вышла", 0, 0);
    RunTick();
    ASSERT_EQ(Post(published).State, TPostState::Published);

    const QDateTime later = now.addSecs(2 * 24 * 3600);
    // Cut to the minute, so that the times compared below carry no seconds.
    const QTime laterTime(later.time().hour(), later.time().minute());
    // An empty string means the move was made; a refusal returns a text.
    ASSERT_EQ(engine->Reschedule(held, later.date(), laterTime), QString());
    ASSERT_EQ(engine->Reschedule(local, later.date(), laterTime), QString());
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 1u);
    EXPECT_EQ(Calls("wall.post"), 2u);  // the hand-off and the published post, nothing more
    EXPECT_EQ(Post(held).State, TPostState::Postponed);
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    EXPECT_EQ(standin->Postponed(123)[0].date,
              LocalMoment(later.date(), laterTime).toSecsSinceEpoch());
    EXPECT_EQ(Post(local).UserDate, later.date());
    EXPECT_EQ(Post(local).State, TPostState::Pending);
    Restart();  // both new times are in the file
    EXPECT_EQ(Post(held).UserDate, later.date());
    EXPECT_EQ(Post(local).UserTime, laterTime);

    const QDateTime soon = now.addSecs(5 * 60);
    const QDateTime past = now.addSecs(-3600);
    struct Case {
        QString key;
        QDate day;
        QTime time;
    };
    // Refused are a time in the past for either kind of post, five minutes ahead for the post VK
    // holds, any move of a published post, and a key the queue does not have.
    const Case refused[] = {
        {held, past.date(), past.time()},
        {held, soon.date(), soon.time()},
        {local, past.date(), past.time()},
        {published, later.date(), laterTime},
        {QStringLiteral("999"), later.date(), laterTime},
    };
    for (const Case& c : refused) {
        // GetID gives -1 for the unknown key, and Post is not asked for it.
        const TMyVKItems before = queue->GetID(c.key) >= 0 ? Post(c.key) : TMyVKItems();
        EXPECT_NE(engine->Reschedule(c.key, c.day, c.time), QString())
            << c.time.toString().toStdString();
        if (queue->GetID(c.key) >= 0) {
            EXPECT_EQ(Post(c.key).UserDate, before.UserDate);
            EXPECT_EQ(Post(c.key).UserTime, before.UserTime);
        }
    }
    // A refused move might still have left a job behind; this tick would run it and raise the
    // count of wall.edit above one.
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 1u);
    EXPECT_TRUE(standin->Wall(123).size() == 1u);
}
