#include "vkapi/managed_communities.h"

#include "common/product_config.h"
#include "vkapi/vk_answer.h"
#include "vkapi/vk_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString IdText(const QJsonValue& value) {
    const qint64 id = value.toInteger(0);
    return id > 0 ? QString::number(id) : QString();
}

TManagedCommunities Failed(const TVKAnswer& answer, const QString& what) {
    TManagedCommunities result;
    const TStepFailure failure = ClassifyAnswer(answer, what);
    result.error = WhyNotAnswered(failure);
    result.detail = failure.failure.vkMessage;
    if (failure.signInAgain) {
        result.outcome = TManagedCommunities::TokenRefused;
    } else if (failure.failure.kind == TFailureKind::Transient) {
        result.outcome = TManagedCommunities::NoAnswer;
    } else {
        result.outcome = TManagedCommunities::Refused;
    }
    return result;
}

}  // namespace

TManagedCommunities AskManagedCommunities(const QString& token, const THttpTimeouts& timeouts) {
    TVKClient client;
    client.AccessToken = token;
    client.apiTimeouts = timeouts;
    const TVKAnswer user = client.CallApi(QStringLiteral("users.get"), {});
    const QString userId =
        IdText(user.Response().toArray().at(0).toObject().value(QStringLiteral("id")));
    if (!user.Ok() || userId.isEmpty())
        return Failed(user, QStringLiteral("непонятный ответ ВКонтакте о пользователе"));
    const TVKAnswer groups = client.CallApi(
        QStringLiteral("groups.get"), {{QStringLiteral("filter"), QStringLiteral("admin,editor")},
                                       {QStringLiteral("extended"), QStringLiteral("1")},
                                       {QStringLiteral("fields"), QStringLiteral("photo_50")},
                                       {QStringLiteral("count"), QStringLiteral("1000")}});
    const QJsonValue items = groups.Response().toObject().value(QStringLiteral("items"));
    if (!groups.Ok() || !items.isArray())
        return Failed(groups, QStringLiteral("непонятный ответ ВКонтакте о сообществах"));
    TManagedCommunities result;
    result.outcome = TManagedCommunities::Known;
    result.userId = userId;
    for (const QJsonValue& value : items.toArray()) {
        const QJsonObject group = value.toObject();
        TManagedCommunity community;
        community.id = IdText(group.value(QStringLiteral("id")));
        if (community.id.isEmpty()) continue;  // an entry without an id names nothing
        community.name = group.value(QStringLiteral("name")).toString().trimmed();
        community.screenName = group.value(QStringLiteral("screen_name")).toString();
        community.role = group.value(QStringLiteral("admin_level")).toInt() >= 3
                             ? QStringLiteral("admin")
                             : QStringLiteral("editor");
        community.avatarUrl = group.value(QStringLiteral("photo_50")).toString();
        result.communities.push_back(community);
    }
    return result;
}

QStringList AllowedImageHosts() {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return ProductSetting(QStringLiteral("VKImageHosts")).split(separators, Qt::SkipEmptyParts);
}

bool AvatarUrlAllowed(const QString& url, const QStringList& allowedHosts) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https") ||
        parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    const QString host =
        parsed.port() > 0 ? parsed.host() + u':' + QString::number(parsed.port()) : parsed.host();
    for (const QString& allowed : allowedHosts) {
        if (host.compare(allowed, Qt::CaseInsensitive) == 0) return true;
        // "*.userapi.com": any host below that domain (VK's picture servers are many).
        if (allowed.startsWith(QStringLiteral("*.")) && parsed.port() <= 0 &&
            host.endsWith(allowed.mid(1), Qt::CaseInsensitive) && host.size() > allowed.size() - 1)
            return true;
    }
    return false;
}

QByteArray FetchAvatar(const QString& url, QString* error, const THttpTimeouts& timeouts) {
    auto fail = [error](const QString& why) {
        if (error != nullptr) *error = why;
        return QByteArray();
    };
    if (!AvatarUrlAllowed(url, AllowedImageHosts()))
        return fail(QStringLiteral("адрес картинки не из списка VKImageHosts"));
    THttpTimeouts limited = timeouts;
    limited.maxBodyBytes = kMaxAvatarBytes;
    const THttpExchange exchange = PerformHttpRequest(QStringLiteral("GET"), url, limited);
    if (!exchange.responded)
        return fail(QStringLiteral("картинка не получена (больше 256 КБ или нет ответа)"));
    if (exchange.status != 200)
        return fail(
            QStringLiteral("картинка не получена: сервер ответил кодом %1").arg(exchange.status));
    // Only pictures: PNG, JPEG or GIF by their first bytes.
    const QByteArray& body = exchange.body;
    const bool picture = body.startsWith("\x89PNG\r\n\x1a\n") || body.startsWith("\xff\xd8\xff") ||
                         body.startsWith("GIF8");
    if (!picture) return fail(QStringLiteral("по адресу картинки не картинка"));
    return body;
}
