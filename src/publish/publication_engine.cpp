#include "publish/publication_engine.h"

#include "common/clock.h"
#include "publish/publication_worker.h"

#include <QCryptographicHash>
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
        if (NeedsUpload(item.UserAttach[i], item.PhotoIds, i)) return true;
    }
    return false;
}

// The community whose postponed posts hold the post.
QString HeldIn(const TMyVKItems& item) {
    return item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
}

qint64 UnixTimeOf(const TMyVKItems& item) {
    return PlannedTime(item).toSecsSinceEpoch();
}

// What VK holds of a postponed post, to notice a change made in VK's own interface.
QString Fingerprint(const QString& text, QStringList photos, qint64 date) {
    photos.sort();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(WallText(text).toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(photos.join(u',').toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(QByteArray::number(date));
    return QString::fromLatin1(hash.result().toHex().left(20));
}

QStringList PhotosOf(const TMyVKItems& item) {
    QStringList photos;
    for (int i = 0; i < item.UserAttach.size(); ++i) {
        const TVKAttaches& a = item.UserAttach[i];
        if (a.AttachType == u"photo") photos << PhotoIdOnVK(a, item.PhotoIds, i);
    }
    return photos;
}

QString LocalFingerprint(const TMyVKItems& item) {
    return Fingerprint(item.UserMSG, PhotosOf(item), UnixTimeOf(item));
}

}  // namespace

bool PublicationEngine::QualifiesForHandOff(const TMyVKItems& item) const {
    return options_.OPT_VKPostponed && item.State == TPostState::Pending &&
           item.HandOff != THandOff::Refused &&
           UnixTimeOf(item) >= skedlo::Now().toSecsSinceEpoch() + kHandOffLeadSeconds;
}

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
        const bool startable = item != nullptr && (item->State == TPostState::Pending ||
                                                   item->State == TPostState::Postponed);
        if (!startable) {
            forced_.removeFirst();
            continue;
        }
        if (IsHeld(item->IDx)) break;
        const QString key = forced_.takeFirst();
        Start(key, true);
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
    if (best >= 0) return Start(queue_.Item(best).IDx);
    // VK's postponed posts: removals and edits the user asked for, then hand-offs, then a
    // look at what VK did with the posts it holds.
    for (int i = 0; i < queue_.Count(); ++i) {
        const TMyVKItems& item = queue_.Item(i);
        if (!MayStart(item, now)) continue;
        const bool asked =
            deleteAsked_.contains(item.IDx) ||
            (item.State == TPostState::Postponed &&
             (item.HandOff == THandOff::Edited || item.HandOff == THandOff::TakeBack));
        if (asked) return Start(item.IDx);
    }
    int handOff = -1;
    for (int i = 0; i < queue_.Count(); ++i) {
        const TMyVKItems& item = queue_.Item(i);
        if (!QualifiesForHandOff(item) || !MayStart(item, now)) continue;
        if (handOff < 0 || PlannedTime(item) < PlannedTime(queue_.Item(handOff))) handOff = i;
    }
    if (handOff >= 0) return Start(queue_.Item(handOff).IDx);
    QSet<QString> clubs;
    for (const TMyVKItems& item : queue_.Items()) {
        if (item.State != TPostState::Postponed || item.HandOff == THandOff::TakeBack) continue;
        const QString club = HeldIn(item);
        clubs.insert(club);
        // Just after a post's time, VK should have published it: look then too.
        const QDateTime after = PlannedTime(item).addSecs(30);
        QDateTime& next = nextReconcile_[club];
        if (after <= now && after > lastReconcile_.value(club))
            next = std::min(next.isValid() ? next : after, after);
    }
    for (const QString& club : clubs) {
        const QDateTime next = nextReconcile_.value(club);
        if (!next.isValid() || next <= now) return StartReconcile(club);
    }
}

void PublicationEngine::StartReconcile(const QString& club) {
    reconcileClub_ = club;
    lastReconcile_[club] = skedlo::Now();
    nextReconcile_[club] = skedlo::Now().addSecs(kReconcileSeconds);
    emit busyChanged(true);
    TPublicationJob job;
    job.kind = TPublicationJob::Reconcile;
    job.clubId = club;
    for (const TMyVKItems& item : queue_.Items()) {
        if (item.State == TPostState::Postponed && item.ClubID == club)
            job.watched << item.VKPostId;
    }
    Dispatch(job);
}

