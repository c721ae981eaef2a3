#include "publish/publication_worker.h"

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
    result.key = job.key;
    result.kind = job.kind;
    switch (job.kind) {
        case TPublicationJob::Photos:
            if (pause_ == nullptr) {
                pause_ = new QTimer(this);
                pause_->setSingleShot(true);
                connect(pause_, &QTimer::timeout, this, &PublicationWorker::NextPhoto);
            }
            nextPosition_ = 0;
            NextPhoto();
            return;
        case TPublicationJob::WallPost: {
            QStringList attachments;
            for (int i = 0; i < job.attachments.size(); ++i) {
                const TVKAttaches& a = job.attachments[i];
                if (a.AttachType == u"photo") {
                    attachments << job.photoIds.value(i);
                } else if (a.AttachType == u"audio" && !a.VKId.isEmpty()) {
                    attachments << a.VKId;
                }
            }
            const TVKStep step = client_.PostToWall({job.clubId, job.message, attachments, job.link,
                                                     job.sign, job.fromGroup, job.guid});
            result.ok = step.ok;
            result.postId = step.value;
            result.failure = step.failure;
            Finish(result);
            return;
        }
        case TPublicationJob::Lookup: {
            const TVKStep step =
                client_.FindOnWall(job.clubId, job.message, job.photoIds.values(), job.notBefore);
            result.ok = step.ok;
            result.postId = step.value;
            result.failure = step.failure;
            Finish(result);
            return;
        }
    }
}

void PublicationWorker::NextPhoto() {
    while (nextPosition_ < job_.attachments.size()) {
        const int position = nextPosition_++;
        const TVKAttaches& attach = job_.attachments[position];
        if (attach.AttachType != u"photo" || job_.photoIds.contains(position)) continue;
        const TVKStep step = client_.UploadPhoto(job_.clubId, attach.FileName);
        if (!step.ok) {
            TPublicationResult result;
            result.jobId = job_.id;
            result.key = job_.key;
            result.kind = TPublicationJob::Photos;
            result.failure = step.failure;
            Finish(result);
            return;
        }
        job_.photoIds.insert(position, step.value);
        emit photoUploaded(job_.id, job_.key, position, step.value);
        // VK limits how fast photos may come: the next one after a pause.
        pause_->start(job_.photoPauseMs);
        return;
    }
    TPublicationResult result;
    result.jobId = job_.id;
    result.key = job_.key;
    result.kind = TPublicationJob::Photos;
    result.ok = true;
    Finish(result);
}

void PublicationWorker::Finish(TPublicationResult result) {
    emit finished(result);
}
