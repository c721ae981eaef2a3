// VK ID sign-in: PKCE, the authorization address, the redirect, and the token exchanges
// against the stand-in over TLS.

#include "vkapi/vkid_sign_in.h"
#include "vkapi/standin_fixture.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

TEST(PkceTest, ChallengeAndRandomText) {
    // RFC 7636, appendix B.
    EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString a = RandomUrlSafeText(64), b = RandomUrlSafeText(64);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]{64}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

class VKIDTest : public StandinTest {
protected:
    // What the browser does when the user presses "Разрешить" (or "Отмена"): the address the
    // authorization page sends it to.
    QString BrowserAnswer(const TVKIDRequest& request, bool allow = true) {
        const THttpExchange page = PerformHttpRequest(
            "GET", ApiUrl(allow ? "/authorize/allow?" : "/authorize/deny?") +
                       request.url.query(QUrl::FullyEncoded));
        for (const QByteArray& line : page.headerLines) {
            if (line.toLower().startsWith("location:")) return QString::fromUtf8(line.mid(9)).trimmed();
        }
        ADD_FAILURE() << page.status << " " << page.body.toStdString() << page.error.toStdString();
        return {};
    }
    TVKIDTokens SignIn() {
        const TVKIDRequest request = StartVKIDSignIn();
        const TVKIDRedirect redirect = ParseVKIDRedirect(BrowserAnswer(request), request);
        EXPECT_TRUE(redirect.error.isEmpty()) << redirect.error.toStdString();
        return ExchangeVKIDCode(request, redirect, {5, 5});
    }
    bool Works(const QString& token) {
        TVKClient c;
        c.AccessToken = token;
        c.apiTimeouts = {5, 5};
        return c.LookUpCommunity("123").ok;
    }
};

TEST_F(VKIDTest, TheAuthorizationAddressCarriesThePkceChallengeAndAFreshState) {
    const TVKIDRequest request = StartVKIDSignIn();
    const QUrlQuery query(request.url);
    EXPECT_EQ(request.url.host(), "127.0.0.1");
    EXPECT_EQ(request.url.path(), "/authorize");
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    EXPECT_EQ(query.queryItemValue("client_id"), "1234567");
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "s256");
    EXPECT_EQ(query.queryItemValue("code_challenge"), PkceChallenge(request.verifier));
    EXPECT_EQ(query.queryItemValue("state"), request.state);
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), "http://localhost/skedlo");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "wall photos groups");
    EXPECT_FALSE(request.url.toString().contains(request.verifier));
    EXPECT_NE(StartVKIDSignIn().state, request.state);
}

TEST_F(VKIDTest, OnlyTheRedirectOfThisRequestWithACodeIsTaken) {
    const TVKIDRequest request = StartVKIDSignIn();
    const QString base = "http://localhost/skedlo?";
    struct Case {
        QString address;
        bool taken;
    };
    const Case cases[] = {
        {base + "code=c1&state=" + request.state + "&device_id=d1&type=code_v2", true},
        {base + "code=c1&state=other&device_id=d1", false},  // not this request's
        {base + "error=access_denied&error_description=User%20denied&state=" + request.state, false},
        {base + "state=" + request.state + "&device_id=d1", false},           // no code
        {"http://localhost/other?code=c1&state=" + request.state + "&device_id=d1", false},
        {"https://127.0.0.1/authorize?state=" + request.state, false},  // closed before the end
        {"", false},
    };
    for (const Case& c : cases) {
        const TVKIDRedirect redirect = ParseVKIDRedirect(c.address, request);
        EXPECT_EQ(redirect.error.isEmpty(), c.taken) << c.address.toStdString();
        if (c.taken) {
            EXPECT_EQ(redirect.code, "c1");
            EXPECT_EQ(redirect.deviceId, "d1");
        }
    }
}

TEST_F(VKIDTest, ACodeBecomesTokensThatRenewUntilVKRefuses) {
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const TVKIDTokens first = SignIn();
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_GE(first.expiresAt, before + 3600);
    EXPECT_LE(first.expiresAt, QDateTime::currentSecsSinceEpoch() + 3600);
    EXPECT_TRUE(Works(first.accessToken));
    // The verifier travelled only in the exchange, and the code is good once.
    const auto exchanges = standin->Requests("/oauth2/auth");
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].Param("grant_type"), "authorization_code");
    EXPECT_EQ(exchanges[0].Param("code_verifier").size(), 64u);

    // An expired access token is renewed with the refresh token; the used one is spent.
    standin->ExpireAccessTokens();
    EXPECT_FALSE(Works(first.accessToken));
    const TVKIDTokens second = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_NE(second.refreshToken, first.refreshToken);
    EXPECT_TRUE(Works(second.accessToken));
    const TVKIDTokens spent = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    EXPECT_FALSE(spent.ok);
    EXPECT_TRUE(spent.refused);

    // A server error or no answer may pass; a refusal means signing in again.
    standin->FailNext("oauth2", {vkstandin::FailureKind::HttpStatus, 500, "", 0});
    const TVKIDTokens failed = RefreshVKIDTokens(second.refreshToken, second.deviceId, {5, 5});
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.refused);
    standin->RevokeRefreshTokens();
    const TVKIDTokens revoked = RefreshVKIDTokens(second.refreshToken, second.deviceId, {5, 5});
    EXPECT_FALSE(revoked.ok);
    EXPECT_TRUE(revoked.refused);
    EXPECT_TRUE(revoked.error.startsWith("invalid_grant")) << revoked.error.toStdString();
}

