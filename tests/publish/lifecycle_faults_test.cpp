// Faults of a post VK holds or may hold, each as its smallest case against the stand-in: an
// edit whose photo upload fails, a post moved to another community and edited again, an edit
// after a take-back, "publish now" with an edit VK has not confirmed, a look-up VK refuses for
// good, and a lost hand-off answer of a post VK has published meanwhile.

#include "publish/engine_fixture.h"
#include "publish/post_edit.h"

#include <QFile>

#include <functional>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class PostponedFaultTest : public PostponedTest {
protected:
    // The user edits a post in the editor; the edit goes in as the window applies it.
    void Edit(const QString& key, const std::function<void(TMyVKItems&)>& change) {
        const TMyVKItems before = Post(key);
        TMyVKItems changed = EditorContent(before);
        change(changed);
        ApplyEdit(*queue, *engine, before, changed);
        // The edit's own tick may have started a look at the community: it ends first.
        while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // A post handed to VK, an hour ahead.
    QString HandedOff(const QString& text) {
        const QString key = AddPost("123", text, 0, 3600);
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Postponed);
        return key;
    }
};

TEST_F(PostponedFaultTest, AFailedPhotoUploadForAnEditKeepsVKsCopyAndNeverHandsItOffAgain) {
    struct Case {
        const char* name;
        Failure failure;
        bool passing;
    };
    const Case cases[] = {{"a passing fault", {FailureKind::HttpStatus, 503, "", 0}, true},
                          {"a photo too large", {FailureKind::TooLarge, 0, "", 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->ClearRequests();
        const QString key = HandedOff(QStringLiteral("С фото позже"));
        const QString photo = Photo(QStringLiteral("later.png"));
        engine->Hold(key);
        Edit(key, [&](TMyVKItems& item) { item.UserAttach.append({"photo", photo, "", ""}); });
        engine->Release(key);
        standin->FailNext("upload", c.failure);
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Postponed);
        EXPECT_EQ(Post(key).HandOff, c.passing ? THandOff::Edited : THandOff::None);
        if (!c.passing) {
            EXPECT_EQ(Post(key).Failure.cause, TFailureCause::EditRefused);
            // The user's fix: the photo goes; the edit reaches VK's copy.
            Edit(key, [](TMyVKItems& item) { item.UserAttach.clear(); });
        }
        Advance(600);
        RunTick();
        EXPECT_EQ(Post(key).HandOff, THandOff::None);
        EXPECT_TRUE(Post(key).Failure.IsNone());
        EXPECT_EQ(Calls("wall.post"), 1u);
        EXPECT_EQ(Calls("wall.edit"), 1u);
        bool found = false;
        for (const auto& post : standin->Postponed(123)) {
            if (post.postId != Post(key).VKPostId.toLongLong()) continue;
            found = true;
            EXPECT_EQ(QString::fromStdString(post.attachments).count("photo-123_"),
                      c.passing ? 1 : 0);
        }
        EXPECT_TRUE(found);
        queue->DelHistoryItem(queue->GetID(key));
        engine->Forget(key);
    }
    EXPECT_TRUE(standin->Wall(123).empty());
}

TEST_F(PostponedFaultTest, AMovedPostEditedAgainIsTakenBackWhereVKHoldsItNeverEditedElsewhere) {
    const QString key = HandedOff(QStringLiteral("Не туда"));
    const QString heldId = Post(key).VKPostId;
    engine->Hold(key);  // both edits before the take-back runs
    Edit(key, [](TMyVKItems& item) { item.ClubID = "456"; });
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Второй раз"; });
    engine->Release(key);
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 0u);
    ASSERT_EQ(Calls("wall.delete"), 1u);
    const auto deleted = standin->Requests("/method/wall.delete")[0];
    EXPECT_EQ(deleted.Param("owner_id"), "-123");
    EXPECT_EQ(deleted.Param("post_id"), heldId.toStdString());
    RunTick();
    EXPECT_TRUE(standin->Postponed(123).empty());
    ASSERT_EQ(standin->Postponed(456).size(), 1u);
    EXPECT_EQ(standin->Postponed(456)[0].message, "Второй раз");
    EXPECT_EQ(Post(key).VKClub, "456");
}

