#include "common/community_file.h"

#include "common/app_paths.h"
#include "common/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString kCommunities = QStringLiteral("communities");

}  // namespace

TCommunityFile& TCommunityFile::Instance() {
    static TCommunityFile file;
    return file;
}

QString TCommunityFile::Path() {
    return GetAppDataDir() + QStringLiteral("communities.json");
}

void TCommunityFile::Load() {
    if (loaded_) return;
    loaded_ = true;
    root_ = {};
    QFile file(Path());
    // Not a regular file (a pipe would hold the start): nothing is read, and the next save
    // puts a file in its place.
    if (!QFileInfo(Path()).isFile() || !file.open(QIODevice::ReadOnly)) return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        root_ = document.object();
        return;
    }
    // Kept for the user to look at; the program starts from an empty file.
    const QString aside = Path() + QStringLiteral(".unreadable");
    QFile::remove(aside);
    QFile::copy(Path(), aside);
}

QJsonObject TCommunityFile::Community(const QString& id) {
    Load();
    return root_.value(kCommunities).toObject().value(id).toObject();
}

bool TCommunityFile::Set(const QString& id, const QString& member, const QJsonValue& value) {
    Load();
    if (id.isEmpty()) return false;
    QJsonObject communities = root_.value(kCommunities).toObject();
    QJsonObject entry = communities.value(id).toObject();
    if (value.isUndefined()) {
        entry.remove(member);
    } else {
        entry.insert(member, value);
    }
    if (entry.isEmpty()) {
        communities.remove(id);
    } else {
        communities.insert(id, entry);
    }
    root_.insert(kCommunities, communities);
    return Write();
}

QJsonValue TCommunityFile::Top(const QString& member) {
    Load();
    return root_.value(member);
}

bool TCommunityFile::SetTop(const QString& member, const QJsonValue& value) {
    Load();
    root_.insert(member, value);
    return Write();
}

bool TCommunityFile::Write() {
    return skedlo::WriteFileWhole(Path(), QJsonDocument(root_).toJson(QJsonDocument::Indented))
        .isEmpty();
}

QStringList TCommunityFile::Ids() {
    Load();
    return root_.value(kCommunities).toObject().keys();
}

void TCommunityFile::Reset() {
    loaded_ = false;
    root_ = {};
}
