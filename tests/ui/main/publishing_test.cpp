// The main window with its publication engine against the local VK stand-in.

#include "common/clock.h"
#include "common/community_names.h"
#include "common/regional_format.h"
#include "common/web_links.h"
#include "ui/main/main_window_fixture.h"
#include "plan/schedule_store.h"
#include "publish/scheduler.h"
#include "support/recording_prompts.h"
#include "ui/common/post_status.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/form_settings.h"
#include "ui/main/main_window.h"
#include "ui/main/row_marks.h"
#include "ui/main/task_list_model.h"
#include "ui/main/tray_icon.h"
#include "ui/plan/plan_entries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class PublishingTest : public MainWindowOnStandinTest {
protected:
    // Gives the entry a photo, so its publication has two steps and takes a while.
    void AttachPhotoTo(const QString& key) {
        TMyVKItems item = form->Controller().VKHistory->Item(form->Controller().VKHistory->GetID(key));
        const QString photo = home.Path() + "/photo.png";
        QImage(4, 4, QImage::Format_RGB32).save(photo);
        item.UserAttach = {{"photo", photo, "", ""}};
        form->Controller().VKHistory->UpdateHistoryItem(key, item);
    }
    std::vector<std::string> WallTexts(int64_t club) {
        std::vector<std::string> texts;
        for (const auto& post : standin->Wall(club)) texts.push_back(post.message);
        return texts;
    }
    const TMyVKItems& Post(const QString& key) {
        return form->Controller().VKHistory->Item(form->Controller().VKHistory->GetID(key));
    }
    RecordingPrompts answers;
};

TEST_F(PublishingTest, DuePostsGoOutOnePerTickEarliestFirst) {
    Add("123", now.addDays(1), "future");
    Add("123", now, "due this very second");
    Add("123", now.addDays(-2), "overdue");
    Tick();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"overdue"});
    EXPECT_EQ(Post("2").State, TPostState::Published);
    EXPECT_EQ(Post("2").VKPostId, "4521");
    Tick();
    EXPECT_EQ(WallTexts(123), (std::vector<std::string>{"overdue", "due this very second"}));
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);  // the future post stays
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    // Each result is in the file at once, without a save command.
    const QString saved = QString::fromUtf8(ReadFileBytes(home.DataDir() + "history.dat"));
    EXPECT_EQ(saved.count("State_S:published:State_E"), 2);
}

// Without the single-instance lock another copy of the program may work on the same queue:
// nothing at all goes to VK, and the window says why.
TEST_F(PublishingTest, WithoutTheInstanceLockNothingGoesToVK) {
    Add("123", now.addSecs(-1), "due");
    form->StopPublishing("Публикация остановлена: проверка");
    Tick();
    form->PublishNow("0");
    Tick();
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    auto* state = form->findChild<QLabel*>("SignInState");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), "Публикация остановлена: проверка");
}

// A post missed while the program was off waits for the user's word; one a little late goes
// out, and its row says how late.
TEST_F(PublishingTest, PostsMissedWhileTheProgramWasOffWaitForTheUsersWord) {
    Add("123", now.addSecs(-3 * 3600), "missed by three hours");
    Add("123", now.addSecs(-10 * 60), "ten minutes late");
    answers.choice = 2;          // "Оставить в очереди"
    form->Controller().LookForMissedPosts();  // as at the start
    EXPECT_EQ(form->Controller().MissedWaitingForAnswer(), QStringList{"0"});
    EXPECT_EQ(DescribePost(Post("0"), *form->Controller().Engine(), form->Controller().Options).Text(),
              "Пропущена — ждёт вашего решения");
    Tick();
    Tick();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"ten minutes late"});
    EXPECT_EQ(DescribePost(Post("1"), *form->Controller().Engine(), form->Controller().Options).Text(),
              "Опубликована в 12:00, позже на 10 мин");
    QApplication::processEvents();  // the question comes once the window is up
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("«missed by three hours»"));
    EXPECT_FALSE(answers.questions[0].contains("ten minutes late"));
    EXPECT_EQ(answers.offered, (QStringList{"Опубликовать сейчас по одной",
                                            "Распределить с интервалом…", "Оставить в очереди"}));
    EXPECT_EQ(Post("0").State, TPostState::Failed);
    EXPECT_EQ(Post("0").Failure.cause, TFailureCause::Missed);
    // Kept in the file, and never published by itself, also after a restart.
    EXPECT_TRUE(ReadFileBytes(home.DataDir() + "history.dat").contains("State_S:failed:State_E"));
    now = now.addSecs(600);
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    // "Publish now" is the user's word.
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_EQ(standin->Wall(123).size(), 2u);
}

