#include "common/user_communities.h"

#include "common/app_paths.h"
#include "common/community_file.h"
#include "common/community_names.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace usercommunities {

namespace {

const QString kUsers = QStringLiteral("users");
const QString kCurrent = QStringLiteral("currentUser");

QJsonObject CurrentEntry() {
    TCommunityFile& file = TCommunityFile::Instance();
    const QString user = file.Top(kCurrent).toString();
    if (user.isEmpty()) return {};
    return file.Top(kUsers).toObject().value(user).toObject();
}

bool IsId(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,18}$"));
    return digits.match(text).hasMatch();
}

}  // namespace

QString CurrentUser() {
    return TCommunityFile::Instance().Top(kCurrent).toString();
}

std::vector<TKnownCommunity> CurrentList() {
    std::vector<TKnownCommunity> list;
    TCommunityFile& file = TCommunityFile::Instance();
    for (const QJsonValue& value : CurrentEntry().value(QStringLiteral("communities")).toArray()) {
        const QJsonObject kept = value.toObject();
        TKnownCommunity community;
        community.id = kept.value(QStringLiteral("id")).toString();
        if (!IsId(community.id)) continue;  // a damaged entry names nothing
        community.role = kept.value(QStringLiteral("role")).toString();
        const QJsonObject facts = file.Community(community.id);
        community.name = facts.value(QStringLiteral("name")).toString();
        community.screenName = facts.value(QStringLiteral("screenName")).toString();
        list.push_back(community);
    }
    return list;
}

QDateTime RefreshedAt() {
    return QDateTime::fromString(CurrentEntry().value(QStringLiteral("refreshed")).toString(),
                                 Qt::ISODate);
}

bool NeedsRefresh(const QDateTime& now) {
    const QDateTime refreshed = RefreshedAt();
    return !refreshed.isValid() || refreshed.secsTo(now) >= 24 * 3600 || refreshed > now;
}

bool Keep(const QString& userId, const std::vector<TKnownCommunity>& communities,
          const QDateTime& now) {
    TCommunityFile& file = TCommunityFile::Instance();
    bool kept = true;
    QJsonArray list;
    for (const TKnownCommunity& community : communities) {
        if (!IsId(community.id)) continue;
        list.append(QJsonObject{{QStringLiteral("id"), community.id},
                                {QStringLiteral("role"), community.role}});
        TCommunityNames::Instance().Remember(community.id, community.name);
        if (!community.screenName.isEmpty() &&
            file.Community(community.id).value(QStringLiteral("screenName")).toString() !=
                community.screenName)
            kept &= file.Set(community.id, QStringLiteral("screenName"), community.screenName);
    }
    QJsonObject users = file.Top(kUsers).toObject();
    users.insert(userId, QJsonObject{{QStringLiteral("refreshed"), now.toString(Qt::ISODate)},
                                     {QStringLiteral("communities"), list}});
    kept &= file.SetTop(kUsers, users);
    kept &= file.SetTop(kCurrent, userId);
    return kept;
}

QString AvatarFile(const QString& clubId) {
    if (!IsId(clubId)) return {};
    return GetAppDataDir() + QStringLiteral("avatars/") + clubId + QStringLiteral(".png");
}

}  // namespace usercommunities
