#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

// The VK posts this program made (handed to VK's postponed posts or published on a wall), by
// community and id. It outlives the queue's entries: a post removed from the queue (deleted,
// or published with published posts removed) stays on it, so a look at a wall never takes
// it for another post, and no call edits, deletes or publishes a VK post that is not on it.
// Kept in a file of the data folder, a line "<community>_<id>" for each post; without a file
// it lives in memory only.
class TVKPostLedger {
public:
    TVKPostLedger() = default;
    // Reads the file; `existed` says whether there was one (else the caller adopts the posts
    // its queue says VK has, as a first start of this version must).
    explicit TVKPostLedger(const QString& path);

    bool Existed() const { return existed_; }
    bool Contains(const QString& club, const QString& id) const;
    // Adds the post and appends it to the file; a failed write keeps it in memory and says why.
    QString Add(const QString& club, const QString& id);
    // A first start with the list: these posts, written at once with the file, so a start cut
    // short never leaves a list without them.
    QString Adopt(const QList<std::pair<QString, QString>>& posts);
    // The community's posts on it, as ids.
    QStringList PostsOf(const QString& club) const;

private:
    static QString Key(const QString& club, const QString& id) { return club + u'_' + id; }
    QString path_;
    bool existed_ = false;
    QSet<QString> posts_;
};