// After a sleep the clock jumps: what was missed meanwhile is asked about, then spread.
TEST_F(PublishingTest, PostsMissedDuringASleepAreAskedAboutAndCanBeSpread) {
    Add("123", now.addSecs(3600), "first");
    Add("123", now.addSecs(7200), "second");
    Add("123", now.addSecs(5 * 3600), "still ahead after the sleep");
    form->Controller().TimerSendTimer();
    now = now.addSecs(3 * 3600 + 60);  // woke up at 15:01
    answers.choice = 1;                // spread, then "1 час"
    form->Controller().TimerSendTimer();
    QApplication::processEvents();
    ASSERT_EQ(answers.questions.size(), 2);
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    // From the next proposal (15:15), an hour apart.
    EXPECT_EQ(PlannedTime(Post("0")), QDateTime(now.date(), QTime(15, 15)));
    EXPECT_EQ(PlannedTime(Post("1")), QDateTime(now.date(), QTime(16, 15)));
    EXPECT_EQ(PlannedTime(Post("2")), QDateTime(now.date(), QTime(17, 0)));
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    now = QDateTime(now.date(), QTime(15, 15));
    Tick();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"first"});
}

// Deleting a published post leaves it on the wall unless the user asks; only a post the
// program made is deleted there, with one wall.delete; Ctrl+Z brings the entry back.
TEST_F(PublishingTest, APublishedPostLeavesTheWallOnlyWhenAskedAndComesBackWithUndo) {
    Add("123", now.addSecs(-60), "on the wall");
    Tick();
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    const QString postId = Post("0").VKPostId;

    QString opened;
    skedlo::SetUrlOpener([&](const QString& url) {
        opened = url;
        return true;
    });
    form->OpenInVK("0");
    EXPECT_TRUE(opened.startsWith("https://")) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith("/wall-123_" + postId)) << opened.toStdString();
    skedlo::SetUrlOpener({});

    answers.choice = 0;  // only from the list
    form->DeleteAfterQuestion("0");
    EXPECT_EQ(answers.offered,
              (QStringList{"Удалить только из списка", "Удалить и со стены ВКонтакте"}));
    EXPECT_TRUE(answers.questions.last().contains("на стене сообщества она останется"));
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    form->UndoDelete();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 1);
    EXPECT_EQ(Post("0").State, TPostState::Published);  // as it was
    EXPECT_EQ(Post("0").VKPostId, postId);

    answers.choice = 1;  // from the wall too
    form->DeleteAfterQuestion("0");
    WaitUntilIdle();
    EXPECT_EQ(standin->Requests("/method/wall.delete").size(), 1u);
    EXPECT_TRUE(standin->Wall(123).empty());
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    // Back as a local post: VK's copy is gone, and its time has passed, so it waits.
    form->UndoDelete();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 1);
    EXPECT_EQ(Post("0").State, TPostState::Failed);
    EXPECT_TRUE(Post("0").VKPostId.isEmpty());
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("во ВКонтакте её больше нет"));
    Tick();
    EXPECT_TRUE(standin->Wall(123).empty());
    // Nothing of the delete is left on it: published again, it stays on the wall.
    answers.yes = true;
    form->PublishNow(Post("0").IDx);
    WaitUntilIdle();
    Tick();
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Requests("/method/wall.delete").size(), 1u);

    // A published post the program did not make (a file edited by hand): only the list.
    Add("123", now.addSecs(-60), "someone else's", true);
    TMyVKItems& foreign = form->Controller().VKHistory->ItemAt(1);
    foreign.VKPostId = "777";
    form->DeleteAfterQuestion(foreign.IDx);
    EXPECT_TRUE(answers.questions.last().startsWith("Удалить запись из списка? На стене"));
    EXPECT_EQ(standin->Requests("/method/wall.delete").size(), 1u);
}

