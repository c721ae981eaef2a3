#include "common/community_names.h"

#include "common/app_paths.h"
#include "common/community_file.h"
#include "common/text_codec.h"

#include <QFile>

namespace {

const QString kName = QStringLiteral("name");

// The names an earlier version kept, one "id<TAB>name" a line.
QString OldNamesFile() {
    return GetAppDataDir() + QStringLiteral("communities.txt");
}

}  // namespace

TCommunityNames& TCommunityNames::Instance() {
    static TCommunityNames names;
    return names;
}

void TCommunityNames::Load() {
    if (loaded_) return;
    loaded_ = true;
    TCommunityFile& file = TCommunityFile::Instance();
    for (const QString& id : file.Ids()) {
        const QString name = file.Community(id).value(kName).toString();
        if (!name.isEmpty()) names_.insert(id, name);
    }
    // The older file is read once and taken over: its names join the file's (a name VK gave
    // since stays), and it goes once they are kept.
    const auto text = skedlo::ReadTextFile(OldNamesFile());
    if (!text) return;
    bool kept = true;
    for (const QString& line : text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0 || names_.contains(line.left(tab))) continue;
        const QString name = line.mid(tab + 1).trimmed();
        if (name.isEmpty()) continue;
        names_.insert(line.left(tab), name);
        kept &= file.Set(line.left(tab), kName, name);
    }
    if (kept) QFile::remove(OldNamesFile());
}

QString TCommunityNames::NameOf(const QString& id) {
    Load();
    return names_.value(id);
}

QString TCommunityNames::ShownName(const QString& id) {
    const QString name = NameOf(id);
    if (name.isEmpty()) return QStringLiteral("сообщество ") + id;
    for (auto it = names_.cbegin(); it != names_.cend(); ++it) {
        if (it.key() != id && SameCommunityName(it.value(), name))
            return name + QStringLiteral(" (") + id + u')';
    }
    return name;
}

QHash<QString, QString> TCommunityNames::All() {
    Load();
    return names_;
}

void TCommunityNames::Remember(const QString& id, const QString& name) {
    Load();
    QString clean = name;
    clean.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    clean = clean.trimmed();
    if (id.isEmpty() || clean.isEmpty() || names_.value(id) == clean) return;
    names_.insert(id, clean);
    // A name is only a convenience: failing to keep it is no error.
    TCommunityFile::Instance().Set(id, kName, clean);
}

void TCommunityNames::Reset() {
    loaded_ = false;
    names_.clear();
}