void PublicationEngine::Start(const QString& key, bool now) {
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
    busyForced_ = now;
    // "Publish now" publishes: it never hands the post to VK's postponed posts instead.
    busyHandOff_ = !now && QualifiesForHandOff(*item);
    emit busyChanged(true);
    emit postChanged(key);
    const bool takeBack =
        item->State == TPostState::Postponed && item->HandOff == THandOff::TakeBack;
    if (takeBack || deleteAsked_.contains(key)) {
        // Removed from VK where it is now (taken back: then a local post again).
        TPublicationJob job = JobFor(*item, TPublicationJob::DeletePostponed);
        job.clubId = HeldIn(*item);
        return Dispatch(job);
    }
    if (item->State == TPostState::Postponed) {
        if (now) return Dispatch(JobFor(*item, TPublicationJob::PublishPostponed));
        // A local edit VK has not confirmed yet.
        if (HasPhotosToUpload(*item)) return Dispatch(JobFor(*item, TPublicationJob::Photos));
        return Dispatch(JobFor(*item, TPublicationJob::EditPostponed));
    }
    if (item->State == TPostState::Publishing) {
        if (item->HandOff == THandOff::Sent)
            return Dispatch(JobFor(*item, TPublicationJob::HandOffLookup));
        TPublicationJob job = JobFor(*item, TPublicationJob::Lookup);
        job.notBefore = item->AttemptTime > 0 ? item->AttemptTime - 60 : 0;
        return Dispatch(job);
    }
    if (HasPhotosToUpload(*item)) return Dispatch(JobFor(*item, TPublicationJob::Photos));
    BeginWallPost(*item);
}

