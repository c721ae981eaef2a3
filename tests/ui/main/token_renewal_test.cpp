// A VK ID sign-in kept alive by the main window: renewed between publications, before the
// token runs out or when VK refused it, and the user asked only when VK refuses renewal.

#include "publish/token_renewal.h"
#include "ui/main/main_window_fixture.h"
#include "support/recording_prompts.h"
#include "vkapi/vkid_sign_in.h"

#include <QFutureWatcher>
#include <QSemaphore>

namespace {

// The renewal's own timing, with VK's answers made up: due five minutes ahead, tried again a
// minute after no answer (also when VK had refused the token), never again after a refusal.
TEST(TokenRenewalTimingTest, DueAheadRetriedAfterNoAnswerStoppedByARefusal) {
    QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    skedlo::SetClockForTesting([&now] { return now; });
    QList<TVKIDTokens> answers;
    int calls = 0;
    TokenRenewal renewal(nullptr, [&](const QString&, const QString&) {
        ++calls;
        return answers.takeFirst();
    });
    auto finish = [&] {
        while (renewal.IsRenewing()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    renewal.SetSession({"r1", "d1", now.toSecsSinceEpoch() + 3600});
    EXPECT_FALSE(renewal.IsDue());

    // VK refused the token early; the renewal gets no answer: it is tried again a minute
    // later, though the token's time says it has most of an hour.
    answers = {TVKIDTokens{false, false, {}, {}, {}, 0, "no answer"}};
    ASSERT_TRUE(renewal.Start(true));
    finish();
    now = now.addSecs(TokenRenewal::kRetrySeconds - 1);
    EXPECT_FALSE(renewal.IsDue());
    now = now.addSecs(1);
    EXPECT_TRUE(renewal.IsDue());

    QString renewedWith;
    QObject::connect(&renewal, &TokenRenewal::renewed,
                     [&](const QString& token, const TVKIDSession&) { renewedWith = token; });
    answers = {TVKIDTokens{true, false, "a2", "r2", "d1", now.toSecsSinceEpoch() + 3600, {}}};
    ASSERT_TRUE(renewal.Start());
    finish();
    EXPECT_EQ(renewedWith, "a2");
    EXPECT_EQ(renewal.Session().refreshToken, "r2");
    EXPECT_FALSE(renewal.IsDue());
    now = now.addSecs(3600 - TokenRenewal::kAheadSeconds - 1);
    EXPECT_FALSE(renewal.IsDue());
    now = now.addSecs(1);  // five minutes before it runs out
    EXPECT_TRUE(renewal.IsDue());

    bool refused = false;
    QObject::connect(&renewal, &TokenRenewal::refused, [&] { refused = true; });
    answers = {TVKIDTokens{false, true, {}, {}, {}, 0, "invalid_grant"}};
    ASSERT_TRUE(renewal.Start(true));
    finish();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(renewal.CanRenew());
    EXPECT_FALSE(renewal.Start(true));
    EXPECT_EQ(calls, 3);
    skedlo::SetClockForTesting(nullptr);
}

// VK ID asked to come back later (server_error, temporarily_unavailable, slow_down): the
// pause grows from a minute to thirty, and a renewal that went through starts it over.
TEST(TokenRenewalTimingTest, VKIDAskingToWaitIsGivenAGrowingPause) {
    QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    skedlo::SetClockForTesting([&now] { return now; });
    QList<TVKIDTokens> answers;
    TokenRenewal renewal(nullptr,
                         [&](const QString&, const QString&) { return answers.takeFirst(); });
    auto finish = [&] {
        while (renewal.IsRenewing()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    bool refused = false;
    QObject::connect(&renewal, &TokenRenewal::refused, [&] { refused = true; });
    TVKIDTokens busy;
    busy.error = "temporarily_unavailable";
    busy.busy = true;
    renewal.SetSession({"r1", "d1", now.toSecsSinceEpoch() + 60});  // due now
    for (int pause : {60, 120, 240, 480, 960, 1800, 1800}) {
        SCOPED_TRACE(pause);
        answers = {busy};
        ASSERT_TRUE(renewal.Start());
        finish();
        now = now.addSecs(pause - 1);
        EXPECT_FALSE(renewal.IsDue());
        now = now.addSecs(1);
        EXPECT_TRUE(renewal.IsDue());
    }
    answers = {TVKIDTokens{true, false, "a2", "r2", "d1", now.toSecsSinceEpoch() + 60, {}}};
    ASSERT_TRUE(renewal.Start());
    finish();
    answers = {busy};
    ASSERT_TRUE(renewal.Start());
    finish();
    now = now.addSecs(TokenRenewal::kBusyFirstSeconds);
    EXPECT_TRUE(renewal.IsDue());  // a minute again
    EXPECT_FALSE(refused);
    skedlo::SetClockForTesting(nullptr);
}

// VK answers a renewal after the user signed out, or signed in with another account: the
// answer belongs to a sign-in that is gone, and nothing comes of it.
TEST(TokenRenewalTimingTest, AnAnswerAfterASignOutOrAnAccountChangeIsDropped) {
    const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
    const struct {
        const char* name;
        TVKIDSession next;
    } cases[] = {{"sign-out", {}}, {"another account", {"other-refresh", "d2", later}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSemaphore vkAnswers;
        TokenRenewal renewal(nullptr, [&](const QString&, const QString&) {
            vkAnswers.acquire();
            return TVKIDTokens{true, false, "a-late", "r-late", "d1", later, {}};
        });
        int renewed = 0;
        QObject::connect(&renewal, &TokenRenewal::renewed, [&] { ++renewed; });
        renewal.SetSession({"r1", "d1", 0});
        ASSERT_TRUE(renewal.Start(true));
        renewal.SetSession(c.next);
        EXPECT_FALSE(renewal.IsRenewing());  // publishing is not held for a session that went
        vkAnswers.release();
        // The answer reaches the window's thread, which lets its watcher go.
        QElapsedTimer timer;
        timer.start();
        while (!renewal.findChildren<QFutureWatcherBase*>().isEmpty() && timer.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_TRUE(renewal.findChildren<QFutureWatcherBase*>().isEmpty());
        EXPECT_EQ(renewed, 0);
        EXPECT_EQ(renewal.Session().refreshToken, c.next.refreshToken);
    }
}

class TokenRenewalTest : public MainWindowOnStandinTest {
protected:
    void SetUp() override {
        MainWindowOnStandinTest::SetUp();
        // Signed in through VK ID: the browser's "Разрешить", then the code exchanged.
        const TVKIDRequest request = StartVKIDSignIn();
        QString address;
        const THttpExchange page = PerformHttpRequest(
            "GET", ApiUrl("/authorize/allow?") + request.url.query(QUrl::FullyEncoded));
        for (const QByteArray& line : page.headerLines)
            if (line.toLower().startsWith("location:"))
                address = QString::fromUtf8(line.mid(9)).trimmed();
        const TVKIDTokens tokens =
            ExchangeVKIDCode(request, ParseVKIDRedirect(address, request), {5, 5});
        ASSERT_TRUE(tokens.ok) << tokens.error.toStdString();
        client.AccessToken = tokens.accessToken;
        client.VKID = {tokens.refreshToken, tokens.deviceId, tokens.expiresAt};
        form->Controller().Renewal()->SetSession(client.VKID);
        form->Controller().Engine()->SetToken(client.AccessToken);
        standin->ClearRequests();
    }
    // One tick of the window's publishing timer and whatever it started, to its end.
    void WindowTick() {
        form->Controller().TimerSendTimer();
        form->Controller().TimerSend->stop();
        QElapsedTimer timer;
        timer.start();
        while ((form->Controller().Renewal()->IsRenewing() || form->Controller().IsPublishing()) && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::processEvents();
    }
    RecordingPrompts answers;
};

TEST_F(TokenRenewalTest, ATokenAboutToRunOutIsRenewedBeforeTheNextPublication) {
    Add("123", now.addSecs(-5), "due");
    const QString old = client.AccessToken;
    WindowTick();  // an hour ahead: it publishes with the token it has
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_TRUE(standin->Requests("/oauth2/auth").empty());

    Add("123", now.addSecs(3500), "later");
    now = now.addSecs(3600 - TokenRenewal::kAheadSeconds + 10);  // due; 4 min 50 s left
    standin->ExpireAccessTokens();
    WindowTick();  // renews, and publishes nothing meanwhile
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    EXPECT_TRUE(standin->Requests("/method/wall.post").size() == 1u);
    EXPECT_NE(client.AccessToken, old);
    EXPECT_GT(client.VKID.expiresAt, now.toSecsSinceEpoch() + 3000);

    now = now.addSecs(300);
    WindowTick();  // the new token publishes
    ASSERT_EQ(standin->Wall(123).size(), 2u);
    const auto posts = standin->Requests("/method/wall.post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].Param("access_token"), client.AccessToken.toStdString());
    EXPECT_TRUE(answers.questions.isEmpty());
}

TEST_F(TokenRenewalTest, ATokenVKRefusedIsRenewedAndTheUserAskedOnlyWhenRenewalIsRefused) {
    Add("123", now.addSecs(-5), "first");
    Add("123", now.addSecs(-4), "second");
    standin->ExpireAccessTokens();  // early: the program still thinks it has an hour
    WindowTick();                   // VK answers 5; renewal instead of a question
    WindowTick();
    EXPECT_TRUE(answers.questions.isEmpty());
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    WindowTick();
    WindowTick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);

    Add("123", now.addSecs(-3), "third");
    standin->ExpireAccessTokens();
    standin->RevokeRefreshTokens();
    answers.yes = false;
    for (int i = 0; i < 4; ++i) WindowTick();
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("Войти снова"));
    EXPECT_EQ(standin->Wall(123).size(), 2u);
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 2u);  // no renewal loop
}

// "Publish now" with a token VK no longer takes: renewed, then the post goes at once.
TEST_F(TokenRenewalTest, PublishNowWithATokenVKRefusedGoesOnceRenewed) {
    Add("123", now.addDays(1), "tomorrow");
    standin->ExpireAccessTokens();
    answers.yes = true;
    form->PublishNow("0");
    for (int i = 0; i < 4 && standin->Wall(123).empty(); ++i) WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u)
        << answers.questions.join("|").toStdString() << answers.messages.join("|").toStdString()
        << standin->Requests("/method/wall.post").size() << form->Controller().FailureOf("0").toStdString()
        << int(form->Controller().VKHistory->Item(0).State) << form->Controller().VKHistory->Item(0).Failure.vkCode
        << FailureReason(form->Controller().VKHistory->Item(0).Failure).toStdString();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_FALSE(form->Controller().Engine()->IsWaitingForSignIn());
}

// A renewal VK ID refused with HTTP 200 and an `error` member, or answered with another
// request's `state`: the user is asked once to sign in, and nothing renews or asks again.
class RenewalRefusedTest : public TokenRenewalTest,
                           public ::testing::WithParamInterface<vkstandin::Failure> {};

TEST_P(RenewalRefusedTest, TheUserIsAskedOnceAndNothingMoreHappens) {
    Add("123", now.addSecs(-5), "due");
    answers.yes = false;            // not now
    standin->ExpireAccessTokens();  // early: VK answers 5, and the renewal is asked for
    standin->FailNext("oauth2", GetParam());
    for (int i = 0; i < 4; ++i) WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("Войти снова"));
    // An hour on: no renewal, no second question, nothing published.
    now = now.addSecs(3600);
    for (int i = 0; i < 4; ++i) WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    EXPECT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(standin->Wall(123).empty());
    EXPECT_TRUE(form->Controller().Engine()->IsWaitingForSignIn());
}

INSTANTIATE_TEST_SUITE_P(
    VKIDAnswers, RenewalRefusedTest,
    ::testing::Values(
        vkstandin::Failure{vkstandin::FailureKind::VKIDError, 200, "invalid_grant", 0},
        vkstandin::Failure{vkstandin::FailureKind::VKIDError, 200, "invalid_token", 0},
        vkstandin::Failure{vkstandin::FailureKind::VKIDError, 200, "access_denied", 0},
        vkstandin::Failure{vkstandin::FailureKind::VKIDError, 400, "invalid_request", 0},
        vkstandin::Failure{vkstandin::FailureKind::VKIDWrongState, 0, "", 0}),
    [](const ::testing::TestParamInfo<vkstandin::Failure>& info) {
        return info.param.kind == vkstandin::FailureKind::VKIDWrongState
                   ? std::string("another_state")
                   : info.param.message + "_" + std::to_string(info.param.code);
    });

// VK ID asked to come back later (status 200 among them): a minute, then two, without asking
// the user; then the renewal goes through and the post goes out.
TEST_F(TokenRenewalTest, VKIDAskingToWaitIsTriedAgainLaterWithoutAsking) {
    Add("123", now.addSecs(-5), "due");
    standin->ExpireAccessTokens();
    standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDError, 200, "slow_down", 0});
    standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDError, 503, "server_error", 0});
    WindowTick();  // VK answers 5: renewed at once, and VK ID asks to wait
    WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    now = now.addSecs(TokenRenewal::kBusyFirstSeconds - 1);
    WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 1u);
    now = now.addSecs(1);
    WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 2u);
    now = now.addSecs(2 * TokenRenewal::kBusyFirstSeconds - 1);
    WindowTick();
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 2u);
    now = now.addSecs(1);
    WindowTick();  // renewed
    WindowTick();  // published
    EXPECT_EQ(standin->Requests("/oauth2/auth").size(), 3u);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_TRUE(answers.questions.isEmpty());
}

}  // namespace
