// An edit that never reached VK before VK published its own version, and a take-back asked
// while the post's hand-off is on its way or its answer was lost, each as its smallest case
// against the stand-in.

#include "publish/engine_fixture.h"
#include "publish/post_edit.h"
#include "publish/post_lifecycle.h"

#include <functional>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class EditTakeBackFaultTest : public PostponedTest {
protected:
    // The user edits a post in the editor; the edit goes in as the window applies it.
    void Edit(const QString& key, const std::function<void(TMyVKItems&)>& change) {
        const TMyVKItems before = Post(key);
        TMyVKItems changed = EditorContent(before);
        change(changed);
        engine->Hold(key);
        ApplyEdit(*queue, *engine, before, changed);
        engine->Release(key);
        while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Ticks, `seconds` apart.
    void RunFor(int ticks, int seconds = 600) {
        for (int i = 0; i < ticks; ++i) {
            RunTick();
            Advance(seconds);
        }
    }
    // Whether any wall.post request carried a publish_date: a hand-off.
    size_t HandOffsSent() {
        size_t count = 0;
        for (const auto& request : standin->Requests("/method/wall.post"))
            if (request.HasParam("publish_date")) ++count;
        return count;
    }
};

// VK refuses the edit, or the edit has not reached VK by the post's time; VK then publishes the
// version it holds. The row shows what VK published, keeps the user's edit beside it and says
// so, the queue file keeps the edit over a restart, and "publish again" puts out the edit.
TEST_F(EditTakeBackFaultTest, AnEditVKNeverGotStaysBesideTheRowOfWhatVKPublished) {
    struct Case {
        const char* name;
        Failure editFailure;
        int times;
    };
    const Case cases[] = {
        {"VK refuses the edit", {FailureKind::VkError, 100, "bad", 0}, 1},
        {"the edit does not reach VK in time", {FailureKind::HttpStatus, 503, "", 0}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->CleanAll();
        standin->ClearFailures();
        const size_t onWall = standin->Wall(123).size();
        const QString text = QString("Как было, ") + c.name;
        const QString key = AddPost("123", text, 0, 3600);
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Postponed);
        standin->FailNext("wall.edit", c.editFailure, c.times);
        Edit(key, [](TMyVKItems& item) {
            item.UserMSG = "Правка пользователя";
            item.UserLink = "https://example.org/news";
        });
        RunTick();  // the edit meets VK's refusal or a passing fault
        ASSERT_EQ(Post(key).State, TPostState::Postponed);
        Advance(3600);  // VK publishes what it holds
        RunFor(40, 20);  // a retried edit leaves room for the looks at the community
        standin->ClearFailures();
        ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
        EXPECT_EQ(standin->Wall(123).back().message, text.toStdString());
        ASSERT_EQ(Post(key).State, TPostState::Published);
        // The row is the wall's copy; the user's edit is beside it.
        EXPECT_EQ(Post(key).UserMSG, text);
        EXPECT_TRUE(Post(key).UserLink.isEmpty());
        ASSERT_TRUE(Post(key).UnsentEdit.has_value());
        EXPECT_EQ(Post(key).UnsentEdit->UserMSG, "Правка пользователя");
        EXPECT_EQ(Post(key).UnsentEdit->UserLink, "https://example.org/news");

        Restart();
        const QString again = queue->Item(0).IDx;
        ASSERT_TRUE(Post(again).UnsentEdit.has_value());
        EXPECT_EQ(Post(again).UnsentEdit->UserMSG, "Правка пользователя");
        ASSERT_TRUE(engine->PublishAgain(again));
        RunTick();
        ASSERT_EQ(standin->Wall(123).size(), onWall + 2);
        EXPECT_EQ(standin->Wall(123).back().message, "Правка пользователя");
        EXPECT_EQ(Post(again).UserMSG, "Правка пользователя");
        EXPECT_FALSE(Post(again).UnsentEdit.has_value());
    }
}

// An edit that VK took before its time leaves nothing beside the row.
TEST_F(EditTakeBackFaultTest, AnEditVKTookLeavesNothingBeside) {
    const QString key = AddPost("123", "Как было", 0, 3600);
    RunTick();
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Правка дошла"; });
    RunTick();
    Advance(3600);
    RunFor(2);
    ASSERT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(Post(key).UserMSG, "Правка дошла");
    EXPECT_FALSE(Post(key).UnsentEdit.has_value());
}

