#include "publish/vk_post_ledger.h"

#include <QFile>
#include <QSaveFile>

TVKPostLedger::TVKPostLedger(const QString& path) : path_(path) {
    QFile file(path_);
    existed_ = file.exists();
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString text = QString::fromLatin1(line.trimmed());
        // Anything but "<digits>_<digits>" is not a post of ours, whatever the file says.
        const qsizetype cut = text.indexOf(u'_');
        bool clubOk = false;
        bool idOk = false;
        text.left(cut).toULongLong(&clubOk);
        text.mid(cut + 1).toULongLong(&idOk);
        if (cut > 0 && clubOk && idOk) posts_.insert(text);
    }
}

bool TVKPostLedger::Contains(const QString& club, const QString& id) const {
    return !club.isEmpty() && !id.isEmpty() && posts_.contains(Key(club, id));
}

QString TVKPostLedger::Add(const QString& club, const QString& id) {
    if (club.isEmpty() || id.isEmpty() || Contains(club, id)) return {};
    posts_.insert(Key(club, id));
    if (path_.isEmpty()) return {};
    QFile file(path_);
    const QByteArray line = Key(club, id).toLatin1() + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(line) != line.size() ||
        !file.flush()) {
        return QStringLiteral("Список записей, созданных во ВКонтакте, не сохраняется (%1): %2")
            .arg(path_, file.errorString());
    }
    existed_ = true;
    return {};
}

QString TVKPostLedger::Adopt(const QList<std::pair<QString, QString>>& posts) {
    QByteArray lines;
    for (const auto& [club, id] : posts) {
        if (club.isEmpty() || id.isEmpty() || Contains(club, id)) continue;
        posts_.insert(Key(club, id));
        lines += Key(club, id).toLatin1() + '\n';
    }
    if (path_.isEmpty()) return {};
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit()) {
        return QStringLiteral("Список записей, созданных во ВКонтакте, не сохраняется (%1): %2")
            .arg(path_, file.errorString());
    }
    existed_ = true;
    return {};
}

QStringList TVKPostLedger::PostsOf(const QString& club) const {
    QStringList ids;
    const QString prefix = club + u'_';
    for (const QString& post : posts_) {
        if (post.startsWith(prefix)) ids << post.mid(prefix.size());
    }
    return ids;
}