TEST_F(PostponedFaultTest, AnEditAfterATakeBackKeepsTheTakeBack) {
    const QString key = HandedOff(QStringLiteral("Забрать"));
    options.OPT_VKPostponed = false;
    engine->Hold(key);
    engine->TakeBackAll();
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Забрать, исправлено"; });
    EXPECT_TRUE(engine->IsLeavingVK(key));
    engine->Release(key);
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 0u);
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    EXPECT_TRUE(Post(key).VKPostId.isEmpty());
    EXPECT_EQ(Post(key).UserMSG, "Забрать, исправлено");
}

TEST_F(PostponedFaultTest, PublishNowSendsAnUnconfirmedEditFirstAndNeverAnOldVersion) {
    struct Case {
        const char* name;
        bool editRefused;
    };
    for (const Case c : {Case{"VK takes the edit", false}, Case{"VK refuses the edit", true}}) {
        SCOPED_TRACE(c.name);
        standin->ClearRequests();
        const QString key = HandedOff(QStringLiteral("Старый текст"));
        engine->Hold(key);
        Edit(key, [](TMyVKItems& item) { item.UserMSG = "Новый текст"; });
        engine->Release(key);
        if (c.editRefused) standin->FailNext("wall.edit", {FailureKind::VkError, 100, "bad", 0});
        const size_t onWall = standin->Wall(123).size();
        EXPECT_TRUE(engine->PublishNow(key));
        RunTick();
        EXPECT_EQ(Calls("wall.edit"), 1u);
        if (c.editRefused) {
            EXPECT_EQ(standin->Wall(123).size(), onWall);
            EXPECT_EQ(Post(key).State, TPostState::Postponed);
            EXPECT_EQ(Post(key).Failure.cause, TFailureCause::EditRefusedNotSent)
                << FailureReason(Post(key).Failure).toStdString();
        } else {
            ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
            EXPECT_EQ(standin->Wall(123).back().message, "Новый текст");
            EXPECT_EQ(Post(key).State, TPostState::Published);
        }
    }
}

TEST_F(PostponedFaultTest, PublishNowOfAPostChangedInVKLeavesTheRowShowingWhatWentOut) {
    // An administrator changed the post in VK after the last look: VK publishes its own
    // version, and the row takes it instead of keeping a text that never went out.
    const QString key = HandedOff(QStringLiteral("Текст из программы"));
    const auto held = standin->Postponed(123);
    ASSERT_EQ(held.size(), 1u);
    standin->EditPostponedInVK(123, held[0].postId, "Текст администратора", held[0].date);
    EXPECT_TRUE(engine->PublishNow(key));
    RunTick();
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(123)[0].message, "Текст администратора");
    EXPECT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(Post(key).UserMSG, QStringLiteral("Текст администратора"));
}

TEST_F(PostponedFaultTest, ALookUpVKRefusesForGoodStopsThePostAsUnknownNotPublishingForever) {
    options.OPT_VKPostponed = false;
    const QString key = AddPost("123", "Ответ потерялся");
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Publishing);
    standin->FailNext("wall.get", {FailureKind::VkError, 15, "Access denied", 0});
    Advance(3600);
    RunTick();
    EXPECT_TRUE(IsStateUnknown(Post(key)));
    EXPECT_FALSE(engine->IsBusy());
    Advance(3600);
    RunTick();
    EXPECT_EQ(Calls("wall.post"), 1u);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(PostponedFaultTest, ALostHandOffAnswerOfAPostVKPublishedMeanwhileIsFoundOnTheWall) {
    const QString key = AddPost("123", "Вышла без нас", 0, 600);
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    EXPECT_EQ(Post(key).HandOff, THandOff::Sent);
    engine.reset();  // closed until after the post's time
    Advance(700);
    Restart();
    RunTick();
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    EXPECT_EQ(queue->Item(0).VKPostId.toLongLong(), standin->Wall(123)[0].postId);
    EXPECT_EQ(Calls("wall.post"), 1u);
}