// VK's copy changes after the program's last look and VK publishes it before the next one:
// an administrator edits it in VK, or a wall.edit of the program's reached VK but its save
// was lost (the program restarts from the file written before the edit). The row takes what
// VK published, and nothing of the user's is kept beside as unsent.
TEST_F(EditTakeBackFaultTest, ACopyChangedInVKBeforeItsTimeIsWhatThePublishedRowShows) {
    struct Case {
        const char* name;
        bool lostSave;
    };
    const Case cases[] = {{"an administrator's edit in VK", false}, {"a lost save", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->CleanAll();
        standin->ClearFailures();
        const size_t onWall = standin->Wall(123).size();
        const QString key = AddPost("123", QString("Как было, ") + c.name, 0, 3600);
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Postponed);
        if (c.lostSave) {
            const QString kept = QueueFile() + ".kept";
            QFile::remove(kept);
            ASSERT_TRUE(QFile::copy(QueueFile(), kept));
            Edit(key, [](TMyVKItems& item) { item.UserMSG = "Новый текст"; });
            RunTick();  // the wall.edit goes
            ASSERT_EQ(standin->Postponed(123).back().message, "Новый текст");
            QFile::remove(QueueFile());
            ASSERT_TRUE(QFile::rename(kept, QueueFile()));
            Restart();
        } else {
            const auto held = standin->Postponed(123);
            ASSERT_FALSE(held.empty());
            standin->EditPostponedInVK(123, held.back().postId, "Новый текст", held.back().date);
        }
        const QString now = queue->Item(queue->Count() - 1).IDx;
        ASSERT_NE(Post(now).UserMSG, "Новый текст");
        Advance(3600);  // VK publishes before the program looks again
        RunFor(3, 20);
        ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
        ASSERT_EQ(standin->Wall(123).back().message, "Новый текст");
        ASSERT_EQ(Post(now).State, TPostState::Published);
        EXPECT_EQ(Post(now).UserMSG, "Новый текст");
        EXPECT_FALSE(Post(now).UnsentEdit.has_value());
    }
}

// Handing posts to VK is switched off while a hand-off is on its way (its request sent, the
// answer not in) or after its answer was lost; or the post is moved to another community then.
// Once the hand-off's fate is known, nothing of it is left among VK's postponed posts, and the
// post is local (or handed off where it now belongs); the first hand-off is never sent again.
TEST_F(EditTakeBackFaultTest, ATakeBackAskedWhileTheHandOffIsInFlightWaitsForItsFate) {
    struct Case {
        const char* name;
        bool answerLost;     // else the answer is still on its way when the take-back comes
        bool moved;          // moved to 456, else the option is switched off
        bool reachedVK;      // the hand-off reached VK
    };
    const Case cases[] = {
        {"switched off, answer on its way", false, false, true},
        {"switched off, answer lost", true, false, true},
        {"switched off, lost before VK", true, false, false},
        {"moved, answer lost", true, true, true},
        {"moved, lost before VK", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->CleanAll();
        standin->ClearRequests();
        standin->ClearFailures();
        for (const int64_t club : {123, 456}) {
            for (const auto& post : standin->Postponed(club))
                standin->DeletePostponedInVK(club, post.postId);
        }
        options.OPT_VKPostponed = true;
        const QString key = AddPost("123", QString("В пути, ") + c.name, 0, 3 * 3600);
        if (c.answerLost) {
            standin->FailNext("wall.post", {c.reachedVK ? FailureKind::DropAfterHandling
                                                        : FailureKind::Drop,
                                            0, "", 0});
            RunTick();
            ASSERT_EQ(Post(key).HandOff, THandOff::Sent);
        } else {
            engine->Tick();  // the hand-off goes; its answer is applied only later
            ASSERT_TRUE(engine->IsBusy());
        }
        if (c.moved) {
            Edit(key, [](TMyVKItems& item) {
                item.ClubID = "456";
                item.UserMSG = "Перенесена";
            });
            EXPECT_EQ(Post(key).ClubID, "123");  // until the hand-off's fate is known
        } else {
            options.OPT_VKPostponed = false;
            engine->TakeBackAll();
        }
        while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        RunFor(5);
        EXPECT_TRUE(standin->Postponed(123).empty());
        EXPECT_EQ(HandOffsSent() - (c.moved ? 1 : 0), 1u);
        if (c.moved) {
            ASSERT_EQ(standin->Postponed(456).size(), 1u);
            EXPECT_EQ(standin->Postponed(456)[0].message, "Перенесена");
            EXPECT_EQ(Post(key).State, TPostState::Postponed);
            EXPECT_EQ(Post(key).ClubID, "456");
            continue;
        }
        EXPECT_EQ(Post(key).State, TPostState::Pending);
        EXPECT_EQ(Post(key).HandOff, THandOff::None);
        EXPECT_FALSE(Post(key).TakeBackAsked);
        // At its time the program publishes it, once.
        Advance(3 * 3600);
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Published);
        EXPECT_EQ(HandOffsSent(), 1u);
        EXPECT_EQ(standin->Wall(123).back().message, Post(key).UserMSG.toStdString());
    }
}