// Each post goes out as its own sender says; one queued before posts had a sender goes as
// the global option says and keeps that from then on. wall.edit cannot change the sender, so
// a new sender of a post VK holds takes it back and hands it off again.
TEST_F(PublishingTest, EachPostGoesOutAsItsOwnSender) {
    form->Controller().Options.OPT_SendByGroup = true;
    Add("123", now.addSecs(-60), "queued before posts had a sender");
    Add("123", now.addSecs(-30), "as the user");
    form->Controller().VKHistory->ItemAt(1).FromGroup = false;
    Tick();
    Tick();
    const auto posts = standin->Requests("/method/wall.post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].Param("from_group"), "1");
    EXPECT_EQ(posts[1].Param("from_group"), "0");
    EXPECT_EQ(Post("0").FromGroup, std::optional<bool>(true));  // the row keeps how it went
    form->Controller().Options.OPT_SendByGroup = false;
    EXPECT_TRUE(ShownAsCommunity(Post("0"), form->Controller().Options));
    EXPECT_FALSE(ShownAsCommunity(Post("1"), form->Controller().Options));
    // Published before posts had a sender: nobody knows, the row shows nothing.
    TMyVKItems old = Post("0");
    old.FromGroup.reset();
    form->Controller().Options.OPT_SendByGroup = true;
    EXPECT_FALSE(ShownAsCommunity(old, form->Controller().Options));

    form->Controller().Options.OPT_VKPostponed = true;
    standin->SetTime(now.toSecsSinceEpoch());
    Add("123", now.addSecs(3600), "handed off as the user");
    form->Controller().VKHistory->ItemAt(2).FromGroup = false;
    Tick();
    ASSERT_EQ(Post("2").State, TPostState::Postponed);
    const TMyVKItems before = Post("2");
    form->Controller().VKHistory->ItemAt(2).FromGroup = true;
    form->Controller().Engine()->PostponedEdited("2", before);
    WaitUntilIdle();
    Tick();
    Tick();
    EXPECT_EQ(standin->Requests("/method/wall.edit").size(), 0u);
    EXPECT_EQ(standin->Requests("/method/wall.delete").size(), 1u);
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    EXPECT_EQ(standin->Requests("/method/wall.post").back().Param("from_group"), "1");
    EXPECT_EQ(Post("2").State, TPostState::Postponed);
}

// VK refuses to delete a published post from the wall: it stays published, and its row says
// the delete failed.
TEST_F(PublishingTest, ARefusedDeleteFromTheWallIsShownInTheRow) {
    Add("123", now.addSecs(-30), "stays on the wall");
    Tick();
    standin->FailNext("wall.delete", {FailureKind::VkError, 15, "Access denied", 0});
    answers.choice = 1;
    form->DeleteAfterQuestion("0");
    WaitUntilIdle();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 1);
    EXPECT_EQ(Post("0").State, TPostState::Published);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(DescribePost(Post("0"), *form->Controller().Engine(), form->Controller().Options).Text(),
              "Опубликована · не удалось удалить со стены ВКонтакте");
}

// "Publish now" that meets a passing fault is still the user's word: the post goes after the
// pause, not hours later at its planned time.
TEST_F(PublishingTest, PublishNowSurvivesAPassingFault) {
    Add("123", now.addSecs(6 * 3600), "asked for now");
    // A fault VK answers before it acted (its internal error 10 may come after: that is
    // looked for on the wall instead).
    standin->FailNext("wall.post", {FailureKind::VkError, 1, "Unknown error occurred", 0});
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_TRUE(standin->Wall(123).empty());
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    Tick();  // still in its pause
    EXPECT_TRUE(standin->Wall(123).empty());
    now = now.addSecs(6);
    Tick();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"asked for now"});
}

TEST_F(PublishingTest, AFailingPostWaitsItsPauseWithoutHoldingBackTheOthers) {
    Add("123", now.addSecs(-60), "refused first");
    Add("123", now.addSecs(-30), "behind it");
    const Failure internal{FailureKind::VkError, 1, "Unknown error occurred", 0};
    standin->FailNext("wall.post", internal);
    Tick();
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    EXPECT_EQ(form->Controller().FailureOf("0"), QStringLiteral("Ошибка на стороне ВКонтакте"));
    EXPECT_EQ(form->Controller().Engine()->Attempts("0"), 1);
    EXPECT_EQ(form->Controller().Engine()->NextAttempt("0"), now.addSecs(5));
    Tick();  // within the pause: the post behind goes
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"behind it"});
    now = now.addSecs(5);
    standin->FailNext("wall.post", internal);
    Tick();  // refused again: now 10 s
    EXPECT_EQ(form->Controller().Engine()->Attempts("0"), 2);
    now = now.addSecs(9);
    Tick();
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 3u);
    now = now.addSecs(1);
    Tick();
    EXPECT_EQ(WallTexts(123), (std::vector<std::string>{"behind it", "refused first"}));
    EXPECT_TRUE(form->Controller().FailureOf("0").isEmpty());
}

TEST_F(PublishingTest, APermanentRefusalFailsThePostUntilTheUserActs) {
    Add("123", now.addSecs(-60), "refused");
    standin->FailNext("wall.post", {FailureKind::VkError, 214, "Access to adding post denied", 0});
    Tick();
    EXPECT_EQ(Post("0").State, TPostState::Failed);
    now = now.addSecs(3600);
    Tick();
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);  // never by itself
    form->PublishNow("0");                                         // asked first, then sent
    WaitUntilIdle();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("123")) << answers.questions[0].toStdString();
    EXPECT_TRUE(answers.questions[0].contains("«refused»"));
    EXPECT_EQ(Post("0").State, TPostState::Published);
}

