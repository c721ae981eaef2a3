#include "publish/publication_worker.h"

#include "publish/vk_copy.h"
#include "vkapi/publication_steps.h"

#include <QTimer>

PublicationWorker::PublicationWorker(TWorkLog* log, QObject* parent)
    : QObject(parent), client_(log) {}

void PublicationWorker::PrepareClient() {
    client_.AccessToken = job_.token;
    client_.apiTimeouts = job_.apiTimeouts;
    client_.uploadTimeouts = job_.uploadTimeouts;
    client_.apiTimeouts.cancel = &cancel_;
    client_.uploadTimeouts.cancel = &cancel_;
}

void PublicationWorker::Run(const TPublicationJob& job) {
    job_ = job;
    PrepareClient();
    TPublicationResult result;
    result.jobId = job.id;
    result.kind = job.kind;
    switch (job.kind) {
        case TPublicationJob::Photos:
            if (pause_ == nullptr) {
                pause_ = new QTimer(this);
                pause_->setSingleShot(true);
                connect(pause_, &QTimer::timeout, this, &PublicationWorker::NextPhoto);
            }
            // A photo VK would refuse fails the post before any of its photos goes up.
            if (const std::optional<TStepFailure> refused =
                    RefusedPhoto(job.attachments, job.photoIds)) {
                result.failure = *refused;
                return Finish(result);
            }
            NextPhoto();
            return;
        case TPublicationJob::WallPost:
        case TPublicationJob::HandOff: {
            TWallPostRequest post = RequestOf(job);
            if (job.kind == TPublicationJob::HandOff) post.publishDate = job.publishDate;
            const TVKStep sent = client_.PostToWall(post);
            TakeStep(job.kind == TPublicationJob::WallPost && sent.ok ? OnTheWall(sent) : sent,
                     result);
            return;
        }
        case TPublicationJob::EditPostponed: {
            TWallPostRequest post = RequestOf(job);
            post.publishDate = job.publishDate;
            TakeStep(client_.EditOnWall(post, job.vkPostId), result);
            return;
        }
        case TPublicationJob::DeletePostponed: {
            const TVKStep step = client_.DeleteFromWall(job.clubId, job.vkPostId);
            // A refusal after an answer was lost: the first call may have deleted it. A post
            // VK no longer has, neither postponed nor on the wall, is gone.
            if (!step.ok && step.failure.failure.kind == TFailureKind::Permanent &&
                !step.failure.signInAgain) {
                QString wallId;
                const TGone gone = IsGoneFromVK(&wallId);
                if (gone == TGone::Published && job.userDelete) {
                    // VK published it before the user's delete came: its wall copy is what goes
                    // next. (A take-back that meets a publication stops as before: refused.)
                    result.ok = true;
                    result.postId = wallId;
                    result.findings.publishedAs.insert(job.vkPostId, wallId);
                    return Finish(result);
                }
                if (gone == TGone::Deleted || gone == TGone::MissingAfterItsTime) {
                    result.ok = true;
                    // Its time had passed: VK may have published it in a form nobody can
                    // recognise (edited in VK), so it is not simply taken back.
                    if (gone == TGone::MissingAfterItsTime)
                        result.findings.notFound << job.vkPostId;
                    return Finish(result);
                }
            }
            TakeStep(step, result);
            return;
        }
        case TPublicationJob::PublishPostponed: {
            // VK publishes the version it holds: one an administrator changed since the last
            // look comes back with the result, so the row shows what went out.
            QList<TVKWallPost> copy;
            if (!client_.PostsById(job.clubId, {job.vkPostId}, copy, result.failure))
                return Finish(result);
            for (const TVKWallPost& post : copy) {
                if (post.id == job.vkPostId && post.postponed &&
                    CopyFingerprint(post.text, post.photos, post.date) != job.vkPrint)
                    result.stillPostponed = {post};
            }
            TakeStep(client_.PublishPostponedNow(job.clubId, job.vkPostId), result);
            return;
        }
        case TPublicationJob::HandOffLookup:
            FindHandOff(result);
            return;
        case TPublicationJob::Reconcile:
            Reconcile(result);
            return;
        case TPublicationJob::Lookup: {
            const TVKStep step = FindOnWall(nullptr, &result.candidates);
            TakeStep(step, result);
            return;
        }
    }
}

TWallPostRequest PublicationWorker::RequestOf(const TPublicationJob& job) {
    const QStringList attachments = AttachmentIds(job.attachments, job.photoIds);
    return {job.clubId, job.message, attachments, job.link, job.sign, job.fromGroup, job.guid, 0};
}

void PublicationWorker::TakeStep(const TVKStep& step, TPublicationResult& result) {
    result.ok = step.ok;
    result.postId = step.value;
    result.failure = step.failure;
    Finish(result);
}

void PublicationWorker::NextPhoto() {
    const TPhotoTurn turn = UploadNextPhotos(client_, job_.clubId, job_.attachments, job_.photoIds);
    if (!turn.uploaded.isEmpty()) emit photosUploaded(job_.id, job_.key, turn.uploaded);
    if (!turn.done && turn.ok) {
        // The next batch from this thread's event loop, so that a stop between batches is seen.
        pause_->start(0);
        return;
    }
    TPublicationResult result;
    result.jobId = job_.id;
    result.kind = TPublicationJob::Photos;
    result.ok = turn.ok;
    result.failure = turn.failure;
    Finish(result);
}

void PublicationWorker::Finish(TPublicationResult result) {
    emit finished(result);
}