TPublicationJob PublicationEngine::JobFor(const TMyVKItems& item,
                                          TPublicationJob::Kind kind) const {
    TPublicationJob job;
    job.kind = kind;
    job.key = item.IDx;
    job.guid = item.Guid;
    job.clubId = item.ClubID;
    job.message = item.UserMSG;
    job.attachments = item.UserAttach;
    job.photoIds = item.PhotoIds;
    job.link = item.UserLink;
    job.sign = item.UserSign;
    job.publishDate = UnixTimeOf(item);
    job.vkPostId = item.VKPostId;
    return job;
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
    item.HandOff = busyHandOff_ ? THandOff::Sent : THandOff::None;
    const QString error = save_ ? save_() : QString();
    if (!error.isEmpty()) {
        item.State = before == TPostState::Publishing ? before : TPostState::Pending;
        if (item.State == TPostState::Pending) item.HandOff = THandOff::None;
        emit saveFailed(error);
        TStepFailure failure;
        failure.failure = {TFailureKind::Transient, 0,
                           QStringLiteral("Очередь не сохраняется — публикация отложена"), error};
        ApplyFailure(item, failure, before == TPostState::Publishing);
        return;
    }
    Dispatch(JobFor(item, busyHandOff_ ? TPublicationJob::HandOff : TPublicationJob::WallPost));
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
    if (result.kind == TPublicationJob::Reconcile) return ApplyReconcile(result);
    TMyVKItems* item = Current();
    if (item == nullptr) {  // gone meanwhile: nothing to apply the result to
        EndJob();
        return;
    }
    switch (result.kind) {
        case TPublicationJob::Photos:
            if (result.ok && item->State == TPostState::Postponed) {
                Dispatch(JobFor(*item, TPublicationJob::EditPostponed));
            } else if (result.ok) {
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
        case TPublicationJob::HandOff:
        case TPublicationJob::HandOffLookup:
        case TPublicationJob::EditPostponed:
        case TPublicationJob::DeletePostponed:
        case TPublicationJob::PublishPostponed:
            return OnPostponedResult(*item, result);
        case TPublicationJob::Reconcile:
            return;
    }
}

void PublicationEngine::OnPostponedResult(TMyVKItems& item, const TPublicationResult& result) {
    const QString key = item.IDx;
    auto postponed = [&](const QString& id) {
        item.State = TPostState::Postponed;
        item.Send = true;
        item.VKPostId = id;
        item.HandOff = THandOff::None;
        item.Failure = {};
        item.VKPrint = LocalFingerprint(item);
        item.VKClub = item.ClubID;
        backoff_.Reset(key);
        changedInVK_.remove(key);
        Save();
        EndJob();
    };
    switch (result.kind) {
        case TPublicationJob::HandOff:
            if (result.ok) return postponed(result.postId);
            if (result.failure.outcomeUnknown) return ApplyFailure(item, result.failure, true);
            if (result.failure.failure.kind == TFailureKind::Permanent &&
                !result.failure.signInAgain) {
                // VK will not keep it: the program publishes it at its time.
                item.State = TPostState::Pending;
                item.HandOff = THandOff::Refused;
                item.Failure = result.failure.failure;
                Save();
                return EndJob();
            }
            item.HandOff = THandOff::None;
            return ApplyFailure(item, result.failure, false);
        case TPublicationJob::HandOffLookup:
            if (!result.ok) return ApplyFailure(item, result.failure, true);
            if (!result.postId.isEmpty()) return postponed(result.postId);
            busyHandOff_ = true;
            return BeginWallPost(item);  // not there: handed off again, with the same guid
        case TPublicationJob::EditPostponed:
            if (result.ok) return postponed(item.VKPostId);
            if (result.failure.failure.kind == TFailureKind::Permanent) {
                item.HandOff = THandOff::None;  // VK keeps its version; the row says why
                TStepFailure refused = result.failure;
                refused.failure.reason =
                    QStringLiteral("ВКонтакте не принял изменения: ") + refused.failure.reason;
                return KeepWithFailure(item, refused);
            }
            return KeepWithFailure(item, result.failure);
        case TPublicationJob::PublishPostponed:
            if (result.ok) {
                item.HandOff = THandOff::None;
                return MarkPublished(item, result.postId);
            }
            return KeepWithFailure(item, result.failure);
        case TPublicationJob::DeletePostponed:
            if (item.HandOff == THandOff::TakeBack) {
                if (!result.ok && result.failure.failure.kind == TFailureKind::Transient)
                    return KeepWithFailure(item, result.failure);
                if (!result.ok) {
                    // VK no longer has it there: it may have gone out already.
                    item.State = TPostState::Failed;
                    item.Send = false;
                    item.HandOff = THandOff::None;
                    item.Failure = {TFailureKind::Permanent, 0,
                                    QStringLiteral("состояние неизвестно — проверьте стену"),
                                    result.failure.failure.vkMessage};
                    Save();
                    return EndJob();
                }
                // Taken back: a local post again.
                item.State = TPostState::Pending;
                item.Send = false;
                item.VKPostId.clear();
                item.VKPrint.clear();
                item.VKClub.clear();
                item.HandOff = THandOff::None;
                item.Guid = NewPostGuid();
                Save();
                return EndJob();
            }
            deleteAsked_.remove(key);
            if (result.ok) {
                queue_.DelHistoryItem(queue_.GetID(key));
                Save();
                return EndJob();
            }
            item.Failure = {TFailureKind::Permanent, result.failure.failure.vkCode,
                            QStringLiteral("не удалось удалить из отложенных ВКонтакте"),
                            result.failure.failure.reason};
            Save();
            return EndJob();
        default:
            return EndJob();
    }
}

void PublicationEngine::KeepWithFailure(TMyVKItems& item, const TStepFailure& failure) {
    // The post stays where it is (VK holds it); only a pause or a new sign-in is awaited.
    const QString key = item.IDx;
    item.Failure = failure.failure;
    if (failure.signInAgain) {
        authPaused_ = true;
        if (!signInAsked_) {
            signInAsked_ = true;
            emit signInRequired();
        }
    } else if (failure.failure.kind == TFailureKind::Transient) {
        backoff_.Failed(key, skedlo::Now());
        if (failure.holdAll) holdAllUntil_ = skedlo::Now().addSecs(backoff_.PauseSeconds(key));
    }
    Save();
    EndJob();
}

void PublicationEngine::ApplyReconcile(const TPublicationResult& result) {
    const QString club = reconcileClub_;
    reconcileClub_.clear();
    currentJob_ = 0;
    if (result.ok) {
        QHash<QString, TVKWallPost> still;
        for (const TVKWallPost& post : result.stillPostponed) still.insert(post.id, post);
        for (int i = queue_.Count() - 1; i >= 0; --i) {
            TMyVKItems* item = &queue_.ItemAt(i);
            if (item->State != TPostState::Postponed || item->HandOff == THandOff::TakeBack ||
                HeldIn(*item) != club)
                continue;
            const QString id = item->VKPostId;
            if (result.publishedAs.contains(id)) {
                item->State = TPostState::Published;
                item->VKPostId = result.publishedAs.value(id);
                item->HandOff = THandOff::None;
                if (options_.OPT_DelOnSend) queue_.DelHistoryItem(i);
            } else if (result.gone.contains(id)) {
                // Deleted in VK: never published by the program on its own.
                item->State = TPostState::Failed;
                item->Send = false;
                item->HandOff = THandOff::None;
                item->Failure = {TFailureKind::Permanent,
                                 0,
                                 QStringLiteral("удалена из отложенных ВКонтакте"),
                                 {}};
            } else if (still.contains(id) && item->HandOff != THandOff::Edited) {
                const TVKWallPost& vk = still.value(id);
                const QString print = Fingerprint(vk.text, vk.photos, vk.date);
                if (print == item->VKPrint) continue;
                // Changed in VK: the queue takes VK's version.
                QString text = vk.text;
                text.replace(u'\n', QStringLiteral("\r\n"));
                item->UserMSG = text;
                const QDateTime when = QDateTime::fromSecsSinceEpoch(vk.date);
                item->UserDate = when.date();
                item->UserTime = when.time();
                const QStringList local = PhotosOf(*item);
                TVKAttachesArr attaches;
                QMap<int, QString> ids;
                for (int a = 0; a < item->UserAttach.size(); ++a) {
                    const TVKAttaches& attach = item->UserAttach[a];
                    if (attach.AttachType == u"photo") {
                        const QString photo = PhotoIdOnVK(attach, item->PhotoIds, a);
                        if (!vk.photos.contains(photo)) continue;  // removed in VK
                        if (!IsPhotoOnlyOnVK(attach)) ids.insert(int(attaches.size()), photo);
                    }
                    attaches << attach;
                }
                for (const QString& photo : vk.photos) {
                    if (!local.contains(photo))
                        attaches << TVKAttaches{QStringLiteral("photo"),
                                                {},
                                                photo,
                                                QStringLiteral("фото во ВКонтакте")};
                }
                item->UserAttach = attaches;
                item->PhotoIds = ids;
                item->VKPrint = print;
                changedInVK_.insert(item->IDx);
            }
        }
        Save();
    } else {
        nextReconcile_[club] = skedlo::Now().addSecs(60);
    }
    emit postChanged({});
    emit busyChanged(false);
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
        // A post the user asked to publish now goes first once VK takes a token again.
        if (IsBusyWith(key) && busyForced_ && !forced_.contains(key)) forced_.prepend(key);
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
    busyHandOff_ = false;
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
    if (item->State == TPostState::Postponed) {
        forced_.removeAll(key);
        forced_.append(key);
        Tick();
        return true;
    }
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

bool PublicationEngine::DeleteFromVK(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key) || item->State != TPostState::Postponed) return false;
    deleteAsked_.insert(key);
    backoff_.Reset(key);
    Tick();
    return true;
}

