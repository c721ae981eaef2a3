#include "publish/publication_worker.h"

#include "publish/wall_match.h"

// What VK holds of posts whose answers were lost or whose postponed copies went: the worker
// reads the wall, wall_match.h decides which post is which.

namespace {

TSoughtPost SoughtOf(const TPublicationJob& job) {
    TSoughtPost sought;
    sought.text = job.message;
    for (int i = 0; i < job.attachments.size(); ++i) {
        if (job.attachments[i].AttachType == u"photo")
            sought.photos << PhotoIdOnVK(job.attachments[i], job.photoIds, i);
    }
    sought.link = job.link;
    sought.notBefore = job.notBefore;
    sought.own = job.own;
    return sought;
}

QSet<QString> SetOf(const QStringList& ids) {
    return QSet<QString>(ids.begin(), ids.end());
}

TVKStep Found(const QString& id) {
    TVKStep step;
    step.ok = true;
    step.value = id;
    return step;
}

TVKStep Stopped(TFailureKind kind, const QString& reason, const QStringList& ids) {
    TVKStep step;
    step.failure.failure = {kind, 0, reason,
                            QStringLiteral("записи %1").arg(ids.join(QStringLiteral(", ")))};
    return step;
}

}  // namespace

QStringList PublicationWorker::StillOnWall(const QStringList& ids) {
    QList<TVKWallPost> posts;
    TStepFailure failure;
    if (ids.isEmpty() || !client_.PostsById(job_.clubId, ids, posts, failure)) return {};
    QStringList still;
    for (const TVKWallPost& post : posts) {
        if (!post.postponed && ids.contains(post.id)) still << post.id;
    }
    return still;
}

// A post that went out with wall.post and no answer: on the wall since it went, with its
// text, photos and link, and not one of the program's other posts, nor a copy only a twin's
// times explain. Copies it cannot tell from a twin's leave it undecided; one that differs only
// in its link stops it, as sending it again could double it.
TVKStep PublicationWorker::FindOnWall(QList<TVKWallPost>* read, QStringList* undecided) {
    const TSoughtPost sought = SoughtOf(job_);
    QList<TVKWallPost> wall;
    TVKStep step;
    int pages = 0;
    if (!client_.WallSince(job_.clubId, sought.notBefore, wall, step.failure, &pages))
        return step;
    if (read != nullptr) *read = wall;
    TLookVerdict verdict =
        JudgeLostPost(wall, sought, job_.attempts, SetOf(job_.claimed), job_.twins);
    if (pages > 1) {
        QStringList taken = verdict.undecided;
        if (!verdict.found.isEmpty()) taken << verdict.found;
        const QStringList still = StillOnWall(taken);
        if (!still.contains(verdict.found)) verdict.found.clear();
        verdict.undecided.removeIf([&](const QString& id) { return !still.contains(id); });
    }
    if (!verdict.undecided.isEmpty()) {
        if (undecided != nullptr) *undecided = verdict.undecided;
        return Stopped(
            TFailureKind::Transient,
            verdict.undecided.size() > 1
                ? QStringLiteral("на стене несколько одинаковых записей — проверьте стену")
                : QStringLiteral("на стене есть такая же запись, но она может быть "
                                 "другой записью программы с тем же текстом — "
                                 "проверьте стену"),
            verdict.undecided);
    }
    if (!verdict.found.isEmpty()) return Found(verdict.found);
    if (!verdict.linkDiffers.isEmpty()) {
        return Stopped(TFailureKind::Permanent,
                       QStringLiteral("на стене есть такая же запись с другой ссылкой"),
                       verdict.linkDiffers);
    }
    return Found({});
}

// The same time and text among the postponed posts, else on the wall. Posts the program made
// for other entries are never taken for this one, and a copy the list of the program's posts
// names as this publication's is it, whatever VK made of it. Two candidates leave it waiting,
// as nobody can tell which one it is. When nothing is found but VK holds postponed posts the
// program did not make, or published such a post since this one went, an administrator may
// have changed this one in VK: sending it again could put it out twice, so it stops for the
// user.
void PublicationWorker::FindHandOff(TPublicationResult& result) {
    const TPublicationJob& job = job_;
    QList<TVKWallPost> posts;
    result.ok = client_.ListPostponed(job.clubId, posts, result.failure);
    QStringList found;
    QStringList strangers;
    for (const TVKWallPost& post : posts) {
        if (job.claimed.contains(post.id)) continue;
        if (job.own.contains(post.id) ||
            (post.date == job.publishDate && WallText(post.text) == WallText(job.message))) {
            found << post.id;
        } else {
            strangers << post.id;
        }
    }
    if (result.ok && found.size() > 1) {
        result.ok = false;
        result.candidates = found;
        result.failure.failure = {
            TFailureKind::Transient, 0,
            QStringLiteral("в отложенных несколько одинаковых записей — проверьте их"),
            QStringLiteral("записи %1").arg(found.join(QStringLiteral(", ")))};
    }
    result.postId = found.value(0);
    if (!result.ok || !result.postId.isEmpty()) return Finish(result);
    // VK may have published it meanwhile (the program was closed at its time).
    QList<TVKWallPost> wall;
    TVKStep step = FindOnWall(&wall, &result.candidates);
    if (step.ok && step.value.isEmpty()) {
        for (const TVKWallPost& post : wall) {
            if (!post.postponedId.isEmpty() && !job.claimed.contains(post.postponedId) &&
                !job.own.contains(post.postponedId))
                strangers << post.id;
        }
        if (!strangers.isEmpty()) {
            step = Stopped(TFailureKind::Permanent,
                           QStringLiteral("ответ ВКонтакте не дошёл, а в отложенных сообщества "
                                          "есть записи не от программы; одна из них может быть "
                                          "этой, изменённой во ВКонтакте, — проверьте их"),
                           strangers);
        }
    }
    result.ok = step.ok;
    result.failure = step.failure;
    result.postId = step.value;
    result.onWall = !step.value.isEmpty();
    Finish(result);
}