TEST_F(PostponedFaultTest, WhatVKDidWhileTheEditorWasOpenIsAppliedWhenItClosesNeverAsANewPost) {
    struct Case {
        const char* name;
        bool delOnSend;
        bool accepted;
    };
    const Case cases[] = {{"edited", false, true},
                          {"edited, published posts removed", true, true},
                          {"cancelled", false, false},
                          {"cancelled, published posts removed", true, false}};
    size_t handOffs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.OPT_DelOnSend = c.delOnSend;
        const QString key = AddPost("123", QString("Редактор открыт: ") + c.name, 0, 600);
        RunTick();
        ++handOffs;
        engine->Hold(key);  // the editor opens
        Advance(700);       // VK publishes the post at its time; a look at the community sees it
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Postponed);  // nothing changes under the editor
        if (c.accepted) {
            const TMyVKItems before = Post(key);
            TMyVKItems changed = EditorContent(before);
            changed.UserMSG = "Исправлено в редакторе";
            EXPECT_TRUE(ApplyEdit(*queue, *engine, before, changed));  // on the wall now
        }
        engine->Release(key);
        if (c.delOnSend && !c.accepted) {
            EXPECT_EQ(queue->GetID(key), -1);
        } else {
            // The row shows what VK published; the user's edit stays beside it, and the post is
            // never sent again.
            ASSERT_GE(queue->GetID(key), 0);
            EXPECT_EQ(Post(key).State, TPostState::Published);
            EXPECT_EQ(Post(key).VKPostId.toLongLong(), standin->Wall(123).back().postId);
            EXPECT_EQ(Post(key).UserMSG.toStdString(), standin->Wall(123).back().message);
            if (c.accepted) {
                ASSERT_TRUE(Post(key).UnsentEdit.has_value());
                EXPECT_EQ(Post(key).UnsentEdit->UserMSG, "Исправлено в редакторе");
            }
        }
        RunTick();
        RunTick();
        EXPECT_EQ(Calls("wall.post"), handOffs);
        EXPECT_EQ(Calls("wall.edit"), 0u);
        EXPECT_EQ(standin->Wall(123).size(), handOffs);
    }
}

TEST_F(PostponedFaultTest, ALookUpNeverTakesAnotherPostOfTheProgramForALostOne) {
    options.OPT_VKPostponed = false;
    for (const bool delOnSend : {false, true}) {
        SCOPED_TRACE(delOnSend ? "published posts removed" : "published posts kept");
        options.OPT_DelOnSend = delOnSend;
        const size_t before = standin->Wall(123).size();
        const QString text = QString("Новая статья %1").arg(delOnSend);
        AddPost("123", text, 0, -120);
        const QString second = AddPost("123", text, 0, -60);
        RunTick();  // the first goes out
        standin->FailNext("wall.post", {FailureKind::Drop, 0, "", 0});
        RunTick();  // the second's call is lost on the way: VK may have it
        Advance(600);
        // The wall shows the first only, which is the program's own, not this one: sent again.
        RunTick();
        ASSERT_EQ(standin->Wall(123).size(), before + 2);
        EXPECT_EQ(standin->Wall(123).back().message, text.toStdString());
        if (!delOnSend) {
            EXPECT_EQ(Post(second).VKPostId.toLongLong(), standin->Wall(123).back().postId);
        }
    }
}

