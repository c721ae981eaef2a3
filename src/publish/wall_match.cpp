#include "publish/wall_match.h"

#include "publish/vk_copy.h"

#include <QUrl>

#include <algorithm>

QString NormalizedLink(const QString& link) {
    QString text = link.trimmed();
    if (text.isEmpty()) return {};
    if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("http://"));
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) return text;
    // QUrl keeps scheme and host in lower case; every escape is decoded, so "%7E" and "~"
    // are one link, as VK may give either back.
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    QString out = QUrl::fromPercentEncoding(url.toEncoded(QUrl::StripTrailingSlash));
    while (out.endsWith(u'/')) out.chop(1);
    return out;
}

namespace {

bool SamePhotos(const QStringList& a, const QStringList& b) {
    return QSet<QString>(a.begin(), a.end()) == QSet<QString>(b.begin(), b.end()) &&
           a.size() == b.size();
}

bool NearOneOf(qint64 date, const QList<qint64>& times) {
    if (times.isEmpty()) return true;
    return std::any_of(times.begin(), times.end(), [date](qint64 t) {
        return t != 0 && std::abs(date - t) <= kMatchWindowSeconds;
    });
}

bool SameLink(const TVKWallPost& post, const TSoughtPost& sought) {
    const QString theirs = NormalizedLink(post.link);
    if (theirs == NormalizedLink(sought.link)) return true;
    // VK makes a link preview of an address in the text by itself: without a link of its
    // own, a post whose only link comes from its text is the same post.
    const QString text = QUrl::fromPercentEncoding(sought.text.toUtf8()).toLower();
    return sought.link.trimmed().isEmpty() && !theirs.isEmpty() &&
           text.contains(theirs.section(u'/', 2).toLower());
}

}  // namespace

TPostMatch Compare(const TVKWallPost& post, const TSoughtPost& sought) {
    if (post.postponed || post.id.isEmpty() || post.date < sought.notBefore) return TPostMatch::No;
    if (!NearOneOf(post.date, sought.times)) return TPostMatch::No;
    const bool asRow =
        WallText(post.text) == WallText(sought.text) && SamePhotos(post.photos, sought.photos);
    const bool asVK = !sought.vkPrint.isEmpty() &&
                      CopyFingerprint(post.text, post.photos, sought.vkDate) == sought.vkPrint;
    if (!asRow && !asVK) return TPostMatch::No;
    return SameLink(post, sought) ? TPostMatch::Same : TPostMatch::OnlyLinkDiffers;
}

bool IsClaimed(const TVKWallPost& post, const QSet<QString>& claimed) {
    return claimed.contains(post.id) ||
           (!post.postponedId.isEmpty() && claimed.contains(post.postponedId));
}

TWallMatches FindMatches(const QList<TVKWallPost>& posts, const TSoughtPost& sought,
                         const QSet<QString>& claimed) {
    TWallMatches matches;
    for (const TVKWallPost& post : posts) {
        if (!post.postponed && sought.own.contains(post.id)) {
            matches.same = {post.id};
            return matches;
        }
    }
    QSet<QString> seen;  // a post met on two pages counts once
    for (const TVKWallPost& post : posts) {
        if (IsClaimed(post, claimed) || seen.contains(post.id)) continue;
        seen.insert(post.id);
        switch (Compare(post, sought)) {
            case TPostMatch::Same:
                matches.same << post.id;
                break;
            case TPostMatch::OnlyLinkDiffers:
                matches.linkDiffers << post.id;
                break;
            case TPostMatch::No:
                break;
        }
    }
    return matches;
}

namespace {

// The time VK publishes the post at: the one it last showed, else the planned one.
qint64 VKTimeOf(const TWatchedPost& post) {
    if (post.sought.vkDate != 0) return post.sought.vkDate;
    return post.sought.times.isEmpty() ? 0 : post.sought.times.first();
}

// A post whose time has not come was published early (in VK's own interface) or deleted;
// its copy may carry any date since the look began.
TSoughtPost SoughtOf(const TWatchedPost& post, qint64 now) {
    TSoughtPost sought = post.sought;
    if (VKTimeOf(post) > now) sought.times.clear();
    return sought;
}

}  // namespace

qint64 LookBackFor(const QList<TWatchedPost>& posts, qint64 now) {
    qint64 earliest = now;
    for (const TWatchedPost& post : posts) {
        if (VKTimeOf(post) > now) {
            earliest = std::min(earliest, now - 24 * 3600);
            continue;
        }
        for (const qint64 t : post.sought.times) {
            if (t != 0) earliest = std::min(earliest, t - 3600);
        }
    }
    return earliest;
}

