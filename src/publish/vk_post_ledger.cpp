#include "publish/vk_post_ledger.h"

#include "common/safe_file_write.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString NotSaved(const QString& path, const QString& why) {
    return QStringLiteral("Список записей, созданных во ВКонтакте, не сохраняется (%1): %2")
        .arg(path, why);
}

}  // namespace

TVKPostLedger::TVKPostLedger(const QString& path) : path_(path) {
    QFile file(path_);
    existed_ = file.exists();
    // Something else than a regular file (a pipe would hold the start) lists no post: no call
    // then changes a VK post until the program's own posts are listed again.
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly)) return;
    QList<QByteArray> lines = file.readAll().split('\n');
    // A line without its end was cut short (the program killed as it wrote): its id may be
    // another post's.
    lines.removeLast();
    for (const QByteArray& line : lines) {
        const QStringList parts = QString::fromLatin1(line.trimmed()).split(u' ');
        const QString& post = parts.first();
        // Anything but "<digits>_<digits>" is not a post of ours, whatever the file says.
        const qsizetype cut = post.indexOf(u'_');
        bool clubOk = false;
        bool idOk = false;
        post.left(cut).toULongLong(&clubOk);
        post.mid(cut + 1).toULongLong(&idOk);
        if (cut <= 0 || !clubOk || !idOk || parts.size() > 2) continue;
        QString& guid = posts_[post];
        if (parts.size() == 2 && guid.isEmpty()) guid = parts.last();
    }
}

bool TVKPostLedger::Contains(const QString& club, const QString& id) const {
    return !club.isEmpty() && !id.isEmpty() && posts_.contains(Key(club, id));
}

QByteArray TVKPostLedger::Lines(const QString& club, const QString& id, const QString& guid) {
    QByteArray lines = Key(club, id).toLatin1() + '\n';
    if (!guid.isEmpty() && !guid.contains(u' ') && !guid.contains(u'\n'))
        lines += Key(club, id).toLatin1() + ' ' + guid.toLatin1() + '\n';
    return lines;
}

QString TVKPostLedger::Add(const QString& club, const QString& id, const QString& guid) {
    if (club.isEmpty() || id.isEmpty()) return {};
    const QString key = Key(club, id);
    // A post is the first publication's that took it; a later one only names a guid missing.
    if (posts_.contains(key) && (guid.isEmpty() || !posts_.value(key).isEmpty())) return {};
    posts_.insert(key, guid);
    if (path_.isEmpty()) return {};
    unwritten_ += Lines(club, id, guid);
    return WriteUnwritten();
}

QString TVKPostLedger::WriteUnwritten() {
    if (unwritten_.isEmpty() || path_.isEmpty()) return {};
    QFile file(path_);
    QByteArray lines = unwritten_;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return NotSaved(path_, file.errorString());
    }
    // A line cut short (also by a write that failed) is ended with a mark that keeps it from
    // reading as a post, and the new ones start on a line of their own.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
        lines.prepend("!\n");
    if (file.write(lines) != lines.size() || !file.flush()) {
        return NotSaved(path_, file.errorString());
    }
    unwritten_.clear();
    existed_ = true;
    return {};
}

QString TVKPostLedger::Adopt(const QList<TMadePost>& posts) {
    QByteArray lines;
    for (const TMadePost& post : posts) {
        if (post.club.isEmpty() || post.id.isEmpty() || Contains(post.club, post.id)) continue;
        posts_.insert(Key(post.club, post.id), post.guid);
        lines += Lines(post.club, post.id, post.guid);
    }
    if (path_.isEmpty()) return {};
    QString reason;
    if (!skedlo::WriteFileWhole(path_, lines, &reason).isEmpty()) {
        unwritten_ += lines;  // written by the next retry, which makes the file
        return NotSaved(path_, reason);
    }
    existed_ = true;
    return {};
}

QStringList TVKPostLedger::PostsFor(const QString& club, const QString& guid) const {
    QStringList ids;
    if (guid.isEmpty()) return ids;
    const QString prefix = club + u'_';
    for (auto it = posts_.cbegin(); it != posts_.cend(); ++it) {
        if (it.value() == guid && it.key().startsWith(prefix)) ids << it.key().mid(prefix.size());
    }
    return ids;
}

QStringList TVKPostLedger::PostsOf(const QString& club, const QSet<QString>& except) const {
    QStringList ids;
    const QString prefix = club + u'_';
    for (auto it = posts_.cbegin(); it != posts_.cend(); ++it) {
        if (!it.key().startsWith(prefix)) continue;
        if (!it.value().isEmpty() && except.contains(it.value())) continue;
        ids << it.key().mid(prefix.size());
    }
    return ids;
}