TEST_F(PublishingTest, DelOnSendRemovesOnlyPublishedPosts) {
    form->Controller().Options.OPT_DelOnSend = true;
    Add("123", now.addDays(1), "future");
    Add("123", now.addSecs(-1), "due");
    Add("123", now.addSecs(-2), "refused");
    standin->FailNext("wall.post", {FailureKind::VkError, 214, "denied", 0});
    Tick();
    Tick();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 2);
    EXPECT_EQ(form->Controller().VKHistory->Item(0).UserMSG, "future");
    EXPECT_EQ(form->Controller().VKHistory->Item(1).State, TPostState::Failed);
}

TEST_F(PublishingTest, ThePostBeingPublishedIsLockedAndEveryOtherStaysFree) {
    Add("123", now.addSecs(-1), "due, with a photo");
    Add("123", now.addDays(1), "another");
    AttachPhotoTo("0");
    standin->SetAnswerDelay(300);
    form->Controller().Engine()->SetToken(client.AccessToken);
    form->Controller().Engine()->Tick();
    ASSERT_TRUE(form->Controller().Engine()->IsBusyWith("0"));
    form->DeleteAfterQuestion("0");
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith("Запись сейчас публикуется"));
    form->EditPost("0");
    form->PublishNow("0");
    EXPECT_TRUE(answers.questions.isEmpty());
    answers.yes = true;
    form->DeleteAfterQuestion("1");  // another post: free
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(form->Controller().VKHistory->GetID("1"), -1);
    WaitUntilIdle();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"due, with a photo"});
}

TEST_F(PublishingTest, APostOfUnknownStateIsPublishedOnlyAfterAQuestionNamingTheRisk) {
    Add("123", now.addSecs(-60), "lost answer");
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    Tick();
    standin->FailNext("wall.get", {FailureKind::VkError, 15, "Access denied", 0});
    now = now.addSecs(3600);
    Tick();
    ASSERT_TRUE(IsStateUnknown(Post("0")));
    answers.yes = false;
    form->PublishNow("0");
    WaitUntilIdle();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("вторую копию"))
        << answers.questions[0].toStdString();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    answers.yes = true;  // the user looked at the wall and wants it out all the same
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_EQ(Post("0").State, TPostState::Published);
}

// A lost wall.post not found on the wall once VK's guid no longer refuses a duplicate is not
// sent again by itself: it waits, unknown, for the user, and "publish now" asks first.
TEST_F(PublishingTest, ALostPostNotFoundAfterTheGuidsHourWaitsForTheUsersAnswer) {
    Add("123", now.addSecs(-60), "lost before it left");
    TMyVKItems& item = form->Controller().VKHistory->ItemAt(0);
    item.State = TPostState::Publishing;  // stopped between its mark and its wall.post
    item.AttemptTime = now.toSecsSinceEpoch();
    item.GuidSince = now.toSecsSinceEpoch();
    now = now.addSecs(2 * 3600);
    Tick();
    ASSERT_TRUE(IsStateUnknown(Post("0"))) << FailureReason(Post("0").Failure).toStdString();
    EXPECT_TRUE(standin->Wall(123).empty());
    answers.yes = false;
    form->PublishNow("0");
    WaitUntilIdle();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("вторую копию"))
        << answers.questions[0].toStdString();
    Tick();
    EXPECT_TRUE(standin->Wall(123).empty());
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_EQ(Post("0").State, TPostState::Published);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

// A post whose postponed copy VK no longer holds, past its time, with no copy found on the wall:
// VK may have published it, so it goes out only after a question that says so.
TEST_F(PublishingTest, APostNotFoundInVKIsPublishedOnlyAfterAQuestionNamingTheRisk) {
    Add("123", now.addSecs(-60), "not found");
    TMyVKItems& item = form->Controller().VKHistory->ItemAt(0);
    item.State = TPostState::Failed;
    item.Failure = {TFailureKind::Permanent, 0, {}, {}, TFailureCause::NotFoundInVK};
    answers.yes = false;
    form->PublishNow("0");
    WaitUntilIdle();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("не нашлось")) << answers.questions[0].toStdString();
    EXPECT_TRUE(answers.questions[0].contains("вторую копию"));
    Tick();
    EXPECT_TRUE(standin->Wall(123).empty());
}

TEST_F(PublishingTest, APostBeingTakenBackFromVKCanBeNeitherEditedNorDeleted) {
    form->Controller().Options.OPT_VKPostponed = true;
    standin->SetTime(now.toSecsSinceEpoch());  // VK keeps only posts ahead of its own clock
    Add("123", now.addSecs(3600), "в отложенных");
    Tick();
    ASSERT_EQ(Post("0").State, TPostState::Postponed);
    form->Controller().Engine()->Hold("0");  // the take-back has not run yet
    form->Controller().Engine()->TakeBackAll();
    form->DeleteAfterQuestion("0");
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(
        "Запись сейчас убирается из отложенных ВКонтакте"));
    form->statusBar()->clearMessage();
    form->EditPost("0");  // refused before the editor opens
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(
        "Запись сейчас убирается из отложенных ВКонтакте"));
    EXPECT_TRUE(answers.questions.isEmpty());
    form->Controller().Engine()->Release("0");
    form->Controller().Options.OPT_VKPostponed = false;
    Tick();
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    EXPECT_TRUE(standin->Postponed(123).empty());
}

