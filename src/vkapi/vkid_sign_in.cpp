/*
 * Builds the address of VK ID's authorization page, judges the address the browser ends at, and
 * trades the code or a refresh token for tokens. A TVKIDRequest ties one attempt together:
 * StartVKIDSignIn fills it, and the same object must then go to ParseVKIDRedirect and
 * ExchangeVKIDCode. Both exchanges run through PostToTokenEndpoint, which sorts every outcome into
 * ok, refused, busy or, without a response, none of them. Nothing is remembered here between
 * calls; host, application id and redirect address are read from the settings when needed.
 */
#include "vkapi/vkid_sign_in.h"

#include "common/clock.h"
#include "common/product_config.h"
#include "common/settings_store.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrlQuery>

namespace {

QString Host() {
    return ProductSetting(QStringLiteral("VKIDHost"));
}

// Only the value is encoded. The name goes out as written, so it must be plain text without "&" or
// "=".
QByteArray Field(const QString& name, const QString& value) {
    return name.toUtf8() + '=' + EncodeURLParam(value.toUtf8()).toUtf8();
}

// VK ID's `error` values that ask to come back later. Every other one (invalid_request,
// invalid_grant, invalid_client, access_denied, invalid_token, and any VK ID may add) ends the
// sign-in: trying again with the same grant changes nothing.
bool AsksToWait(const QString& error) {
    static const QStringList errors = {QStringLiteral("server_error"),
                                       QStringLiteral("temporarily_unavailable"),
                                       QStringLiteral("slow_down")};
    // The match is exact and case-sensitive, so an unfamiliar spelling counts as a refusal.
    return errors.contains(error);
}

// At most one of ok, refused and busy is set on return. The device id is not taken from the
// answer; both callers add it.
TVKIDTokens PostToTokenEndpoint(const QList<std::pair<QString, QString>>& fields,
                                const QString& state, const THttpTimeouts& timeouts) {
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty()) form += '&';
        form += Field(name, value);
    }
    const THttpExchange exchange = PostFormHttp(
        QStringLiteral("https://") + Host() + QStringLiteral("/oauth2/auth"), form, timeouts);
    TVKIDTokens tokens;
    // With no response VK ID has decided nothing, so refused and busy both stay false and only the
    // error text is set.
    if (!exchange.responded) {
        tokens.error = QStringLiteral("VK ID не ответил: ") + exchange.error;
        return tokens;
    }
    // A body that is not a JSON object becomes an empty object. Every lookup below then finds
    // nothing, and the status decides at the end.
    const QJsonObject answer = QJsonDocument::fromJson(exchange.body).object();
    // An `error` member is a refusal whatever the status says (200 among them).
    const QJsonValue errorMember = answer.value(QStringLiteral("error"));
    // "error": null counts as no error. A value that is not a string, such as 5, becomes the word
    // "error", which is not on the waiting list and so is a refusal.
    if (!errorMember.isUndefined() && !errorMember.isNull()) {
        const QString error =
            errorMember.isString() ? errorMember.toString() : QStringLiteral("error");
        const QString description = answer.value(QStringLiteral("error_description")).toString();
        tokens.error = description.isEmpty() ? error : error + QStringLiteral(": ") + description;
        tokens.busy = AsksToWait(error);
        tokens.refused = !tokens.busy;
        return tokens;
    }
    const QString accessToken = answer.value(QStringLiteral("access_token")).toString().trimmed();
    // A 200 whose token is missing or only spaces does not pass here; it falls to the end and
    // counts as busy.
    if (exchange.status == 200 && !accessToken.isEmpty()) {
        // An answer to another request than this one (as every SDK of VK ID checks): its
        // tokens are not taken, and the sign-in is over.
        if (answer.value(QStringLiteral("state")).toString() != state) {
            // A state that is absent or not a string reads as empty, so it is refused here too
            // unless the request's own was empty.
            tokens.error =
                QStringLiteral("ответ VK ID не относится к этому запросу (state другой)");
            tokens.refused = true;
            return tokens;
        }
        tokens.ok = true;
        tokens.accessToken = accessToken;
        tokens.refreshToken = answer.value(QStringLiteral("refresh_token")).toString().trimmed();
        // toInteger falls back to 3600 when the member is missing or is not a whole JSON number,
        // for instance a string. The range below ends at 31622400 seconds: 86400 is kept, while 0,
        // -5 and 31622401 become 3600.
        const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toInteger(3600);
        // A lifetime out of any sense counts as an hour.
        const qint64 seconds = lifetime > 0 && lifetime <= 366 * 86400 ? lifetime : 3600;
        tokens.expiresAt = skedlo::Now().toSecsSinceEpoch() + seconds;
        return tokens;
    }
    // For example, 404 sets refused, while 503, or 200 without a token, sets busy.
    tokens.error = QStringLiteral("VK ID ответил кодом %1").arg(exchange.status);
    // Without an error member: a 4xx is a refusal; a server's error or an answer without
    // tokens may pass, and VK ID is given time.
    tokens.refused = exchange.status >= 400 && exchange.status < 500;
    tokens.busy = !tokens.refused;
    return tokens;
}

}  // namespace

// Case and surrounding spaces do not matter: " Implicit " selects the older flow. An empty or
// misspelt value gives VK ID.
TSignInFlow ConfiguredSignInFlow() {
    return ProductSetting(QStringLiteral("VKSignInFlow")).trimmed().toLower() == u"implicit"
               ? TSignInFlow::Implicit
               : TSignInFlow::VKID;
}