// VK answers a post sent under a guid it already holds with the earlier post's id. That post
// may still wait among the postponed posts (a take-back VK refused, a file edited by hand):
// then it is not on the wall, and is published from there only in the version the row shows.
TVKStep PublicationWorker::OnTheWall(const TVKStep& sent) {
    const QString id = sent.value;
    if (id != job_.vkPostId && !job_.own.contains(id)) return sent;
    QList<TVKWallPost> posts;
    TVKStep step;
    if (!client_.PostsById(job_.clubId, {id}, posts, step.failure)) {
        // VK took the post, but where it stands is not known: the wall is looked at before
        // anything is sent again.
        step.failure.failure.kind = TFailureKind::Transient;
        if (step.failure.failure.cause == TFailureCause::Refused)
            step.failure.failure.cause = TFailureCause::Transient;
        step.failure.outcomeUnknown = true;
        return step;
    }
    for (TVKWallPost post : posts) {
        if (post.id != id || !post.postponed) continue;
        TSoughtPost sought = SoughtOf(job_);
        sought.notBefore = 0;
        sought.times = {post.date};
        post.postponed = false;  // compared as the post it would become
        if (Compare(post, sought) == TPostMatch::Same)
            return client_.PublishPostponedNow(job_.clubId, id);
        return Stopped(TFailureKind::Permanent,
                       QStringLiteral("ВКонтакте хранит эту запись в отложенных в другом виде — "
                                      "проверьте отложенные записи сообщества"),
                       {id});
    }
    return sent;
}

// Neither among the postponed posts nor published from them, by VK's word or by content;
// deleted before its time, or missing after it.
PublicationWorker::TGone PublicationWorker::IsGoneFromVK(QString* wallId) {
    QList<TVKWallPost> still;
    QList<TVKWallPost> wall;
    TStepFailure failure;
    // The row may hold an edit VK never got: VK's own version is looked for too.
    TSoughtPost sought = SoughtOf(job_);
    sought.vkPrint = job_.vkPrint;
    sought.vkDate = job_.vkDate;
    const qint64 since = std::min(job_.publishDate, job_.now) - 24 * 3600;
    if (!client_.PostsById(job_.clubId, {job_.vkPostId}, still, failure) || !still.isEmpty() ||
        !client_.WallSince(job_.clubId, since, wall, failure))
        return TGone::No;
    TWatchedPost watched{job_.vkPostId, sought};
    const TWallFindings findings = MatchMissing({watched}, wall, SetOf(job_.claimed), job_.now);
    if (!findings.deleted.isEmpty()) return TGone::Deleted;
    if (!findings.notFound.isEmpty()) return TGone::MissingAfterItsTime;
    if (findings.publishedAs.contains(job_.vkPostId)) {
        if (wallId != nullptr) *wallId = findings.publishedAs.value(job_.vkPostId);
        return TGone::Published;
    }
    return TGone::No;
}

// One pass over a community: its postponed posts (a hundred a call), one wall.getById for the
// watched ones no longer among them, then the wall back to the earliest time any of the rest
// could have gone out, for those VK published under a new id.
void PublicationWorker::Reconcile(TPublicationResult& result) {
    QList<TVKWallPost> postponed;
    if (!client_.ListPostponed(job_.clubId, postponed, result.failure)) return Finish(result);
    QHash<QString, TVKWallPost> byId;
    for (const TVKWallPost& post : postponed) byId.insert(post.id, post);
    QList<TWatchedPost> missing;
    QStringList missingIds;
    for (const TWatchedPost& watched : job_.watched) {
        if (byId.contains(watched.id)) {
            result.stillPostponed << byId.value(watched.id);
        } else {
            missing << watched;
            missingIds << watched.id;
        }
    }
    if (!missing.isEmpty()) {
        QList<TVKWallPost> found;
        if (!client_.PostsById(job_.clubId, missingIds, found, result.failure))
            return Finish(result);
        for (const TVKWallPost& post : found) {
            if (post.postponed) {
                result.stillPostponed << post;
            } else {
                result.findings.publishedAs.insert(post.id, post.id);
                result.findings.publishedAt.insert(post.id, post.date);
                result.findings.copies.insert(post.id, post);
            }
            missingIds.removeAll(post.id);
        }
        missing.removeIf([&](const TWatchedPost& w) { return !missingIds.contains(w.id); });
    }
    if (!missing.isEmpty()) {
        QList<TVKWallPost> wall;
        int pages = 0;
        if (!client_.WallSince(job_.clubId, LookBackFor(missing, job_.now), wall, result.failure,
                               &pages))
            return Finish(result);
        TWallFindings findings =
            MatchMissing(missing, wall, SetOf(job_.claimed), job_.now, job_.twins);
        if (pages > 1) {
            const QStringList still = StillOnWall(findings.publishedAs.values());
            for (auto it = findings.publishedAs.begin(); it != findings.publishedAs.end();) {
                if (still.contains(it.value())) {
                    ++it;
                    continue;
                }
                findings.unsure << it.key();
                findings.publishedAt.remove(it.key());
                findings.copies.remove(it.key());
                it = findings.publishedAs.erase(it);
            }
        }
        result.findings.publishedAs.insert(findings.publishedAs);
        result.findings.publishedAt.insert(findings.publishedAt);
        result.findings.copies.insert(findings.copies);
        result.findings.deleted = findings.deleted;
        result.findings.notFound = findings.notFound;
        result.findings.unsure = findings.unsure;
    }
    result.ok = true;
    Finish(result);
}