TEST_F(PublishingTest, AnOpenQuestionKeepsItsPostFromStarting) {
    Add("123", now.addSecs(-1), "asked about");
    answers.yes = false;
    answers.duringQuestion = [this] { Tick(); };
    form->DeleteAfterQuestion("0");
    EXPECT_TRUE(standin->Wall(123).empty());
    answers.duringQuestion = nullptr;
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(PublishingTest, APublishedRowCannotBePublishedAgainByItsPublishArea) {
    Add("123", now.addSecs(-1), "once");
    Tick();
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    // "Publish again" is its own command, with a new guid.
    const QString guid = Post("0").Guid;
    answers.choice = 0;  // "Сейчас"
    form->PublishAgain("0");
    WaitUntilIdle();
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.offered, QStringList({"Сейчас", "Выбрать время…"}));
    ASSERT_EQ(standin->Wall(123).size(), 2u);
    EXPECT_NE(Post("0").Guid, guid);
    EXPECT_EQ(QString::fromStdString(standin->Wall(123)[1].guid), Post("0").Guid);

    // "Выбрать время…": the editor offers a time ahead, and the post waits for the time chosen.
    answers.choice = 1;
    const QString secondGuid = Post("0").Guid;
    QDateTime offered;
    const QDateTime chosen = now.addDays(1);
    QTimer::singleShot(0, form.get(), [&] {
        auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        offered = QDateTime(editor->PickedDate(), editor->PickedTime());
        editor->SetDateTime(chosen);
        editor->BtnOkClick();
    });
    form->PublishAgain("0");
    WaitUntilIdle();
    EXPECT_GE(offered, skedlo::Now().addSecs(kProposalLeadSeconds - 60));
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    EXPECT_EQ(PlannedTime(Post("0")).date(), chosen.date());
    EXPECT_NE(Post("0").Guid, secondGuid);
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);
}

// "Publish now" of a post planned for tomorrow: the post stands where it went out, in the list
// and the calendar, its planned time is in the row's tool tip, and its slot is free again.
TEST_F(PublishingTest, APostPublishedNowStandsWhereItWentOutAndFreesItsSlot) {
    const QDateTime planned(now.date().addDays(1), QTime(10, 0));
    Add("123", planned, "завтрашняя");
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    ASSERT_EQ(Post("0").State, TPostState::Published);
    EXPECT_EQ(PlannedTime(Post("0")), planned);  // the entry keeps what was planned

    auto* list = form->findChild<QListView*>("ListBoxItems");
    ASSERT_NE(list, nullptr);
    auto* model = static_cast<TaskListModel*>(list->model());
    const QModelIndex row = model->index(model->RowOfKey("0"));
    EXPECT_EQ(row.data(TaskListModel::ShortTimeRole).toString(), "12:00");
    EXPECT_EQ(model->index(model->RowOfKey("0") - 1).data(Qt::DisplayRole).toString(), "Сегодня");
    EXPECT_TRUE(row.data(Qt::ToolTipRole)
                    .toString()
                    .contains("Была запланирована на " +
                              skedlo::FormatDateTimeForPeople(planned, skedlo::SystemPatterns())))
        << row.data(Qt::ToolTipRole).toString().toStdString();

    const std::vector<TPlanEntry> entries = CollectPlanEntries(*form->Controller().VKHistory, {}, {});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].post.day, now.date());
    EXPECT_EQ(entries[0].post.time.toString("HH:mm"), "12:00");

    plan::TPostingSchedule schedule;
    schedule.weekdays = 0x7f;
    schedule.times = {QTime(10, 0)};
    const auto taken = plan::TakenMinutesOf(*form->Controller().VKHistory, "123");
    EXPECT_FALSE(taken.contains(plan::MinuteKey(planned.date(), planned.time())));
    EXPECT_TRUE(taken.contains(plan::MinuteKey(now.date(), QTime(12, 0))));
    EXPECT_EQ(plan::NextFreeSlot(schedule, taken, now), planned);
}

