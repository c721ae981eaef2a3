#include "common/community_names.h"

#include "common/app_paths.h"
#include "common/text_codec.h"

#include <QDir>
#include <QSaveFile>

namespace {
QString NamesFile() {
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
    const auto text = skedlo::ReadTextFile(NamesFile());
    if (!text) return;
    for (const QString& line : text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0) names_.insert(line.left(tab), line.mid(tab + 1));
    }
}

QString TCommunityNames::NameOf(const QString& id) {
    Load();
    return names_.value(id);
}

void TCommunityNames::Remember(const QString& id, const QString& name) {
    Load();
    QString clean = name;
    clean.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    clean = clean.trimmed();
    if (id.isEmpty() || clean.isEmpty() || names_.value(id) == clean) return;
    names_.insert(id, clean);
    QString out;
    for (auto it = names_.cbegin(); it != names_.cend(); ++it)
        out += it.key() + u'\t' + it.value() + QStringLiteral("\r\n");
    QDir().mkpath(GetAppDataDir());
    QSaveFile file(NamesFile());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(out.toUtf8());
        file.commit();  // a name is only a convenience: failing to keep it is no error
    }
}

void TCommunityNames::Reset() {
    loaded_ = false;
    names_.clear();
}
