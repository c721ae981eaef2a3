#include "publish/publication_engine.h"

#include "common/clock.h"
#include "publish/publication_worker.h"

#include <QThread>

namespace {

// A community id as the queue keeps it: a positive decimal number.
bool IsCommunityId(const QString& club) {
    bool ok = false;
    const qint64 id = club.toLongLong(&ok);
    return ok && id > 0 && QString::number(id) == club;
}

bool HasPhotosToUpload(const TMyVKItems& item) {
    for (int i = 0; i < item.UserAttach.size(); ++i) {
        if (item.UserAttach[i].AttachType == u"photo" && !item.PhotoIds.contains(i)) return true;
    }
    return false;
}

}  // namespace

PublicationEngine::PublicationEngine(TMyPostHistory& queue, const TOptions& options, SaveQueue save,
                                     QObject* parent)
    : QObject(parent), queue_(queue), options_(options), save_(std::move(save)) {
    qRegisterMetaType<TPublicationJob>();
    qRegisterMetaType<TPublicationResult>();
}

PublicationEngine::~PublicationEngine() {
    if (thread_ == nullptr) return;
    // A request still running is given up; the post stays "publishing" on disk and is
    // looked for on the wall at the next start.
    worker_->Cancel();
    thread_->quit();
    thread_->wait();
}

void PublicationEngine::SetToken(const QString& token) {
    if (token != token_) {
        authPaused_ = false;
        signInAsked_ = false;
    }
    token_ = token;
}

void PublicationEngine::SignedIn(const QString& token) {
    authPaused_ = false;
    signInAsked_ = false;
    token_ = token;
}

TMyVKItems* PublicationEngine::Current() {
    TMyVKItems* item = queue_.Find(busyKey_);
    return item != nullptr && item->Guid == busyGuid_ ? item : nullptr;
}

bool PublicationEngine::MayStart(const TMyVKItems& item, const QDateTime& now) const {
    return !IsHeld(item.IDx) && backoff_.MayTry(item.IDx, now);
}

void PublicationEngine::Tick() {
    if (IsBusy() || authPaused_ || token_.isEmpty()) return;
    const QDateTime now = skedlo::Now();
    if (holdAllUntil_.isValid() && now < holdAllUntil_) return;
    // "Publish now" first, in the order asked.
    while (!forced_.isEmpty()) {
        const TMyVKItems* item = queue_.Find(forced_.first());
        if (item == nullptr || item->State != TPostState::Pending) {
            forced_.removeFirst();
            continue;
        }
        if (IsHeld(item->IDx)) break;
        const QString key = forced_.takeFirst();
        Start(key);
        return;
    }
    // A post whose wall.post may have gone through is looked for before anything is sent;
    // otherwise the earliest due post goes.
    int best = -1;
    for (int i = 0; i < queue_.Count(); ++i) {
        const TMyVKItems& item = queue_.Item(i);
        if (item.State != TPostState::Publishing || !MayStart(item, now)) continue;
        if (best < 0 || PlannedTime(item) < PlannedTime(queue_.Item(best))) best = i;
    }
    const int due = queue_.GetNextPost([&](const TMyVKItems& item) { return MayStart(item, now); });
    if (best < 0 || (due >= 0 && PlannedTime(queue_.Item(due)) < PlannedTime(queue_.Item(best))))
        best = due;
    if (best >= 0) Start(queue_.Item(best).IDx);
}

void PublicationEngine::Start(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return;
    if (!IsCommunityId(item->ClubID)) {
        TStepFailure failure = PermanentFailure(item->ClubID.trimmed().isEmpty()
                                                    ? QStringLiteral("Не указано сообщество")
                                                    : QStringLiteral("Сообщество указано неверно"));
        ApplyFailure(*item, failure, false);
        return;
    }
    busyKey_ = key;
    busyGuid_ = item->Guid;
    emit busyChanged(true);
    emit postChanged(key);
    TPublicationJob job;
    if (item->State == TPostState::Publishing) {
        job.kind = TPublicationJob::Lookup;
        job.notBefore = item->AttemptTime > 0 ? item->AttemptTime - 60 : 0;
    } else if (HasPhotosToUpload(*item)) {
        job.kind = TPublicationJob::Photos;
    } else {
        BeginWallPost(*item);
        return;
    }
    job.key = key;
    job.guid = item->Guid;
    job.clubId = item->ClubID;
    job.message = item->UserMSG;
    job.attachments = item->UserAttach;
    job.photoIds = item->PhotoIds;
    Dispatch(job);
}

void PublicationEngine::Dispatch(TPublicationJob job) {
    if (thread_ == nullptr) {
        thread_ = new QThread(this);
        thread_->setObjectName(QStringLiteral("publication"));
        worker_ = new PublicationWorker(log_);  // lives on the thread, deleted when it ends
        worker_->moveToThread(thread_);
        connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
        connect(worker_, &PublicationWorker::photoUploaded, this,
                &PublicationEngine::OnPhotoUploaded);
        connect(worker_, &PublicationWorker::finished, this, &PublicationEngine::OnFinished);
        thread_->start();
    }
    job.id = ++lastJob_;
    currentJob_ = job.id;
    currentKind_ = job.kind;
    job.token = token_;
    job.fromGroup = options_.OPT_SendByGroup;
    job.photoPauseMs = photoPauseMs;
    job.apiTimeouts = apiTimeouts;
    job.uploadTimeouts = uploadTimeouts;
    PublicationWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, job] { worker->Run(job); }, Qt::QueuedConnection);
}

