#include "common/community_senders.h"

#include "common/community_file.h"
#include "common/options.h"

TCommunitySenders& TCommunitySenders::Instance() {
    static TCommunitySenders senders;
    return senders;
}

bool TCommunitySenders::FromGroupFor(const QString& clubId, const TOptions& options) {
    const QJsonValue value =
        TCommunityFile::Instance().Community(clubId).value(QStringLiteral("fromGroup"));
    return value.isBool() ? value.toBool() : options.OPT_SendByGroup;
}

void TCommunitySenders::Remember(const QString& clubId, bool fromGroup) {
    const QJsonValue kept =
        TCommunityFile::Instance().Community(clubId).value(QStringLiteral("fromGroup"));
    if (clubId.isEmpty() || (kept.isBool() && kept.toBool() == fromGroup)) return;
    // A failure to keep it is no error: the next post starts from the default again.
    TCommunityFile::Instance().Set(clubId, QStringLiteral("fromGroup"), fromGroup);
}

void TCommunitySenders::Reset() {
    TCommunityFile::Instance().Reset();
}
