#include "common/community_senders.h"

#include "common/app_paths.h"
#include "common/options.h"
#include "common/settings_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QString SendersFile() {
    return GetAppDataDir() + QStringLiteral("communities.json");
}

}  // namespace

TCommunitySenders& TCommunitySenders::Instance() {
    static TCommunitySenders senders;
    return senders;
}

bool TCommunitySenders::FirstDefault(const TOptions& options) {
    TSettingsKey key;
    const bool hadTheOption = key.Open() && key.ValueExists(QStringLiteral("OPT_SendByGroup"));
    return hadTheOption ? options.OPT_SendByGroup : true;
}

void TCommunitySenders::Load() {
    if (loaded_) return;
    loaded_ = true;
    QFile file(SendersFile());
    if (!file.open(QIODevice::ReadOnly)) return;
    // A damaged file loses only the defaults: posts start from the first default again.
    const QJsonObject communities = QJsonDocument::fromJson(file.readAll())
                                        .object()
                                        .value(QStringLiteral("communities"))
                                        .toObject();
    for (auto it = communities.begin(); it != communities.end(); ++it) {
        const QJsonValue value = it.value().toObject().value(QStringLiteral("fromGroup"));
        if (value.isBool()) fromGroup_.insert(it.key(), value.toBool());
    }
}

bool TCommunitySenders::FromGroupFor(const QString& clubId, const TOptions& options) {
    Load();
    const auto it = fromGroup_.constFind(clubId);
    return it != fromGroup_.constEnd() ? *it : FirstDefault(options);
}

void TCommunitySenders::Remember(const QString& clubId, bool fromGroup) {
    Load();
    if (clubId.isEmpty() || fromGroup_.value(clubId, !fromGroup) == fromGroup) return;
    fromGroup_.insert(clubId, fromGroup);
    QJsonObject communities;
    for (auto it = fromGroup_.cbegin(); it != fromGroup_.cend(); ++it)
        communities.insert(it.key(), QJsonObject{{QStringLiteral("fromGroup"), it.value()}});
    QDir().mkpath(GetAppDataDir());
    QSaveFile file(SendersFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("communities"), communities}})
                       .toJson(QJsonDocument::Indented));
        file.commit();
    }
}

void TCommunitySenders::Reset() {
    loaded_ = false;
    fromGroup_.clear();
}