void PublicationEngine::BeginWallPost(TMyVKItems& item) {
    // From here VK may have the post: so says the file before the request goes out, so a
    // crash or a lost answer leads to a look at the wall, never to a second post.
    const TPostState before = item.State;
    item.State = TPostState::Publishing;
    item.Send = false;
    item.AttemptTime = skedlo::Now().toSecsSinceEpoch();
    const QString error = save_ ? save_() : QString();
    if (!error.isEmpty()) {
        item.State = before == TPostState::Publishing ? before : TPostState::Pending;
        emit saveFailed(error);
        TStepFailure failure;
        failure.failure = {TFailureKind::Transient, 0,
                           QStringLiteral("Очередь не сохраняется — публикация отложена"), error};
        ApplyFailure(item, failure, before == TPostState::Publishing);
        return;
    }
    TPublicationJob job;
    job.kind = TPublicationJob::WallPost;
    job.key = item.IDx;
    job.guid = item.Guid;
    job.clubId = item.ClubID;
    job.message = item.UserMSG;
    job.attachments = item.UserAttach;
    job.photoIds = item.PhotoIds;
    job.link = item.UserLink;
    job.sign = item.UserSign;
    Dispatch(job);
}

void PublicationEngine::OnPhotoUploaded(quint64 jobId, const QString&, int position,
                                        const QString& photoId) {
    if (jobId != currentJob_) return;
    TMyVKItems* item = Current();
    if (item == nullptr) return;
    // The photo belongs to the post: a retry, even after a restart, uses it again.
    item->PhotoIds.insert(position, photoId);
    Save();
}

void PublicationEngine::OnFinished(const TPublicationResult& result) {
    if (result.jobId != currentJob_) return;
    TMyVKItems* item = Current();
    if (item == nullptr) {  // gone meanwhile: nothing to apply the result to
        EndJob();
        return;
    }
    switch (result.kind) {
        case TPublicationJob::Photos:
            if (result.ok) {
                BeginWallPost(*item);
            } else {
                ApplyFailure(*item, result.failure, false);
            }
            return;
        case TPublicationJob::WallPost:
            if (result.ok) {
                MarkPublished(*item, result.postId);
            } else {
                ApplyFailure(*item, result.failure, result.failure.outcomeUnknown);
            }
            return;
        case TPublicationJob::Lookup:
            if (!result.ok) {
                ApplyFailure(*item, result.failure, true);  // still unknown
            } else if (!result.postId.isEmpty()) {
                MarkPublished(*item, result.postId);
            } else if (HasPhotosToUpload(*item)) {
                item->State = TPostState::Pending;
                EndJob();
                Start(item->IDx);
            } else {
                BeginWallPost(*item);  // not on the wall: sent again, with the same guid
            }
            return;
    }
}

void PublicationEngine::MarkPublished(TMyVKItems& item, const QString& postId) {
    const QString key = item.IDx;
    item.State = TPostState::Published;
    item.Send = true;
    item.VKPostId = postId;
    item.Failure = {};
    backoff_.Reset(key);
    if (options_.OPT_DelOnSend) queue_.DelHistoryItem(queue_.GetID(key));
    Save();
    EndJob();
}

void PublicationEngine::ApplyFailure(TMyVKItems& item, const TStepFailure& failure,
                                     bool mayBeOnWall) {
    const QString key = item.IDx;
    const QDateTime now = skedlo::Now();
    item.Failure = failure.failure;
    item.Send = false;
    if (failure.signInAgain) {
        item.State = mayBeOnWall ? TPostState::Publishing : TPostState::Pending;
        authPaused_ = true;
        if (!signInAsked_) {
            signInAsked_ = true;
            emit signInRequired();
        }
    } else if (failure.failure.kind == TFailureKind::Permanent && !mayBeOnWall) {
        item.State = TPostState::Failed;
        backoff_.Reset(key);
        emit postFailed(key, failure.failure.reason);
    } else {
        // Until VK has answered whether it has the post, it stays "publishing".
        item.State = mayBeOnWall ? TPostState::Publishing : TPostState::Pending;
        backoff_.Failed(key, now);
        if (failure.holdAll) holdAllUntil_ = now.addSecs(backoff_.PauseSeconds(key));
    }
    Save();
    if (IsBusyWith(key)) {
        EndJob();
    } else {
        emit postChanged(key);
    }
}

void PublicationEngine::EndJob() {
    const QString key = busyKey_;
    busyKey_.clear();
    busyGuid_.clear();
    currentJob_ = 0;
    emit postChanged(key);
    emit busyChanged(false);
}

void PublicationEngine::Save() {
    if (!save_) return;
    const QString error = save_();
    if (!error.isEmpty()) emit saveFailed(error);
}

bool PublicationEngine::PublishNow(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (item->State != TPostState::Pending && item->State != TPostState::Failed) return false;
    item->State = TPostState::Pending;
    item->Failure = {};
    GoNext(key);
    return true;
}

void PublicationEngine::GoNext(const QString& key) {
    backoff_.Reset(key);
    forced_.removeAll(key);
    forced_.append(key);
    Save();
    emit postChanged(key);
    Tick();
}

bool PublicationEngine::PublishAgain(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key) || item->State != TPostState::Published) return false;
    item->State = TPostState::Pending;
    item->Send = false;
    item->VKPostId.clear();
    item->Guid = NewPostGuid();  // a new publication, which VK must not take for the old one
    item->Failure = {};
    item->AttemptTime = 0;
    GoNext(key);
    return true;
}

void PublicationEngine::Forget(const QString& key) {
    backoff_.Reset(key);
    forced_.removeAll(key);
}

void PublicationEngine::Hold(const QString& key) {
    ++holds_[key];
}

void PublicationEngine::Release(const QString& key) {
    if (--holds_[key] <= 0) holds_.remove(key);
}