// The word written for Implicit must stay the one ConfiguredSignInFlow compares with, or the
// choice would be read back as VK ID.
bool KeepSignInFlow(TSignInFlow flow) {
    return WriteRegString(QStringLiteral("VKSignInFlow"), flow == TSignInFlow::Implicit
                                                              ? QStringLiteral("implicit")
                                                              : QStringLiteral("vkid"));
}

// The whole text must be a positive number that fits 64 bits: "0", "-5" and "12a" all give an
// empty string. The result is the text itself, not the number printed again.
QString ConfiguredAppId() {
    const QString id = ProductSetting(QStringLiteral("VKAppId")).trimmed();
    bool number = false;
    const qlonglong value = id.toLongLong(&number);
    return number && value > 0 ? id : QString();
}

QString VKIDRedirectUri() {
    return ProductSetting(QStringLiteral("VKIDRedirectUri"));
}

QString RandomUrlSafeText(int length) {
    // 26 + 26 + 10 + 2 = 64 characters, matching bounded(64) below, whose results run from 0 to
    // 63. Changing the alphabet's length means changing that bound; the closing zero byte is never
    // picked.
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(64)]);
    return text;
}

// The hash is taken over the verifier's characters as sent, not over decoded bytes. Its 32 bytes
// make 44 Base64 characters, 43 once the single "=" is dropped.
QString PkceChallenge(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A missing application id raises no error here: the address is built with an empty client_id, so
// the id has to be checked beforehand.
TVKIDRequest StartVKIDSignIn() {
    TVKIDRequest request;
    request.state = RandomUrlSafeText(32);
    // Drawn separately from the state, which is visible in the address. 64 characters lie within
    // the 43 to 128 that RFC 7636 allows.
    request.verifier = RandomUrlSafeText(64);
    // Redirect address and client id are kept in the request so that the exchange repeats exactly
    // what the authorization page was given, even if the settings change while the browser is
    // open.
    request.redirectUri = VKIDRedirectUri();
    request.clientId = ConfiguredAppId();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), request.clientId);
    query.addQueryItem(QStringLiteral("scope"), ProductSetting(QStringLiteral("VKIDScope")));
    query.addQueryItem(QStringLiteral("redirect_uri"), request.redirectUri);
    query.addQueryItem(QStringLiteral("state"), request.state);
    query.addQueryItem(QStringLiteral("code_challenge"), PkceChallenge(request.verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    query.addQueryItem(QStringLiteral("lang_id"), QStringLiteral("0"));  // Russian
    request.url = QUrl(QStringLiteral("https://") + Host() + QStringLiteral("/authorize"));
    // The query is already percent-encoded; StrictMode keeps QUrl from correcting it a second
    // time.
    request.url.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return request;
}

// The checks stop at the first failure, and the state is compared before VK ID's error is read, so
// the text of a foreign answer is not reported. Success is an empty error: code alone proves
// nothing, as it may be filled while the device id is missing.
TVKIDRedirect ParseVKIDRedirect(const QString& address, const TVKIDRequest& request) {
    TVKIDRedirect redirect;
    const QUrl url(address);
    const QUrl expected(request.redirectUri);
    if (address.isEmpty() || url.scheme() != expected.scheme() || url.host() != expected.host() ||
        url.port() != expected.port() || url.path() != expected.path()) {
        redirect.error = QStringLiteral("страница входа закрыта до конца входа");
        return redirect;
    }
    const QUrlQuery query(url);
    auto item = [&](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    redirect.state = item("state");
    if (redirect.state != request.state) {
        // An answer to a request this program did not make.
        redirect.error = QStringLiteral("ответ VK ID не относится к этому входу");
        return redirect;
    }
    if (!item("error").isEmpty()) {
        redirect.error = item("error") + QStringLiteral(": ") + item("error_description");
        return redirect;
    }
    redirect.code = item("code");
    redirect.deviceId = item("device_id");
    // The exchange sends both values, so one without the other is useless.
    if (redirect.code.isEmpty() || redirect.deviceId.isEmpty())
        redirect.error = QStringLiteral("VK ID не передал код входа");
    return redirect;
}

// Expects a redirect whose error is empty; that is not checked again here. The state from the
// authorization page is sent once more and must return in the answer.
TVKIDTokens ExchangeVKIDCode(const TVKIDRequest& request, const TVKIDRedirect& redirect,
                             const THttpTimeouts& timeouts) {
    TVKIDTokens tokens =
        PostToTokenEndpoint({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                             {QStringLiteral("code"), redirect.code},
                             {QStringLiteral("code_verifier"), request.verifier},
                             {QStringLiteral("client_id"), request.clientId},
                             {QStringLiteral("device_id"), redirect.deviceId},
                             {QStringLiteral("redirect_uri"), request.redirectUri},
                             {QStringLiteral("state"), request.state}},
                            request.state, timeouts);
    tokens.deviceId = redirect.deviceId;
    return tokens;
}

TVKIDTokens RefreshVKIDTokens(const QString& refreshToken, const QString& deviceId,
                              const THttpTimeouts& timeouts) {
    // No authorization page is involved in a renewal, so a fresh state ties the answer to this one
    // request.
    const QString state = RandomUrlSafeText(32);
    TVKIDTokens tokens =
        PostToTokenEndpoint({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                             {QStringLiteral("refresh_token"), refreshToken},
                             {QStringLiteral("client_id"), ConfiguredAppId()},
                             {QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("state"), state}},
                            state, timeouts);
    // Set after a failure too. With it, a successful result holds all that a TVKIDSession stores.
    tokens.deviceId = deviceId;
    return tokens;
}