TEST_F(VKIDTest, ACodeWithAnotherVerifierOrADenialGivesNoToken) {
    TVKIDRequest request = StartVKIDSignIn();
    const TVKIDRedirect redirect = ParseVKIDRedirect(BrowserAnswer(request), request);
    ASSERT_TRUE(redirect.error.isEmpty()) << redirect.error.toStdString();
    request.verifier = RandomUrlSafeText(64);  // someone who saw only the code
    const TVKIDTokens stolen = ExchangeVKIDCode(request, redirect, {5, 5});
    EXPECT_FALSE(stolen.ok);
    EXPECT_TRUE(stolen.accessToken.isEmpty());

    const TVKIDRequest denied = StartVKIDSignIn();
    const TVKIDRedirect refusal = ParseVKIDRedirect(BrowserAnswer(denied, false), denied);
    EXPECT_TRUE(refusal.error.startsWith("access_denied")) << refusal.error.toStdString();
}

// VK ID's answers judged as its SDKs judge them: an `error` member is a refusal whatever the
// status, 200 among them; some end the sign-in, others ask to come back later.
TEST_F(VKIDTest, AnErrorMemberIsARefusalWhateverTheStatus) {
    const TVKIDTokens first = SignIn();
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    struct Case {
        const char* error;
        int status;
        bool refused, busy;
    };
    const Case cases[] = {
        {"invalid_request", 200, true, false},
        {"invalid_request", 400, true, false},
        {"invalid_grant", 200, true, false},
        {"invalid_grant", 400, true, false},
        {"invalid_client", 200, true, false},
        {"invalid_client", 401, true, false},
        {"access_denied", 200, true, false},
        {"access_denied", 403, true, false},
        {"invalid_token", 200, true, false},
        {"invalid_token", 401, true, false},
        {"server_error", 200, false, true},
        {"server_error", 500, false, true},
        {"temporarily_unavailable", 200, false, true},
        {"temporarily_unavailable", 503, false, true},
        {"slow_down", 200, false, true},
        {"slow_down", 429, false, true},
        {"unsupported_grant_type", 200, true, false},  // any other error ends it too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.error) + " " + std::to_string(c.status));
        standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDError, c.status, c.error, 0});
        const TVKIDTokens tokens = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
        EXPECT_FALSE(tokens.ok);
        EXPECT_EQ(tokens.refused, c.refused);
        EXPECT_EQ(tokens.busy, c.busy);
        EXPECT_TRUE(tokens.accessToken.isEmpty());
        EXPECT_TRUE(tokens.error.startsWith(c.error)) << tokens.error.toStdString();
    }
    // Without an error member the status decides: a 4xx ends the sign-in, a 5xx waits.
    standin->FailNext("oauth2", {vkstandin::FailureKind::HttpStatus, 403, "", 0});
    const TVKIDTokens forbidden = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    EXPECT_TRUE(forbidden.refused);
    standin->FailNext("oauth2", {vkstandin::FailureKind::HttpStatus, 502, "", 0});
    const TVKIDTokens badGateway = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    EXPECT_FALSE(badGateway.refused);
    EXPECT_TRUE(badGateway.busy);
    // No answer at all is neither: tried again soon.
    standin->FailNext("oauth2", {vkstandin::FailureKind::Drop, 0, "", 0});
    const TVKIDTokens dropped = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    EXPECT_FALSE(dropped.ok);
    EXPECT_FALSE(dropped.refused);
    EXPECT_FALSE(dropped.busy);

    // None of them spent the refresh token; VK still renews with it.
    EXPECT_TRUE(RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5}).ok);

    // The code exchange is judged the same way.
    standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDError, 200, "invalid_grant", 0});
    const TVKIDTokens exchanged = SignIn();
    EXPECT_FALSE(exchanged.ok);
    EXPECT_TRUE(exchanged.refused);
}

// An answer whose `state` is not the request's belongs to another request: its tokens are not
// taken and the sign-in is over.
TEST_F(VKIDTest, AnAnswerWithAnotherStateIsRefused) {
    const TVKIDTokens first = SignIn();
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const auto sent = standin->Requests("/oauth2/auth");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Param("state").size(), 32u);

    standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDWrongState, 0, "", 0});
    const TVKIDTokens renewed = RefreshVKIDTokens(first.refreshToken, first.deviceId, {5, 5});
    EXPECT_FALSE(renewed.ok);
    EXPECT_TRUE(renewed.refused);
    EXPECT_TRUE(renewed.accessToken.isEmpty());
    EXPECT_TRUE(renewed.refreshToken.isEmpty());
    EXPECT_TRUE(renewed.error.contains("state")) << renewed.error.toStdString();

    standin->FailNext("oauth2", {vkstandin::FailureKind::VKIDWrongState, 0, "", 0});
    const TVKIDTokens exchanged = SignIn();
    EXPECT_FALSE(exchanged.ok);
    EXPECT_TRUE(exchanged.refused);
    EXPECT_TRUE(exchanged.accessToken.isEmpty());
}

}  // namespace