TEST_F(PostponedFaultTest, ALookUpFindsItsOwnPostWhenTheQueueFileNeverHeardOfIt) {
    // The look-up found the post, the list of the program's posts took it, and the save that
    // would have said so failed: the file still says "publishing" at the next start.
    options.OPT_VKPostponed = false;
    options.OPT_DelOnSend = true;
    AddPost("123", QStringLiteral("Ответ потерян, диск полон"), 0, -60);
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    disk.SetRoom(0);
    Advance(600);
    RunTick();
    EXPECT_EQ(queue->Count(), 0);  // published, and removed in memory only
    disk.SetRoom(-1);
    Restart();
    ASSERT_EQ(queue->Count(), 1);
    Advance(600);
    RunTick();
    EXPECT_EQ(Calls("wall.post"), 1u);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    if (queue->Count() == 1) {
        EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    }
}

TEST_F(PostponedFaultTest, APostPublishedEarlyWhoseNewsNeverReachedTheFileIsFoundPublished) {
    // "Publish now" a quarter of an hour early, and the save that would have said so failed:
    // the file still says VK holds it postponed. Its copy is dated far from its time, yet the
    // list of the program's posts knows it.
    standin->SetPostponedIdShown(false);
    const QString key = AddPost("123", QStringLiteral("Раньше срока"), 0, 900);
    RunTick();
    ASSERT_EQ(Post(key).State, TPostState::Postponed);
    disk.SetRoom(0);
    ASSERT_TRUE(engine->PublishNow(key));
    RunTick();
    disk.SetRoom(-1);
    Restart();
    ASSERT_EQ(queue->Item(0).State, TPostState::Postponed);
    Advance(1200);
    RunTick();
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    EXPECT_EQ(queue->Item(0).VKPostId.toLongLong(), standin->Wall(123)[0].postId);
    EXPECT_TRUE(queue->Item(0).Failure.IsNone());
}

TEST_F(PostponedFaultTest, NoCallChangesAVKPostTheProgramDidNotMake) {
    struct Case {
        const char* name;
        THandOff handOff;
        bool newPhoto;  // the edit uploads a photo first: the guard holds after that job too
    };
    const Case cases[] = {{"an edit to send", THandOff::Edited, false},
                          {"an edit with a photo to upload first", THandOff::Edited, true},
                          {"a look at the community", THandOff::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const THandOff handOff = c.handOff;
        standin->ClearRequests();
        queue->CleanAll();
        // A queue file that says VK holds a post under an id the program never got from VK.
        TMyVKItems forged;
        forged.ClubID = "123";
        forged.UserMSG = "Чужая запись";
        const QDateTime when = now.addSecs(3600);
        forged.UserDate = when.date();
        forged.UserTime = when.time();
        forged.State = TPostState::Postponed;
        forged.HandOff = handOff;
        forged.VKClub = "123";
        forged.VKPostId = "4521";
        if (c.newPhoto) forged.UserAttach.append({"photo", Photo("forged.png"), "", ""});
        queue->AddHistoryItem(forged);
        Save();
        Restart();
        RunTick();
        // Neither changed in VK nor, as a post missing from VK's postponed posts, taken for
        // deleted there and offered to publish again.
        EXPECT_EQ(Calls("wall.edit"), 0u);
        EXPECT_TRUE(IsStateUnknown(queue->Item(0)));
        EXPECT_TRUE(queue->Item(0).Failure.vkMessage.contains("не из созданных программой"));
    }
}

TEST_F(PostponedFaultTest, APostponedPostWhoseFileNamesNoCommunityIsStoppedNotLeftWaiting) {
    const QString key = HandedOff(QStringLiteral("Файл правили руками"));
    TMyVKItems& item = queue->ItemAt(queue->GetID(key));
    item.ClubID = "club";
    item.VKClub.clear();
    Save();
    Restart();
    RunTick();
    // Nobody can say where VK holds it: the row does not say it waits there.
    ASSERT_EQ(queue->Count(), 1);
    EXPECT_TRUE(IsStateUnknown(queue->Item(0)));
    EXPECT_EQ(queue->Item(0).Failure.vkMessage, QStringLiteral("Сообщество указано неверно"));
    EXPECT_EQ(Calls("wall.delete"), 0u);
    EXPECT_EQ(Calls("wall.edit"), 0u);
}

TEST_F(PostponedFaultTest, AFirstStartWithTheListAdoptsThePostsTheQueueSaysVKHas) {
    const QString key = HandedOff(QStringLiteral("Из прежней версии"));
    QFile::remove(home.DataDir() + "vk-posts.dat");  // as a version without the list left it
    Restart();
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Правка после обновления"; });
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 1u);
    EXPECT_EQ(standin->Postponed(123)[0].message, "Правка после обновления");
    EXPECT_TRUE(Post(key).Failure.IsNone());
}

