#include "vkapi/vkid_sign_in.h"

#include "common/clock.h"
#include "common/product_config.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

QString Host() {
    return ProductSetting(QStringLiteral("VKIDHost"));
}

QByteArray Field(const QString& name, const QString& value) {
    return name.toUtf8() + '=' + EncodeURLParam(value.toUtf8()).toUtf8();
}

TVKIDTokens PostToTokenEndpoint(const QList<std::pair<QString, QString>>& fields,
                                const THttpTimeouts& timeouts) {
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty()) form += '&';
        form += Field(name, value);
    }
    const THttpExchange exchange = PostFormHttp(
        QStringLiteral("https://") + Host() + QStringLiteral("/oauth2/auth"), form, timeouts);
    TVKIDTokens tokens;
    if (!exchange.responded) {
        tokens.error = QStringLiteral("VK ID не ответил: ") + exchange.error;
        return tokens;
    }
    const QJsonObject answer = QJsonDocument::fromJson(exchange.body).object();
    tokens.accessToken = answer.value(QStringLiteral("access_token")).toString().trimmed();
    tokens.refreshToken = answer.value(QStringLiteral("refresh_token")).toString().trimmed();
    if (exchange.status == 200 && !tokens.accessToken.isEmpty()) {
        tokens.ok = true;
        const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toInteger(3600);
        // A lifetime out of any sense counts as an hour.
        const qint64 seconds = lifetime > 0 && lifetime <= 366 * 86400 ? lifetime : 3600;
        tokens.expiresAt = skedlo::Now().toSecsSinceEpoch() + seconds;
        return tokens;
    }
    const QString error = answer.value(QStringLiteral("error")).toString();
    tokens.error = error.isEmpty()
                       ? QStringLiteral("VK ID ответил кодом %1").arg(exchange.status)
                       : error + QStringLiteral(": ") +
                             answer.value(QStringLiteral("error_description")).toString();
    // VK answered and refused: only a new sign-in helps. A server error may pass.
    tokens.refused = exchange.status >= 400 && exchange.status < 500;
    tokens.accessToken.clear();
    tokens.refreshToken.clear();
    return tokens;
}

}  // namespace

TSignInFlow ConfiguredSignInFlow() {
    return ProductSetting(QStringLiteral("VKSignInFlow")).trimmed().toLower() == u"implicit"
               ? TSignInFlow::Implicit
               : TSignInFlow::VKID;
}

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
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar::fromLatin1(alphabet[QRandomGenerator::system()->bounded(64)]);
    return text;
}

QString PkceChallenge(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TVKIDRequest StartVKIDSignIn() {
    TVKIDRequest request;
    request.state = RandomUrlSafeText(32);
    request.verifier = RandomUrlSafeText(64);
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
    request.url.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return request;
}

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
    if (redirect.code.isEmpty() || redirect.deviceId.isEmpty())
        redirect.error = QStringLiteral("VK ID не передал код входа");
    return redirect;
}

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
                            timeouts);
    tokens.deviceId = redirect.deviceId;
    return tokens;
}

TVKIDTokens RefreshVKIDTokens(const QString& refreshToken, const QString& deviceId,
                              const THttpTimeouts& timeouts) {
    TVKIDTokens tokens =
        PostToTokenEndpoint({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                             {QStringLiteral("refresh_token"), refreshToken},
                             {QStringLiteral("client_id"), ConfiguredAppId()},
                             {QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("state"), RandomUrlSafeText(32)}},
                            timeouts);
    tokens.deviceId = deviceId;
    return tokens;
}