// A post handed to VK's postponed posts that VK published while the program was closed: right
// after the start its row says it is being checked, not that VK still holds it; a failed look
// says so; then the row shows what the look found.
TEST_F(PublishingTest, RightAfterAStartAPostVKHoldsIsCheckedBeforeItsRowSaysWhereItIs) {
    form->Controller().Options.OPT_VKPostponed = true;
    standin->SetTime(now.toSecsSinceEpoch());
    Add("123", now.addSecs(600), "вышла без программы");
    Tick();
    ASSERT_EQ(Post("0").State, TPostState::Postponed);
    const QDateTime planned = PlannedTime(Post("0"));

    form.reset();  // the program is closed; VK publishes the post at its time
    now = now.addSecs(3600);
    standin->SetTime(now.toSecsSinceEpoch());
    form = std::make_unique<TMainForm>(client);
    client.SetOptions(&form->Controller().Options);
    form->Controller().TimerSend->stop();
    form->Controller().Options.OPT_VKPostponed = true;
    form->Controller().Engine()->SetToken(client.AccessToken);
    auto* list = form->findChild<QListView*>("ListBoxItems");
    ASSERT_NE(list, nullptr);
    auto* model = static_cast<TaskListModel*>(list->model());
    const auto rowText = [&] {
        return model->index(model->RowOfKey("0")).data(TaskListModel::StatusTextRole).toString();
    };
    ASSERT_EQ(Post("0").State, TPostState::Postponed);  // what the file says
    EXPECT_EQ(rowText(), "Проверяется во ВКонтакте…");

    standin->FailNext("wall.get", {FailureKind::VkError, 10, "Internal server error", 0});
    Tick();
    EXPECT_EQ(Post("0").State, TPostState::Postponed);
    EXPECT_EQ(rowText(), "В отложенных ВКонтакте · проверить не удалось");

    now = now.addSecs(61);
    Tick();
    ASSERT_EQ(Post("0").State, TPostState::Published);
    EXPECT_TRUE(rowText().startsWith("Опубликована")) << rowText().toStdString();
    // It stands at the time VK published it.
    EXPECT_EQ(Post("0").PublishedAt, standin->Wall(123).at(0).date);
    EXPECT_EQ(Post("0").PublishedAt, planned.toSecsSinceEpoch());
}

// While a post is handed to VK's postponed posts (its photos going up, then the wall.post with
// its time), its row shows the hand-off under way, as a publication's row does; "publish now"
// of a post that would qualify says it is being published.
TEST_F(PublishingTest, AHandOffShowsItsProgressInTheRow) {
    form->Controller().Options.OPT_VKPostponed = true;
    standin->SetTime(now.toSecsSinceEpoch());
    Add("123", now.addSecs(3600), "в отложенные с фото");
    Add("123", now.addSecs(7200), "сейчас");
    AttachPhotoTo("0");
    AttachPhotoTo("1");
    auto* list = form->findChild<QListView*>("ListBoxItems");
    ASSERT_NE(list, nullptr);
    auto* model = static_cast<TaskListModel*>(list->model());
    QStringList seen;  // each row's words as they changed, for the post under way
    QString watched;
    QMetaObject::Connection watch =
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [&] {
            const QModelIndex row = model->index(model->RowOfKey(watched));
            const QString text = row.data(TaskListModel::StatusTextRole).toString() + " / " +
                                 QString::number(row.data(TaskListModel::StatusLookRole).toInt());
            if (seen.isEmpty() || seen.last() != text) seen << text;
        });
    const QString underWay = QString::number(int(TPostStatus::Publishing));
    standin->SetAnswerDelay(100);
    watched = "0";
    Tick();
    ASSERT_EQ(Post("0").State, TPostState::Postponed);
    EXPECT_TRUE(seen.contains("Передаётся в отложенные ВКонтакте… · фото 0 из 1 / " + underWay))
        << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.contains("Передаётся в отложенные ВКонтакте… / " + underWay))
        << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.last().startsWith("В отложенных ВКонтакте")) << seen.join(" | ").toStdString();

    seen.clear();
    watched = "1";
    answers.yes = true;
    form->PublishNow("1");
    WaitUntilIdle();
    ASSERT_EQ(Post("1").State, TPostState::Published);
    EXPECT_TRUE(seen.contains("Публикуется… · фото 0 из 1 / " + underWay))
        << seen.join(" | ").toStdString();
    for (const QString& text : seen)
        EXPECT_FALSE(text.contains("отложенные")) << text.toStdString();
    QObject::disconnect(watch);
}

TEST_F(PublishingTest, AnExitDuringAPublicationWaitsForItAndSavesItAsSent) {
    Add("123", now.addSecs(-1), "due, with a photo");
    AttachPhotoTo("0");
    standin->SetAnswerDelay(200);
    QSignalSpy closed(form.get(), &TMainForm::closed);
    form->Controller().Engine()->SetToken(client.AccessToken);
    form->Controller().Engine()->Tick();
    ASSERT_TRUE(form->Controller().IsPublishing());
    form->CloseForTermination();
    EXPECT_TRUE(closed.isEmpty());  // the close waits for the publication
    EXPECT_TRUE(form->Controller().IsPublishing());
    QElapsedTimer timer;
    timer.start();
    while (closed.isEmpty() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    const QByteArray saved = ReadFileBytes(home.DataDir() + "history.dat");
    EXPECT_TRUE(saved.contains("Send_S:-1:Send_E"));
    EXPECT_TRUE(saved.contains("State_S:published:State_E"));
}

TEST_F(PublishingTest, AnInvalidTokenPausesEverythingAndAsksOnceToSignIn) {
    Add("123", now.addSecs(-2), "first");
    Add("123", now.addSecs(-1), "second");
    answers.yes = false;  // not now
    form->Controller().Engine()->SetToken("vk1.a.revoked");
    form->Controller().Engine()->Tick();
    WaitUntilIdle();
    QApplication::processEvents();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("Войти снова"));
    form->Controller().Engine()->Tick();
    WaitUntilIdle();
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);  // everything waits
    form->Controller().Engine()->SignedIn(client.AccessToken);                  // signed in again
    Tick();
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);
    EXPECT_EQ(answers.questions.size(), 1);
}