TEST_F(PostponedFaultTest, ATakeBackWhoseAnswerWasLostEndsLocalAndGoesOutOnce) {
    const QString key = HandedOff(QStringLiteral("Забрать, ответ потерян"));
    options.OPT_VKPostponed = false;
    engine->TakeBackAll();
    standin->FailNext("wall.delete", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();  // deleted in VK, the answer lost on the way
    EXPECT_EQ(Post(key).HandOff, THandOff::TakeBack);
    Advance(600);
    RunTick();  // VK no longer has it: taken back, not of unknown state
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    EXPECT_TRUE(standin->Postponed(123).empty());
    Advance(3600);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(PostponedFaultTest, PublishNowOfAPostVKStillHoldsPostponedNeverCountsThatCopyAsPublished) {
    // VK refused the take-back, so its postponed copy stays; "publish now" sends the post
    // under the same guid, and VK answers with that copy's id. The copy is not on the wall:
    // it is published from the postponed posts when it is what the row shows, else the post
    // stops with the reason, and nothing is counted as published.
    struct Case {
        const char* name;
        bool rowEdited;
    };
    for (const Case c :
         {Case{"the row shows VK's copy", false}, Case{"the row was edited", true}}) {
        SCOPED_TRACE(c.name);
        queue->CleanAll();
        standin->ClearRequests();
        options.OPT_VKPostponed = true;
        const QString text = QString("Анонс, ") + c.name;
        const QString key = HandedOff(text);
        options.OPT_VKPostponed = false;
        engine->TakeBackAll();
        standin->FailNext("wall.delete", {FailureKind::VkError, 15, "Access denied", 0});
        RunTick();
        ASSERT_TRUE(IsStateUnknown(Post(key))) << FailureReason(Post(key).Failure).toStdString();
        if (c.rowEdited) queue->Find(key)->UserMSG = text + ", исправлено";
        const size_t onWall = standin->Wall(123).size();
        ASSERT_TRUE(engine->PublishNow(key));
        RunTick();
        if (c.rowEdited) {
            EXPECT_EQ(standin->Wall(123).size(), onWall);
            EXPECT_EQ(Post(key).State, TPostState::Failed);
            EXPECT_TRUE(FailureReason(Post(key).Failure).contains("в отложенных в другом виде"))
                << FailureReason(Post(key).Failure).toStdString();
        } else {
            ASSERT_EQ(standin->Wall(123).size(), onWall + 1);
            EXPECT_EQ(standin->Wall(123).back().message, text.toStdString());
            EXPECT_EQ(Post(key).State, TPostState::Published);
            EXPECT_EQ(Post(key).VKPostId.toLongLong(), standin->Wall(123).back().postId);
        }
    }
}

TEST_F(PostponedFaultTest, PublishNowAfterARefusedEditSendsTheEditAgainFirst) {
    const QString key = HandedOff(QStringLiteral("Старый вариант"));
    engine->Hold(key);
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Новый вариант"; });
    engine->Release(key);
    standin->FailNext("wall.edit", {FailureKind::VkError, 100, "bad", 0});
    RunTick();
    ASSERT_EQ(Post(key).Failure.cause, TFailureCause::EditRefused);
    EXPECT_TRUE(engine->PublishNow(key));
    RunTick();
    EXPECT_EQ(Calls("wall.edit"), 2u);
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(123)[0].message, "Новый вариант");
}

}  // namespace