// The wish survives a restart between the take-back and the hand-off's look-up.
TEST_F(EditTakeBackFaultTest, ATakeBackInFlightOutlivesARestart) {
    const QString key = AddPost("123", "Забрать после перезапуска", 0, 3 * 3600);
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    ASSERT_EQ(Post(key).HandOff, THandOff::Sent);
    options.OPT_VKPostponed = false;
    engine->TakeBackAll();
    EXPECT_TRUE(Post(key).TakeBackAsked);
    Restart();
    RunFor(3);
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_EQ(queue->Item(0).State, TPostState::Pending);
    EXPECT_EQ(HandOffsSent(), 1u);
}

// Switched off while another job runs on a post VK holds (its edit on the way to VK): the post
// keeps the wish, and once the job ends, whatever its result, or after a restart that gave the
// job up, the post is taken back from VK's postponed posts and waits for its time locally.
TEST_F(EditTakeBackFaultTest, ATakeBackAskedWhileAnEditRunsIsDoneOnceTheEditEnds) {
    struct Case {
        const char* name;
        Failure editFailure;
        bool restart;  // the program stops while the edit is on its way
    };
    const Case cases[] = {
        {"the edit answered", {FailureKind::None, 0, "", 0}, false},
        {"the edit meets a passing fault", {FailureKind::HttpStatus, 503, "", 0}, false},
        {"the program stops during the edit", {FailureKind::Timeout, 0, "", 2000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue->CleanAll();
        standin->ClearFailures();
        options.OPT_VKPostponed = true;
        const size_t onWall = standin->Wall(123).size();
        const QString key = AddPost("123", QString("Правка и отмена, ") + c.name, 0, 3 * 3600);
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Postponed);
        Edit(key, [](TMyVKItems& item) { item.UserMSG += " (правка)"; });
        ASSERT_EQ(lifecycle::LifeOf(Post(key)), lifecycle::TLife::EditPending);
        standin->FailNext("wall.edit", c.editFailure);
        engine->Tick();  // the edit goes to VK
        ASSERT_TRUE(engine->IsBusyWith(key));
        options.OPT_VKPostponed = false;
        engine->TakeBackAll();
        if (c.restart) Restart();
        while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        RunFor(3);
        EXPECT_TRUE(standin->Postponed(123).empty());
        const QString now = queue->Item(0).IDx;
        EXPECT_EQ(Post(now).State, TPostState::Pending);
        EXPECT_FALSE(Post(now).TakeBackAsked);
        // At its time the program publishes the edited post, once.
        Advance(3 * 3600);
        RunTick();
        EXPECT_EQ(Post(now).State, TPostState::Published);
        ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
        EXPECT_EQ(standin->Wall(123).back().message, Post(now).UserMSG.toStdString());
        EXPECT_TRUE(Post(now).UserMSG.endsWith(" (правка)"));
    }
}

}  // namespace

namespace {

// Switched off while the hand-off's photos go up: the hand-off is never sent; the post waits
// for its time as a local post.
TEST_F(EditTakeBackFaultTest, AHandOffWhosePhotosGoUpWhenTheOptionGoesOffIsNeverSent) {
    const QString key = AddPost("123", "С фото, передача отменена", 2, 3 * 3600);
    engine->Tick();  // its photos go up
    ASSERT_TRUE(engine->IsBusy());
    options.OPT_VKPostponed = false;
    engine->TakeBackAll();
    while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    RunFor(2);
    EXPECT_EQ(HandOffsSent(), 0u);
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    Advance(3 * 3600);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

}  // namespace

namespace {

// An edit of a post whose wall.post answer was lost waits for the look at the wall: found, the
// row stays what went out with the edit beside it; never found, the edit is what goes out.
TEST_F(EditTakeBackFaultTest, AnEditOfAPostWhoseWallPostMayHaveGoneWaitsForTheLook) {
    options.OPT_VKPostponed = false;
    for (const bool reachedVK : {true, false}) {
        SCOPED_TRACE(reachedVK ? "VK has it" : "VK never got it");
        queue->CleanAll();
        const size_t onWall = standin->Wall(123).size();
        const QString text = QString("Ушла ли? ") + (reachedVK ? "да" : "нет");
        const QString key = AddPost("123", text);
        standin->FailNext("wall.post",
                          {reachedVK ? FailureKind::DropAfterHandling : FailureKind::Drop, 0, "", 0});
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Publishing);
        Edit(key, [](TMyVKItems& item) { item.UserMSG = "Исправлена"; });
        EXPECT_EQ(Post(key).UserMSG, text);  // what its look seeks
        RunFor(3);
        ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
        ASSERT_EQ(Post(key).State, TPostState::Published);
        if (reachedVK) {
            EXPECT_EQ(standin->Wall(123).back().message, text.toStdString());
            EXPECT_EQ(Post(key).UserMSG, text);
            ASSERT_TRUE(Post(key).UnsentEdit.has_value());
            EXPECT_EQ(Post(key).UnsentEdit->UserMSG, "Исправлена");
        } else {
            EXPECT_EQ(standin->Wall(123).back().message, "Исправлена");
            EXPECT_FALSE(Post(key).UnsentEdit.has_value());
        }
    }
}

}  // namespace