TEST_F(PublishingTest, ExitWithPostsOnlyTheProgramWouldPublishAsksFirst) {
    Add("123", now.addSecs(3600), "only the program would publish this");
    standin->SetTime(now.toSecsSinceEpoch());  // VK's clock is the program's
    QSignalSpy closed(form.get(), &TMainForm::closed);
    // The window's close button and "Выход" ask the same question; the first answer, the
    // default, hides the window and changes nothing else.
    form->Controller().Options.OPT_CloseToTray = false;
    answers.choice = 0;
    form->close();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].startsWith(
        "Записей, которые опубликует только запущенная программа: 1."));
    EXPECT_EQ(answers.offered,
              (QStringList{"Скрыть в трей", "Передавать в отложенные ВКонтакте", "Выйти"}));
    // What each answer does is in the question itself.
    for (const QString& answer : answers.offered)
        EXPECT_TRUE(answers.questions[0].contains("«" + answer + "» — ")) << answer.toStdString();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(form->AppHidden);
    EXPECT_FALSE(form->Controller().Options.OPT_VKPostponed);
    form->MenuHideClick();
    answers.choice = -1;  // cancelled: everything stays
    form->NI_CloseClick();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_FALSE(form->AppHidden);
    answers.choice = 1;  // hand them to VK, as the answer says
    form->NI_CloseClick();
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(form->Controller().Options.OPT_VKPostponed);
    EXPECT_TRUE(home.ReadSettings().contains("OPT_VKPostponed=dword:1\n"));
    Tick();
    EXPECT_EQ(Post("0").State, TPostState::Postponed);
    EXPECT_EQ(standin->Postponed(123).size(), 1u);
    form->NI_CloseClick();  // nothing left that only the program would publish
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(answers.questions.size(), 3);
}

// With the hand-off on, the exit question offers no answer that would change nothing, and
// says why the posts still wait for the running program. Answered on the real box, with keys.
TEST_F(PublishingTest, WithTheHandOffOnTheExitQuestionSaysWhyPostsStillWait) {
    form->Controller().Options.OPT_VKPostponed = true;
    Add("123", now.addSecs(60), "too close for VK's postponed posts");
    Add("123", now.addSecs(7200), "VK refused it as a postponed post");
    TMyVKItems refused = Post("1");
    refused.HandOff = THandOff::Refused;
    form->Controller().VKHistory->UpdateHistoryItem("1", refused);
    skedlo::SetPromptHandlerForTesting(nullptr);  // the real message box
    form->show();
    QString asked;
    QStringList buttons;
    QTimer::singleShot(0, form.get(), [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        asked = box->text();
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        // Enter takes the default answer: stay, in the tray.
        QTest::keyClick(box, Qt::Key_Return);
    });
    QSignalSpy closed(form.get(), &TMainForm::closed);
    form->NI_CloseClick();
    skedlo::SetPromptHandlerForTesting(&answers);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(form->AppHidden);
    EXPECT_TRUE(asked.startsWith("Записей, которые опубликует только запущенная программа: 2."))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains("ВКонтакте не принял в отложенные: 1.")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("До времени публикации меньше двух минут: 1."))
        << asked.toStdString();
    EXPECT_FALSE(asked.contains("Передавать")) << asked.toStdString();
    EXPECT_FALSE(buttons.join('|').contains("Передавать")) << buttons.join('|').toStdString();
    EXPECT_TRUE(buttons.join('|').contains("Скрыть в трей"));
    // Hidden already: the answer to keep it running says so.
    answers.choice = 0;
    form->NI_CloseClick();
    EXPECT_EQ(answers.offered, (QStringList{"Остаться в трее", "Выйти"}));
    EXPECT_TRUE(form->AppHidden);
    // With the option off, turning it on is offered only while some post is far enough ahead.
    form->Controller().Options.OPT_VKPostponed = false;
    form->NI_CloseClick();
    EXPECT_EQ(answers.offered, (QStringList{"Остаться в трее", "Выйти"}));
    Add("123", now.addSecs(3 * 3600), "VK would take this one");
    form->NI_CloseClick();
    EXPECT_EQ(answers.offered,
              (QStringList{"Остаться в трее", "Передавать в отложенные ВКонтакте", "Выйти"}));
    EXPECT_TRUE(answers.questions.last().contains("больше двух минут (1)"))
        << answers.questions.last().toStdString();
}

