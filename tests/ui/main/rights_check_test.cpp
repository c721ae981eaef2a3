// The truth about rights: after a sign-in (whichever way) and at start the main window asks
// VK which rights the token has; a missing `wall` or `groups` is told at once and holds
// publishing, a missing `photos` holds the posts with photos, and offline the check waits for
// the network.

#include "publish/rights_check.h"
#include "common/settings_store.h"
#include "ui/main/main_window_fixture.h"
#include "support/recording_prompts.h"
#include "support/secrets_wait.h"
#include "vkapi/app_rights.h"
#include "vkapi/vkid_sign_in.h"

#include <QFutureWatcher>
#include <QImage>
#include <QSemaphore>
#include <QUrlQuery>

namespace {

using vkstandin::rights::kAll;

// The check's own timing, with VK's answers made up.
TEST(RightsCheckTimingTest, NoAnswerIsAskedAgainAfterAGrowingPause) {
    QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    skedlo::SetClockForTesting([&now] { return now; });
    QList<TAppRights> answers;
    QStringList askedWith;
    RightsCheck check(nullptr, [&](const QString& token) {
        askedWith << token;
        return answers.takeFirst();
    });
    auto finish = [&] {
        while (check.IsAsking()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const TAppRights none{TAppRights::NoAnswer, 0, "no network"};
    answers = {none, none, none, none, none, none};
    check.Check("t1");
    EXPECT_TRUE(check.IsAsking());
    finish();
    EXPECT_EQ(check.Rights().outcome, TAppRights::NoAnswer);
    EXPECT_FALSE(check.Lacks(vkrights::kWall));  // nothing known: nothing missing
    for (int pause : {30, 60, 120, 240, 300, 300}) {
        SCOPED_TRACE(pause);
        now = now.addSecs(pause - 1);
        EXPECT_FALSE(check.RetryIfDue());
        now = now.addSecs(1);
        if (answers.isEmpty()) answers = {TAppRights{TAppRights::Known, kAll, {}}};
        ASSERT_TRUE(check.RetryIfDue());
        finish();
    }
    EXPECT_EQ(check.Rights().outcome, TAppRights::Known);
    now = now.addSecs(3600);
    EXPECT_FALSE(check.RetryIfDue());  // known: never asked again by itself
    EXPECT_EQ(askedWith.size(), 7);

    // A token VK refused is asked about again with the one a renewal brings; a renewal of a
    // known sign-in asks nothing.
    answers = {TAppRights{TAppRights::TokenRefused, 0, "expired"},
               TAppRights{TAppRights::Known, kAll & ~vkrights::kWall, {}}};
    check.Check("t2");
    finish();
    EXPECT_EQ(check.Rights().outcome, TAppRights::TokenRefused);
    check.Renewed("t3");
    finish();
    EXPECT_TRUE(check.Lacks(vkrights::kWall));
    check.Renewed("t4");
    EXPECT_FALSE(check.IsAsking());
    EXPECT_EQ(askedWith.mid(7), (QStringList{"t2", "t3"}));
    skedlo::SetClockForTesting(nullptr);
}

// A check in flight when the user signs in again or out: its answer is for a sign-in that
// is gone.
TEST(RightsCheckTimingTest, AnAnswerForASignInThatIsGoneIsDropped) {
    QSemaphore vkAnswers;
    RightsCheck check(nullptr, [&](const QString& token) {
        if (token == "old") vkAnswers.acquire();
        return TAppRights{TAppRights::Known, token == "old" ? 0 : kAll, {}};
    });
    int checks = 0;
    QObject::connect(&check, &RightsCheck::checked, [&] { ++checks; });
    check.Check("old");
    check.Forget();
    EXPECT_FALSE(check.IsAsking());
    vkAnswers.release();
    QElapsedTimer timer;
    timer.start();
    while (!check.findChildren<QFutureWatcherBase*>().isEmpty() && timer.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(checks, 1);  // the sign-out's, not the old answer
    EXPECT_FALSE(check.Lacks(vkrights::kWall));
}

class RightsCheckTest : public MainWindowOnStandinTest {
protected:
    void AttachPhotoTo(const QString& key) {
        TMyVKItems item = Post(key);
        const QString photo = home.Path() + "/photo.png";
        QImage(4, 4, QImage::Format_RGB32).save(photo);
        item.UserAttach = {{"photo", photo, "", ""}};
        form->Controller().VKHistory->UpdateHistoryItem(key, item);
    }
    const TMyVKItems& Post(const QString& key) {
        return form->Controller().VKHistory->Item(form->Controller().VKHistory->GetID(key));
    }
    // Runs window events until the rights check has its answer and the window took it.
    void WaitForCheck() {
        QElapsedTimer timer;
        timer.start();
        while (form->Controller().Rights()->IsAsking() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
        ASSERT_FALSE(form->Controller().Rights()->IsAsking());
    }
    // One tick of the window's publishing timer, to the end of what it started.
    void WindowTick() {
        form->Controller().TimerSendTimer();
        form->Controller().TimerSend->stop();
        QElapsedTimer timer;
        timer.start();
        while ((form->Controller().Rights()->IsAsking() || form->Controller().IsPublishing()) && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    size_t Asked() const { return standin->Requests("/method/account.getAppPermissions").size(); }
    size_t Posted() const { return standin->Requests("/method/wall.post").size(); }

    RecordingPrompts answers;
};

TEST_F(RightsCheckTest, WithAllRightsNothingIsSaidAndNothingHeld) {
    Add("123", now.addSecs(-5), "due");
    form->StartRightsCheck();
    // VK is asked off the window's thread, and nothing goes out meanwhile.
    EXPECT_TRUE(form->Controller().Rights()->IsAsking());
    EXPECT_TRUE(form->Controller().Engine()->RightsHold().all);
    Tick();
    EXPECT_EQ(Posted(), 0u);
    WaitForCheck();
    EXPECT_EQ(Asked(), 1u);
    EXPECT_EQ(form->Controller().Rights()->Rights().mask, kAll);
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().all);
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().photos);
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_TRUE(form->SignInWaitText().isEmpty());
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

// Without `wall` or without `groups` the window says at once what is missing and what to do,
// and nothing is published until a sign-in with it.
TEST_F(RightsCheckTest, WithoutWallOrGroupsPublishingIsHeldAndTheUserTold) {
    Add("123", now.addSecs(-5), "due");
    for (int missing : {vkrights::kWall, vkrights::kGroups}) {
        SCOPED_TRACE(missing);
        answers.messages.clear();
        standin->SetGrantedRights(kAll & ~missing);
        form->StartRightsCheck();
        WaitForCheck();
        ASSERT_EQ(answers.messages.size(), 1);
        const QString named = missing == vkrights::kWall ? "«wall»" : "«groups»";
        EXPECT_TRUE(answers.messages[0].startsWith("ВКонтакте не дал этому входу право " + named))
            << answers.messages[0].toStdString();
        EXPECT_TRUE(answers.messages[0].contains("Что сделать"));
        EXPECT_EQ(form->SignInWaitText(), MissingRightsStatus(kAll & ~missing));
        EXPECT_TRUE(form->Controller().Engine()->RightsHold().all);
        EXPECT_EQ(form->Controller().Engine()->RightsHold().noWall, missing == vkrights::kWall);
        for (int i = 0; i < 3; ++i) WindowTick();
        EXPECT_EQ(Posted(), 0u);
        EXPECT_EQ(Asked(), missing == vkrights::kWall ? 1u : 2u);  // asked once per sign-in
        EXPECT_EQ(answers.messages.size(), 1);                     // and told once
        form->PublishNow("0");  // the user's "publish now" waits as well
        WindowTick();
        EXPECT_EQ(Posted(), 0u);
    }
    // Signed in again with every right: the hold goes, and the post with it.
    standin->SetGrantedRights(kAll);
    form->TakeNewSignIn();
    WaitForCheck();
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().all);
    EXPECT_TRUE(form->SignInWaitText().isEmpty());
    WindowTick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

// Without `photos` only the posts with photos to upload wait; the others go.
TEST_F(RightsCheckTest, WithoutPhotosOnlyPostsWithPhotosWait) {
    Add("123", now.addSecs(-10), "with a photo");
    AttachPhotoTo("0");
    Add("123", now.addSecs(-5), "text only");
    Add("123", now.addDays(1), "tomorrow, with a photo");
    AttachPhotoTo("2");
    standin->SetGrantedRights(kAll & ~vkrights::kPhotos);
    form->StartRightsCheck();
    WaitForCheck();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("ВКонтакте не дал этому входу право «photos»"));
    EXPECT_EQ(form->SignInWaitText(),
              "Записи с фото ждут: у входа во ВКонтакте нет права «photos»");
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().all);
    EXPECT_TRUE(form->Controller().Engine()->RightsHold().photos);
    // "Publish now" on a post with photos waits too, without holding up the others.
    form->PublishNow("2");
    for (int i = 0; i < 3; ++i) WindowTick();
    std::vector<std::string> texts;
    for (const auto& post : standin->Wall(123)) texts.push_back(post.message);
    EXPECT_EQ(texts, std::vector<std::string>{"text only"});
    EXPECT_TRUE(standin->Requests("/method/photos.getUploadServer").empty());
    EXPECT_EQ(standin->UploadCount(), 0);
    EXPECT_EQ(Post("0").State, TPostState::Pending);
    EXPECT_TRUE(Post("0").Failure.IsNone());
}

// Each way of signing in is checked with its own token: VK ID's, the older flow's and the
// reserve sign-in's.
TEST_F(RightsCheckTest, EverySignInIsCheckedWithItsOwnToken) {
    // The older flow's token is the stand-in's own (the test's client has it).
    const std::string implicit = client.AccessToken.toStdString();
    // The reserve sign-in's.
    TVKClient reserve;
    reserve.UserLogin = "user@example.org";
    reserve.UserPassword = "secret";
    reserve.apiTimeouts = {5, 5};
    ASSERT_TRUE(reserve.VK_AuthByPassword());
    // VK ID's, through "Разрешить" and the code's exchange.
    const TVKIDRequest request = StartVKIDSignIn();
    QString address;
    const THttpExchange page = PerformHttpRequest(
        "GET", ApiUrl("/authorize/allow?") + request.url.query(QUrl::FullyEncoded));
    for (const QByteArray& line : page.headerLines)
        if (line.toLower().startsWith("location:"))
            address = QString::fromUtf8(line.mid(9)).trimmed();
    const TVKIDTokens vkid = ExchangeVKIDCode(request, ParseVKIDRedirect(address, request), {5, 5});
    ASSERT_TRUE(vkid.ok) << vkid.error.toStdString();
    // VK ID's `scope` is only shown: the mask decides.
    standin->SetGrantedRights(kAll & ~vkrights::kWall, vkid.accessToken.toStdString());
    standin->SetGrantedRights(kAll & ~vkrights::kGroups, reserve.AccessToken.toStdString());
    standin->SetGrantedRights(kAll & ~vkrights::kPhotos, implicit);

    struct Case {
        const char* name;
        QString token;
        TVKIDSession session;
        QString missing;
    };
    const Case cases[] = {
        {"VK ID", vkid.accessToken, {vkid.refreshToken, vkid.deviceId, vkid.expiresAt}, "«wall»"},
        {"reserve", reserve.AccessToken, {}, "«groups»"},
        {"older flow", QString::fromStdString(implicit), {}, "«photos»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.messages.clear();
        standin->ClearRequests();
        client.AccessToken = c.token;
        client.VKID = c.session;
        form->TakeNewSignIn();
        WaitForCheck();
        const auto asked = standin->Requests("/method/account.getAppPermissions");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Param("access_token"), c.token.toStdString());
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(
            answers.messages[0].startsWith("ВКонтакте не дал этому входу право " + c.missing))
            << answers.messages[0].toStdString();
    }
}

// Offline the check waits for the network: nothing is known and nothing held or said, and it
// asks again after its pause until VK answers.
TEST_F(RightsCheckTest, OfflineTheCheckWaitsForTheNetwork) {
    standin->SetGrantedRights(kAll & ~vkrights::kWall);
    WriteRegString("VKApiHost", "127.0.0.1:9");  // nothing listens there
    form->StartRightsCheck();
    WaitForCheck();
    EXPECT_EQ(form->Controller().Rights()->Rights().outcome, TAppRights::NoAnswer);
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().all);
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_TRUE(form->SignInWaitText().isEmpty());

    now = now.addSecs(RightsCheck::kFirstRetrySeconds);
    WindowTick();  // still offline
    EXPECT_EQ(form->Controller().Rights()->Rights().outcome, TAppRights::NoAnswer);
    EXPECT_EQ(Asked(), 0u);

    DeleteRegValue("VKApiHost");  // the network is back
    now = now.addSecs(RightsCheck::kFirstRetrySeconds * 2 - 1);
    WindowTick();
    EXPECT_EQ(Asked(), 0u);  // the pause grew: not yet
    now = now.addSecs(1);
    WindowTick();
    EXPECT_EQ(Asked(), 1u);
    EXPECT_TRUE(form->Controller().Rights()->Lacks(vkrights::kWall));
    EXPECT_TRUE(form->Controller().Engine()->RightsHold().all);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("«wall»"));
}

// VK's error 15 on a post: a community that does not let the user post, unless the token
// lacks `wall`, which the post's failure then says.
TEST_F(RightsCheckTest, Error15OnAPostWhoseTokenLacksWallSaysThat) {
    Add("123", now.addSecs(-10), "refused by the community");
    standin->FailNext("wall.post", {vkstandin::FailureKind::VkError, 15, "Access denied", 0});
    Tick();
    EXPECT_EQ(form->Controller().FailureOf("0"), QStringLiteral("Нет прав на публикацию в этом сообществе"));

    // A post that went out before the check's answer came: VK refuses it for the token.
    Add("123", now.addSecs(-5), "refused for the token");
    standin->SetGrantedRights(kAll & ~vkrights::kWall);
    form->Controller().Engine()->HoldForRights({false, false, true});
    Tick();
    ASSERT_EQ(Posted(), 2u);
    EXPECT_EQ(Post("1").State, TPostState::Failed);
    EXPECT_EQ(form->Controller().FailureOf("1"), NoWallRightReason());
}

// Signing out forgets what was known: nothing is held for a sign-in that is gone.
TEST_F(RightsCheckTest, SigningOutLiftsTheHold) {
    standin->SetGrantedRights(kAll & ~vkrights::kWall);
    form->StartRightsCheck();
    WaitForCheck();
    ASSERT_TRUE(form->Controller().Engine()->RightsHold().all);
    answers.yes = true;
    form->MI_SignOutClick();
    WaitForSecrets(form->Secrets());
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().all);
    EXPECT_FALSE(form->Controller().Engine()->RightsHold().noWall);
    EXPECT_TRUE(form->SignInWaitText().startsWith("Публикация ждёт входа во ВКонтакте"));
}

}  // namespace