void PublicationEngine::PostponedEdited(const QString& key, const TMyVKItems& before) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return;
    backoff_.Reset(key);
    const bool sameCommunity = item->ClubID == before.ClubID;
    const bool stillAhead =
        UnixTimeOf(*item) >= skedlo::Now().toSecsSinceEpoch() + kHandOffLeadSeconds;
    // VK still holds the post as it was: sent the edit, or taken back first.
    item->State = TPostState::Postponed;
    item->Send = true;
    item->VKPostId = before.VKPostId;
    item->VKClub = HeldIn(before);
    item->HandOff = sameCommunity && stillAhead ? THandOff::Edited : THandOff::TakeBack;
    if (item->HandOff == THandOff::Edited) {
        item->VKPrint = before.VKPrint;
        // Photos that stay where they were need no new upload.
        for (int i = 0; i < item->UserAttach.size(); ++i) {
            for (int j = 0; j < before.UserAttach.size(); ++j) {
                if (before.PhotoIds.contains(j) &&
                    before.UserAttach[j].FileName == item->UserAttach[i].FileName)
                    item->PhotoIds.insert(i, before.PhotoIds.value(j));
            }
        }
    }
    Save();
    Tick();
}

void PublicationEngine::TakeBackAll() {
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (item.State != TPostState::Postponed || IsBusyWith(item.IDx)) continue;
        item.VKClub = HeldIn(item);
        item.HandOff = THandOff::TakeBack;
    }
    Save();
    Tick();
}

void PublicationEngine::OfferRefusedAgain() {
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (item.HandOff != THandOff::Refused) continue;
        item.HandOff = THandOff::None;
        item.Failure = {};
    }
    Save();
    Tick();
}

int PublicationEngine::LocalOnlyPending() const {
    int count = 0;
    for (const TMyVKItems& item : queue_.Items()) {
        if (item.State == TPostState::Pending || item.State == TPostState::Publishing) ++count;
    }
    return count;
}