namespace {

// The published copies of postponed posts, however deep on the wall and whether or not VK names
// the postponed post they came from.
TEST_F(PostponedFaultTest, APublishedCopyIsFoundPagesDeepAndWithoutPostponedId) {
    struct Case {
        const char* name;
        bool postponedIdShown;
        int newerPosts;  // other posts that came on the wall after it
    };
    const Case cases[] = {{"postponed_id, 250 newer posts", true, 250},
                          {"no postponed_id", false, 0},
                          {"no postponed_id, 250 newer posts", false, 250}};
    size_t handOffs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin->SetPostponedIdShown(c.postponedIdShown);
        const QString key = HandedOff(QString("Анонс: ") + c.name);
        ++handOffs;
        engine.reset();  // closed while VK publishes it and the wall fills up
        Advance(3600 + 31);
        const auto wall = standin->Wall(123);
        ASSERT_FALSE(wall.empty());
        const int64_t copy = wall.back().postId;
        for (int i = 0; i < c.newerPosts; ++i)
            standin->AddOthersPost(123, "Новость " + std::to_string(i));
        Restart();
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Published);
        EXPECT_EQ(Post(key).VKPostId.toLongLong(), copy);
        RunTick();
        EXPECT_EQ(Calls("wall.post"), handOffs);  // never published again
    }
}

TEST_F(PostponedFaultTest, ACopyGoneAfterItsTimeIsNotFoundAndAskedForNeverPublishedAgain) {
    standin->SetPostponedIdShown(false);
    const QString key = HandedOff(QStringLiteral("Опубликована и удалена"));
    engine.reset();
    Advance(3600 + 31);
    const auto wall = standin->Wall(123);  // VK publishes it; an administrator deletes it
    ASSERT_EQ(wall.size(), 1u);
    standin->DeleteWallPostInVK(123, wall[0].postId);
    Restart();
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Failed);
    EXPECT_EQ(FailureReason(Post(key).Failure), NotFoundInVKReason());
    EXPECT_TRUE(IsNotFoundInVK(Post(key)));
    Advance(3600);
    RunTick();
    EXPECT_EQ(Calls("wall.post"), 1u);
}

// A lost wall.post answer: the wall's look-up takes only a post with the same link, and one
// that differs only in its link stops the post instead of sending it again.
TEST_F(PostponedFaultTest, ALookUpComparesLinksAsVKGivesThemBack) {
    options.OPT_VKPostponed = false;
    standin->AddOthersPost(123, "Новая статья", "https://example.org/first");
    const QString sent = AddPost("123", "Новая статья");
    queue->ItemAt(queue->GetID(sent)).UserLink = "HTTPS://Example.org/second/";
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    RunTick();
    Advance(600);
    RunTick();
    EXPECT_EQ(Post(sent).State, TPostState::Published);
    EXPECT_EQ(Post(sent).VKPostId.toLongLong(), standin->Wall(123).back().postId);

    const QString lost = AddPost("123", "Новая статья");
    queue->ItemAt(queue->GetID(lost)).UserLink = "https://example.org/third";
    standin->FailNext("wall.post", {FailureKind::Drop, 0, "", 0});
    RunTick();  // lost on the way: VK never had it
    // Meanwhile someone posts the same text with another article's link.
    standin->AddOthersPost(123, "Новая статья", "https://example.org/other");
    Advance(600);
    RunTick();
    EXPECT_TRUE(IsStateUnknown(Post(lost)));
    EXPECT_EQ(Calls("wall.post"), 2u);
    EXPECT_EQ(standin->Wall(123).size(), 3u);
}

