#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

// The VK posts this program made (handed to VK's postponed posts or published on a wall), by
// community and id. It outlives the queue's entries: a post removed from the queue (deleted,
// or published with published posts removed) stays on it, so a look at a wall never takes
// it for another post, and no call edits, deletes or publishes a VK post that is not on it.
// Kept in a file of the data folder, a line "<community>_<id>" for each post, followed by
// "<community>_<id> <guid>" naming the publication it belongs to when that is known (a reader
// that knows only the first form still keeps every post); without a file it lives in memory
// only.
class TVKPostLedger {
public:
    TVKPostLedger() = default;
    // Reads the file; `existed` says whether there was one (else the caller adopts the posts
    // its queue says VK has, as a first start of this version must).
    explicit TVKPostLedger(const QString& path);

    bool Existed() const { return existed_; }
    bool Contains(const QString& club, const QString& id) const;
    // Adds the post, made for the publication `guid`, and appends it to the file; a failed
    // write keeps it in memory, to be written with the next post or WriteUnwritten, and says
    // why.
    QString Add(const QString& club, const QString& id, const QString& guid = {});
    // Whether posts are listed that a failed write kept from the file.
    bool HasUnwritten() const { return !unwritten_.isEmpty(); }
    // Appends them to the file now; why it failed again, or empty.
    QString WriteUnwritten();
    struct TMadePost {
        QString club;
        QString id;
        QString guid;
    };
    // A first start with the list: these posts, written at once with the file, so a start cut
    // short never leaves a list without them.
    QString Adopt(const QList<TMadePost>& posts);
    // The community's posts on it, as ids, but those of the publications `except`: a look for
    // a publication must still find its own post when the queue's file lost the news of it
    // (a save that failed after the ledger took it).
    QStringList PostsOf(const QString& club, const QSet<QString>& except = {}) const;
    // The community's posts made for the publication `guid`.
    QStringList PostsFor(const QString& club, const QString& guid) const;

private:
    static QString Key(const QString& club, const QString& id) { return club + u'_' + id; }
    static QByteArray Lines(const QString& club, const QString& id, const QString& guid);
    QString path_;
    bool existed_ = false;
    QHash<QString, QString> posts_;  // "<community>_<id>" -> its publication's guid, if known
    QByteArray unwritten_;           // lines a failed write kept from the file
};
