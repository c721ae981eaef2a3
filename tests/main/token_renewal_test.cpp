// A VK ID sign-in kept alive by the main window: renewed between publications, before the
// token runs out or when VK refused it, and the user asked only when VK refuses renewal.

#include "publish/token_renewal.h"
#include "main/main_window_fixture.h"
#include "support/recording_prompts.h"
#include "vkapi/vkid_sign_in.h"

namespace {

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
        form->Renewal()->SetSession(client.VKID);
        standin->ClearRequests();
    }
    // One tick of the window's publishing timer and whatever it started, to its end.
    void WindowTick() {
        form->TimerSendTimer();
        form->TimerSend->stop();
        QElapsedTimer timer;
        timer.start();
        while ((form->Renewal()->IsRenewing() || form->IsPublishing()) && timer.elapsed() < 10000)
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

}  // namespace