TWallFindings MatchMissing(const QList<TWatchedPost>& missing, const QList<TVKWallPost>& wall,
                           QSet<QString> claimed, qint64 now, const QList<TSoughtPost>& sentTwins) {
    TWallFindings findings;
    for (const TWatchedPost& post : missing) claimed.remove(post.id);
    // VK names the postponed post a published one came from: that settles it.
    QHash<QString, QString> byPostponedId;
    QHash<QString, TVKWallPost> byId;  // the published posts by their id on the wall
    for (const TVKWallPost& post : wall) {
        if (post.postponed) continue;
        byId.insert(post.id, post);
        if (!post.postponedId.isEmpty()) byPostponedId.insert(post.postponedId, post.id);
    }
    // So does the list of the program's posts.
    for (const TVKWallPost& post : wall) {
        if (post.postponed) continue;
        for (const TWatchedPost& watched : missing) {
            if (watched.sought.own.contains(post.id)) byPostponedId.insert(watched.id, post.id);
        }
    }
    QList<TWatchedPost> rest;
    for (const TWatchedPost& post : missing) {
        const QString onWall = byPostponedId.value(post.id);
        if (onWall.isEmpty()) {
            rest << post;
            continue;
        }
        findings.publishedAs.insert(post.id, onWall);
        findings.publishedAt.insert(post.id, byId.value(onWall).date);
        findings.copies.insert(post.id, byId.value(onWall));
        claimed.insert(onWall);
    }
    // Otherwise by content; a wall post two of them could be stays nobody's.
    QHash<QString, TWallMatches> matches;
    QHash<QString, int> wanted;
    for (const TWatchedPost& post : rest) {
        const TWallMatches found = FindMatches(wall, SoughtOf(post, now), claimed);
        matches.insert(post.id, found);
        for (const QString& id : found.same + found.linkDiffers) ++wanted[id];
    }
    auto sentTwinMayOwn = [&](const QString& id) {
        const auto post = byId.constFind(id);
        return post != byId.constEnd() &&
               std::any_of(sentTwins.begin(), sentTwins.end(), [&post](const TSoughtPost& twin) {
                   return Compare(*post, twin) != TPostMatch::No;
               });
    };
    for (const TWatchedPost& post : rest) {
        const TWallMatches& found = matches.value(post.id);
        if (found.same.size() == 1 && found.linkDiffers.isEmpty() &&
            wanted.value(found.same.first()) == 1 && !sentTwinMayOwn(found.same.first())) {
            findings.publishedAs.insert(post.id, found.same.first());
            findings.publishedAt.insert(post.id, byId.value(found.same.first()).date);
            findings.copies.insert(post.id, byId.value(found.same.first()));
        } else if (!found.same.isEmpty() || !found.linkDiffers.isEmpty()) {
            findings.unsure << post.id;
        } else if (VKTimeOf(post) > now) {
            findings.deleted << post.id;
        } else {
            findings.notFound << post.id;
        }
    }
    return findings;
}

TLookVerdict JudgeLostPost(const QList<TVKWallPost>& posts, const TSoughtPost& sought,
                           const QList<qint64>& attempts, const QSet<QString>& claimed,
                           const QList<TSoughtPost>& twins) {
    TLookVerdict verdict;
    const TWallMatches matches = FindMatches(posts, sought, claimed);
    if (matches.same.size() == 1 && sought.own.contains(matches.same.first())) {
        verdict.found = matches.same.first();  // the list of the program's posts names it
        return verdict;
    }
    QHash<QString, const TVKWallPost*> byId;
    for (const TVKWallPost& post : posts) byId.insert(post.id, &post);
    QList<qint64> tried;
    for (const qint64 t : attempts) {
        if (t != 0) tried << t;
    }
    // Whether a twin's times explain the copy; `shared`: this post's attempts do too.
    auto twinsOwn = [&](const QString& id, bool* shared) {
        const TVKWallPost& post = *byId.value(id);
        const bool twin = std::any_of(twins.begin(), twins.end(), [&](const TSoughtPost& t) {
            return Compare(post, t) != TPostMatch::No;
        });
        // Without a time of its own attempts nothing tells it from the twin.
        *shared = twin && (tried.isEmpty() || NearOneOf(post.date, tried));
        return twin && !*shared;
    };
    bool shared = false;
    QStringList mine;
    for (const QString& id : matches.same) {
        bool either = false;
        if (twinsOwn(id, &either)) continue;
        shared = shared || either;
        mine << id;
    }
    for (const QString& id : matches.linkDiffers) {
        bool either = false;
        if (!twinsOwn(id, &either)) verdict.linkDiffers << id;
    }
    if (mine.size() == 1 && !shared) {
        verdict.found = mine.first();
    } else {
        verdict.undecided = mine;
    }
    return verdict;
}