// The tray names the community of a post that did not go out by its name, as the rows do;
// with the id only where two communities share that name.
TEST_F(PublishingTest, TheTrayNamesTheCommunityOfAFailedPost) {
    TCommunityNames::Instance().Remember("123", "Кофейня на углу");
    auto* tray = form->findChild<TrayIcon*>();
    ASSERT_NE(tray, nullptr);
    QSignalSpy notified(tray, &TrayIcon::notified);
    Add("123", now.addSecs(-1), "refused");
    standin->FailNext("wall.post",
                      {vkstandin::FailureKind::VkError, 100, "One of the parameters", 0});
    Tick();
    ASSERT_EQ(notified.count(), 1);
    const QString text = notified[0][1].toString();
    EXPECT_TRUE(text.startsWith("Кофейня на углу, ")) << text.toStdString();
    EXPECT_FALSE(text.contains("123")) << text.toStdString();
    TCommunityNames::Instance().Remember("456", "Кофейня на углу");
    EXPECT_EQ(TCommunityNames::Instance().ShownName("123"), "Кофейня на углу (123)");
    EXPECT_EQ(TCommunityNames::Instance().ShownName("789"), "сообщество 789");
}

TEST_F(PublishingTest, TheCloseButtonExitsOnlyThroughTheExitQuestion) {
    Add("123", now.addSecs(3600), "would be missed");
    QSignalSpy closed(form.get(), &TMainForm::closed);
    form->Controller().Options.OPT_CloseToTray = false;
    answers.choice = 2;  // "Выйти"
    form->close();
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(closed.size(), 1);
}

// Deleting a post VK holds among its postponed posts is one question with every choice.
TEST_F(PublishingTest, DeletingAHandedOffPostIsOneQuestion) {
    form->Controller().Options.OPT_VKPostponed = true;
    standin->SetTime(now.toSecsSinceEpoch());  // VK's clock is the program's
    Add("123", now.addSecs(3600), "taken out of VK too");
    Add("123", now.addSecs(7200), "left to VK");
    Tick();
    Tick();
    ASSERT_EQ(standin->Postponed(123).size(), 2u);
    ASSERT_EQ(Post("0").State, TPostState::Postponed);
    answers.choice = 0;  // "Удалить и из отложенных ВКонтакте"
    form->DeleteAfterQuestion("0");
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.offered,
              (QStringList{"Удалить и из отложенных ВКонтакте", "Удалить только из списка"}));
    for (const QString& answer : answers.offered)
        EXPECT_TRUE(answers.questions[0].contains("«" + answer + "» — ")) << answer.toStdString();
    Tick();
    EXPECT_EQ(standin->Postponed(123).size(), 1u);
    EXPECT_LT(form->Controller().VKHistory->GetID("0"), 0);
    answers.choice = 1;  // "Удалить только из списка": VK publishes it at its time
    form->DeleteAfterQuestion("1");
    EXPECT_EQ(answers.questions.size(), 2);
    EXPECT_LT(form->Controller().VKHistory->GetID("1"), 0);
    Tick();
    EXPECT_EQ(standin->Postponed(123).size(), 1u);
    answers.choice = -1;  // cancelled: nothing changes
    Add("123", now.addSecs(9000), "stays");
    Tick();
    const QString kept = form->Controller().VKHistory->Item(form->Controller().VKHistory->Count() - 1).IDx;
    form->DeleteAfterQuestion(kept);
    EXPECT_EQ(answers.questions.size(), 3);
    EXPECT_GE(form->Controller().VKHistory->GetID(kept), 0);
}

TEST_F(PublishingTest, TurningTheOptionOffCanTakeThePostsBack) {
    form->Controller().Options.OPT_VKPostponed = true;
    Add("123", now.addSecs(3600), "handed off, then taken back");
    standin->SetTime(now.toSecsSinceEpoch());  // VK's clock is the program's
    Tick();
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    QTimer::singleShot(0, form.get(), [] {
        auto* settings = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        settings->CheckBox_VKPostponed->setChecked(false);
        settings->sBitBtn2Click();
    });
    answers.yes = true;  // take them back
    form->BtnSettingsClick();
    WaitUntilIdle();
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_EQ(standin->Requests("/method/wall.delete").size(), 1u);
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    EXPECT_TRUE(Post("0").VKPostId.isEmpty());
    Tick();
    EXPECT_TRUE(standin->Postponed(123).empty());  // the option is off: it stays local
}

}  // namespace
