#pragma once

#include "vkapi/vk_client.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which post on a wall is the one the program looks for. Pure: the worker fetches the posts,
// these functions decide. A wrong match costs the user a post (taken for published, never
// sent) or a duplicate (not found, sent again), so anything unsure is left undecided.

// A link as VK may give it back: scheme and host in lower case, percent-escapes decoded, no
// trailing slash, no scheme read as http. Two links are the same when their forms are.
QString NormalizedLink(const QString& link);

// How far a published copy's date may be from the time it was planned for.
inline constexpr qint64 kMatchWindowSeconds = 5 * 60;

// What the program knows of a post it looks for.
struct TSoughtPost {
    QString text;
    QStringList photos;  // "photo<owner>_<id>", in any order
    QString link;
    // VK dates the copy within kMatchWindowSeconds of one of these; none: any date from
    // notBefore on.
    QList<qint64> times;
    qint64 notBefore = 0;
    // VK's version as it last confirmed it (text, photos and its date), when the row's differs.
    QString vkPrint;
    qint64 vkDate = 0;
    // Its own posts by the list of the posts the program made (one the queue's file never
    // heard of, as when the save after it failed): on the wall, one of them is its copy.
    QStringList own;
};

enum class TPostMatch { No, Same, OnlyLinkDiffers };
TPostMatch Compare(const TVKWallPost& post, const TSoughtPost& sought);

// A post of the program's own: its id, or the postponed post VK published it from, is claimed.
bool IsClaimed(const TVKWallPost& post, const QSet<QString>& claimed);

// The published posts that may be the sought one, none of them claimed; its own post, when
// one is on the wall, alone.
struct TWallMatches {
    QStringList same;
    QStringList linkDiffers;  // the same but for the link
};
TWallMatches FindMatches(const QList<TVKWallPost>& posts, const TSoughtPost& sought,
                         const QSet<QString>& claimed);

// A postponed post the queue holds, as a look at its community needs it.
struct TWatchedPost {
    QString id;         // its id among VK's postponed posts
    TSoughtPost sought;  // times: its planned time and the time VK last showed for it
};

// What a look at a community found of the watched posts that are no longer postponed.
struct TWallFindings {
    QHash<QString, QString> publishedAs;  // postponed id -> id on the wall
    QHash<QString, qint64> publishedAt;   // postponed id -> VK's date of the post on the wall
    QHash<QString, TVKWallPost> copies;   // postponed id -> the post on the wall, as VK shows it
    QStringList deleted;   // gone before its time came, with no copy on the wall
    QStringList notFound;  // its time passed, and no copy on the wall
    QStringList unsure;    // two candidates, or one differing in its link: decided later
};

// `missing`: the watched posts neither postponed nor on the wall under their own id. `wall`:
// every published post back to the earliest time any of them may have gone out. `claimed`:
// the program's other posts in the community. `now`: a post whose time has not come cannot
// have been published by VK at its time. `sentTwins`: the program's posts there whose own
// wall.post answers were lost, by the times they went: a copy one of them explains as well is
// left unsure, never taken.
TWallFindings MatchMissing(const QList<TWatchedPost>& missing, const QList<TVKWallPost>& wall,
                           QSet<QString> claimed, qint64 now,
                           const QList<TSoughtPost>& sentTwins = {});

// The earliest date a published copy of these posts may carry: an hour before the earliest
// time, or a day back for a post whose time has not come.
qint64 LookBackFor(const QList<TWatchedPost>& posts, qint64 now);

// VK refuses a second post under a guid it holds for an hour from the first wall.post that
// carried it, by its own clock; a retry does not renew that hour. A lost wall.post is sent
// again by itself only this long after its first attempt, a margin kept for the clocks.
inline constexpr qint64 kGuidTrustSeconds = 50 * 60;
// `firstAttempt`: VK's time of the first wall.post under the guid; 0 when not known.
inline bool GuidRefusesDuplicate(qint64 firstAttempt, qint64 vkNow) {
    return firstAttempt > 0 && vkNow - firstAttempt < kGuidTrustSeconds;
}

// What a look for a post whose wall.post answer was lost makes of the wall, the program's
// other posts there with the same content considered (`twins`: a twin VK holds among its
// postponed posts, which VK publishes at its time maybe without naming the postponed post; a
// twin whose own answer was lost; their `times`: when VK would date their copies). A copy
// only a twin's times explain is the twin's; one near this post's own attempts (`attempts`)
// that a twin's times explain as well is either's.
struct TLookVerdict {
    QString found;            // its copy
    QStringList undecided;    // copies that may be its, when nothing tells which one is
    QStringList linkDiffers;  // the same but for the link, and not a twin's
};
TLookVerdict JudgeLostPost(const QList<TVKWallPost>& posts, const TSoughtPost& sought,
                           const QList<qint64>& attempts, const QSet<QString>& claimed,
                           const QList<TSoughtPost>& twins);