// A delete from VK the program could not finish before it ended is finished after the next
// start, the published one's too: VK never publishes, and the wall never keeps, a post the user
// asked to delete.
TEST_F(PostponedFaultTest, ADeleteFromVKOutlivesARestart) {
    auto entryWith = [this](const QString& text) -> const TMyVKItems* {
        for (const TMyVKItems& item : queue->Items())
            if (item.UserMSG == text) return &item;
        return nullptr;
    };
    const QString held = HandedOff(QStringLiteral("Удалить из отложенных"));
    const QString published = AddPost("456", QStringLiteral("Удалить со стены"), 0, -60);
    options.OPT_VKPostponed = false;
    RunTick();
    ASSERT_EQ(Post(published).State, TPostState::Published);
    for (const QString& key : {held, published}) {
        standin->FailNext("wall.delete", {FailureKind::HttpStatus, 503, "", 0});
        EXPECT_TRUE(engine->DeleteFromVK(key));
        while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(Post(key).DeleteAsked);
    }
    Restart();  // the program ends with both deletes still to do
    ASSERT_NE(entryWith(QStringLiteral("Удалить из отложенных")), nullptr);
    EXPECT_TRUE(entryWith(QStringLiteral("Удалить со стены"))->DeleteAsked);
    for (int i = 0; i < 6 && !queue->Items().isEmpty(); ++i) {
        Advance(60);
        RunTick();
    }
    EXPECT_EQ(entryWith(QStringLiteral("Удалить из отложенных")), nullptr);
    EXPECT_EQ(entryWith(QStringLiteral("Удалить со стены")), nullptr);
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_TRUE(standin->Wall(456).empty());
}

// The user deletes a post VK holds, and VK publishes it before the delete reaches it: it comes
// off the wall too, and with OPT_DelOnSend its entry stays until it has.
TEST_F(PostponedFaultTest, ADeleteThatMeetsAPublicationTakesTheWallCopyToo) {
    options.OPT_DelOnSend = true;
    const QString key = HandedOff(QStringLiteral("Не должна выйти"));
    standin->FailNext("wall.delete", {FailureKind::HttpStatus, 503, "", 0});
    EXPECT_TRUE(engine->DeleteFromVK(key));
    while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(Post(key).DeleteAsked);
    Advance(3600);  // VK publishes it at its time, before the delete is tried again
    for (int i = 0; i < 10 && queue->Find(key) != nullptr; ++i) {
        Advance(60);
        RunTick();
        if (queue->Find(key) != nullptr) {
            EXPECT_TRUE(Post(key).DeleteAsked) << "the user's delete was dropped";
        }
    }
    EXPECT_EQ(queue->Find(key), nullptr);
    EXPECT_TRUE(standin->Postponed(123).empty());
    EXPECT_TRUE(standin->Wall(123).empty());
}

// A delete from VK refused for good gives the post back as it stood, its edit still to send.
TEST_F(PostponedFaultTest, ARefusedDeleteKeepsTheEditStillToSend) {
    const QString key = HandedOff(QStringLiteral("Удалить не вышло"));
    standin->FailNext("wall.edit", {FailureKind::HttpStatus, 503, "", 0});
    Edit(key, [](TMyVKItems& item) { item.UserMSG = "Исправлено"; });
    EXPECT_EQ(Post(key).HandOff, THandOff::Edited);
    standin->FailNext("wall.delete", {FailureKind::VkError, 15, "Access denied", 0});
    standin->FailNext("wall.getById", {FailureKind::VkError, 15, "Access denied", 0});
    EXPECT_TRUE(engine->DeleteFromVK(key));
    while (engine->IsBusy()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Post(key).Failure.cause, TFailureCause::NotDeletedFromPostponed);
    EXPECT_EQ(Post(key).HandOff, THandOff::Edited);
    Advance(120);
    RunTick();
    EXPECT_EQ(standin->Postponed(123).at(0).message, "Исправлено");
}

// A take-back that meets the post VK published meanwhile, without postponed_id, while the row
// already holds another text: VK's own version on the wall is recognised, nothing goes out again.
// An administrator changed the post in VK (text and time) and VK published it; the program
// never saw the change. A move then finds no copy it can recognise: the post may be out.
TEST_F(PostponedFaultTest, AMoveOfAPostChangedAndPublishedInVKNeverSendsItAgain) {
    standin->SetPostponedIdShown(false);
    const QString key = HandedOff(QStringLiteral("Правлю, потом переношу"));
    const auto held = standin->Postponed(123);
    ASSERT_EQ(held.size(), 1u);
    standin->EditPostponedInVK(123, held[0].postId, "Исправлено администратором",
                               held[0].date + 600);
    Advance(3600 + 600 + 60);  // VK publishes it; the program has not looked yet
    Edit(key, [](TMyVKItems& item) {
        item.ClubID = "456";
        item.UserMSG = "Перенесена";
    });
    for (int i = 0; i < 3; ++i) {
        RunTick();
        Advance(600);
    }
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(456).size(), 0u);
    EXPECT_TRUE(IsNotFoundInVK(Post(key)));
}

TEST_F(PostponedFaultTest, ATakeBackOfAPostVKPublishedMeanwhileNeverSendsItAgain) {
    standin->SetPostponedIdShown(false);
    const QString key = HandedOff(QStringLiteral("Перенесу позже"));
    standin->FailNext("wall.delete", {FailureKind::Drop, 0, "", 0});
    Edit(key, [](TMyVKItems& item) {
        item.ClubID = "456";
        item.UserMSG = "Перенесена";
    });
    EXPECT_EQ(Post(key).HandOff, THandOff::TakeBack);
    Advance(3600 + 31);  // VK publishes it before the take-back gets through
    for (int i = 0; i < 3; ++i) {
        RunTick();
        Advance(600);
    }
    EXPECT_TRUE(IsStateUnknown(Post(key)));
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(456).size(), 0u);
}

// A hand-off whose answer was lost, and an administrator changes the post's text and time in
// VK before the program looks, more than an hour later, when VK no longer keeps its guid: the
// look-up cannot tell the post by its text or time, so it is never sent again; it stops for
// the user, who is told to check the postponed posts. The same when VK has published the
// changed copy by then and names the postponed post it came from.
TEST_F(PostponedFaultTest, ALostHandOffAnswerOfAPostChangedInVKIsNeverHandedOffAgain) {
    for (const bool publishedByVK : {false, true}) {
        SCOPED_TRACE(publishedByVK ? "published by VK meanwhile" : "still postponed");
        const int64_t club = publishedByVK ? 456 : 123;
        const QString key = AddPost(QString::number(club), "Передана, ответ потерян", 0, 3 * 3600);
        standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
        RunTick();
        ASSERT_EQ(Post(key).HandOff, THandOff::Sent);
        ASSERT_EQ(standin->Postponed(club).size(), 1u);
        const vkstandin::WallPost copy = standin->Postponed(club)[0];
        const int64_t changedTime = publishedByVK ? copy.date - 3 * 3600 + 4000 : copy.date + 600;
        standin->EditPostponedInVK(club, copy.postId, "Исправлено администратором", changedTime);
        engine.reset();  // closed for more than an hour
        Advance(publishedByVK ? 4200 : 3700);
        Restart();
        const size_t sent = Calls("wall.post");
        RunTick();
        EXPECT_EQ(Calls("wall.post"), sent);
        EXPECT_EQ(standin->Postponed(club).size() + standin->Wall(club).size(), 1u);
        EXPECT_TRUE(IsStateUnknown(Post(key)));
        EXPECT_TRUE(FailureReason(Post(key).Failure).contains(QStringLiteral("отложенн")) ||
                    Post(key).Failure.vkMessage.contains(QStringLiteral("отложенн")));
    }
}

}  // namespace
