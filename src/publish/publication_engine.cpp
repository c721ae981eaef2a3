#include "publish/publication_engine.h"

#include "common/clock.h"
#include "publish/publication_worker.h"
#include "publish/vk_copy.h"

#include <QThread>

using lifecycle::TJobToStart;
using lifecycle::TLife;
using lifecycle::TLifeEvent;
using lifecycle::TThen;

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

// The event a job's result is, for the table.
TLifeEvent EventOf(const TPublicationResult& r) {
    struct Words {
        TLifeEvent ok, transient, permanent, unknown, signIn;
    };
    auto pick = [&r](const Words& w) {
        if (r.ok) return w.ok;
        if (r.failure.outcomeUnknown) return w.unknown;
        if (r.failure.signInAgain) return w.signIn;
        return r.failure.failure.kind == TFailureKind::Transient ? w.transient : w.permanent;
    };
    using E = TLifeEvent;
    switch (r.kind) {
        case TPublicationJob::Photos:
            return pick({E::PhotosOk, E::PhotosTransient, E::PhotosPermanent, E::PhotosTransient,
                         E::PhotosSignIn});
        case TPublicationJob::WallPost:
            return pick(
                {E::PostOk, E::PostTransient, E::PostPermanent, E::PostUnknown, E::PostSignIn});
        case TPublicationJob::Lookup:
            if (r.ok) return r.postId.isEmpty() ? E::LookupNotFound : E::LookupFound;
            return pick({E::LookupFound, E::LookupTransient, E::LookupPermanent,
                         E::LookupTransient, E::LookupSignIn});
        case TPublicationJob::HandOff:
            return pick({E::HandOffOk, E::HandOffTransient, E::HandOffRefused, E::HandOffUnknown,
                         E::HandOffSignIn});
        case TPublicationJob::HandOffLookup:
            if (r.ok && r.postId.isEmpty()) return E::HandOffNotFound;
            if (r.ok) return r.onWall ? E::HandOffFoundOnWall : E::HandOffFound;
            return pick({E::HandOffFound, E::HandOffLookupTransient, E::HandOffLookupPermanent,
                         E::HandOffLookupTransient, E::HandOffLookupSignIn});
        case TPublicationJob::EditPostponed:
            return pick({E::EditOk, E::EditTransient, E::EditRefused, E::EditTransient,
                         E::EditSignIn});
        case TPublicationJob::DeletePostponed:
            return pick({E::DeleteOk, E::DeleteTransient, E::DeleteRefused, E::DeleteTransient,
                         E::DeleteSignIn});
        case TPublicationJob::PublishPostponed:
            return pick({E::PublishHeldOk, E::PublishHeldTransient, E::PublishHeldRefused,
                         E::PublishHeldTransient, E::PublishHeldSignIn});
        case TPublicationJob::Reconcile:
            break;
    }
    return E::PhotosTransient;  // not reached: a reconcile's result is applied on its own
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
        if (item.State == TPostState::Postponed && item.HandOff != THandOff::TakeBack &&
            HeldIn(item) == club)
            job.watched << item.VKPostId;
    }
    Dispatch(job);
}

lifecycle::TLife PublicationEngine::Life(const TMyVKItems& item) const {
    return lifecycle::LifeOf(item, deleteAsked_.contains(item.IDx));
}

bool PublicationEngine::IsLeavingVK(const QString& key) const {
    const TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return false;
    const TLife life = Life(*item);
    return life == TLife::TakingBack || life == TLife::Deleting;
}

void PublicationEngine::Start(const QString& key, bool now) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return;
    const TLife life = Life(*item);
    const TJobToStart job = lifecycle::JobToStart(life, HasPhotosToUpload(*item), now);
    if (job == TJobToStart::None) return;
    // Whatever VK holds is changed where VK holds it, never where the row now points.
    const bool held = life != TLife::Pending && life != TLife::Sending &&
                      life != TLife::HandingOff;
    const QString club = held ? HeldIn(*item) : item->ClubID;
    if (!IsCommunityId(club)) {
        TEventData data;
        data.failure = PermanentFailure(club.trimmed().isEmpty()
                                            ? QStringLiteral("Не указано сообщество")
                                            : QStringLiteral("Сообщество указано неверно"));
        return Apply(*item, TLifeEvent::BadCommunity, data);
    }
    busyKey_ = key;
    busyGuid_ = item->Guid;
    busyForced_ = now;
    busyClub_ = club;
    // "Publish now" publishes: it never hands the post to VK's postponed posts instead.
    busyHandOff_ = life == TLife::HandingOff || (!now && QualifiesForHandOff(*item));
    emit busyChanged(true);
    emit postChanged(key);
    switch (job) {
        case TJobToStart::None:
            return;
        case TJobToStart::Photos:
            return Dispatch(JobFor(*item, TPublicationJob::Photos));
        case TJobToStart::WallPost:
            return BeginWallPost(*item);
        case TJobToStart::Lookup:
        case TJobToStart::HandOffLookup: {
            TPublicationJob lookup = JobFor(*item, job == TJobToStart::Lookup
                                                       ? TPublicationJob::Lookup
                                                       : TPublicationJob::HandOffLookup);
            lookup.notBefore = item->AttemptTime > 0 ? item->AttemptTime - 60 : 0;
            return Dispatch(lookup);
        }
        case TJobToStart::Edit:
            return Dispatch(JobFor(*item, TPublicationJob::EditPostponed));
        case TJobToStart::Delete:
            return Dispatch(JobFor(*item, TPublicationJob::DeletePostponed));
        case TJobToStart::PublishHeld:
            return Dispatch(JobFor(*item, TPublicationJob::PublishPostponed));
    }
}

TPublicationJob PublicationEngine::JobFor(const TMyVKItems& item,
                                          TPublicationJob::Kind kind) const {
    TPublicationJob job;
    job.kind = kind;
    job.key = item.IDx;
    job.guid = item.Guid;
    job.clubId = busyClub_;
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
    const TLifeEvent event = busyHandOff_ ? TLifeEvent::HandOffGoes : TLifeEvent::PostGoes;
    const TLife from = Life(item);
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(from, event);
    if (!cell) return EndJob();
    lifecycle::CountReached(from, event);
    const TMyVKItems before = item;
    lifecycle::SetLife(item, cell->to);
    item.AttemptTime = skedlo::Now().toSecsSinceEpoch();
    const QString error = save_ ? save_() : QString();
    if (!error.isEmpty()) {
        // Nothing goes out whose mark did not reach the disk.
        item = before;
        emit saveFailed(error);
        TEventData data;
        data.failure.failure = {TFailureKind::Transient, 0,
                                QStringLiteral("Очередь не сохраняется — публикация отложена"),
                                error};
        return Apply(item, TLifeEvent::MarkNotSaved, data);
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
    TEventData data;
    data.failure = result.failure;
    data.postId = result.postId;
    Apply(*item, EventOf(result), data);
}

void PublicationEngine::Apply(TMyVKItems& item, TLifeEvent event, const TEventData& data,
                              bool batch) {
    const QString key = item.IDx;
    const TLife from = Life(item);
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(from, event);
    if (!cell) {
        // Nothing in the table: the post stays as it is.
        if (!batch && IsBusyWith(key)) EndJob();
        return;
    }
    lifecycle::CountReached(from, event);
    lifecycle::SetLife(item, cell->to);
    if (cell->to == TLife::Deleting) {
        deleteAsked_.insert(key);
    } else {
        deleteAsked_.remove(key);
    }
    DoActions(item, cell->actions, data);
    const bool removed =
        (cell->actions & lifecycle::RemoveEntry) != 0 ||
        ((cell->actions & lifecycle::MarkPublished) && options_.OPT_DelOnSend && !data.keepEntry);
    if (removed) queue_.DelHistoryItem(queue_.GetID(key));
    if (batch) return;
    if (!removed && cell->then != TThen::Nothing) {
        if (cell->then == TThen::PublishIfAsked) Save();
        return ContinueWith(item, cell->then);
    }
    Save();
    if (IsBusyWith(key)) {
        EndJob();
    } else {
        emit postChanged(key);
    }
}

void PublicationEngine::DoActions(TMyVKItems& item, unsigned actions, const TEventData& data) {
    using namespace lifecycle;
    const QString key = item.IDx;
    const TPostFailure& failure = data.failure.failure;
    const QDateTime now = skedlo::Now();
    if (actions & ClearFailure) {
        item.Failure = {};
        backoff_.Reset(key);
    }
    if (actions & KeepFailure) item.Failure = failure;
    if (actions & TakeCopy) {
        if (!data.postId.isEmpty()) item.VKPostId = data.postId;
        item.VKClub = busyClub_.isEmpty() ? HeldIn(item) : busyClub_;
        item.VKPrint = LocalFingerprint(item);
        item.Failure = {};
        backoff_.Reset(key);
        changedInVK_.remove(key);
    }
    if (actions & MarkPublished) {
        if (!data.postId.isEmpty()) item.VKPostId = data.postId;
        item.Failure = {};
        backoff_.Reset(key);
    }
    if (actions & ClearCopy) {
        item.VKPostId.clear();
        item.VKPrint.clear();
        item.VKClub.clear();
        item.Guid = NewPostGuid();  // a new publication, which VK must not take for the old one
        item.AttemptTime = 0;
    }
    if (actions & NoteUnknown) {
        const QString said = failure.vkMessage.isEmpty()
                                 ? failure.reason
                                 : failure.reason + QStringLiteral(": ") + failure.vkMessage;
        item.Failure = {TFailureKind::Permanent, failure.vkCode, UnknownStateReason(), said};
    }
    if (actions & NoteEditRefused) {
        item.Failure = failure;
        item.Failure.kind = TFailureKind::Permanent;
        // "Publish now" with an edit VK refused: VK's version is not published instead.
        item.Failure.reason = (busyForced_ ? QStringLiteral("запись не опубликована: ") : QString()) +
                              QStringLiteral("ВКонтакте не принял изменения: ") + failure.reason;
    }
    if (actions & NoteNotDeleted) {
        item.Failure = {TFailureKind::Permanent, failure.vkCode,
                        QStringLiteral("не удалось удалить из отложенных ВКонтакте"),
                        failure.reason};
    }
    if (actions & NoteDeletedInVK) {
        item.Failure = {TFailureKind::Permanent, 0,
                        QStringLiteral("удалена из отложенных ВКонтакте"), {}};
    }
    if (actions & NoteRefused) item.HandOff = THandOff::Refused;
    if ((actions & lifecycle::TakeVKVersion) && data.vk != nullptr) {
        ::TakeVKVersion(item, *data.vk);
        changedInVK_.insert(key);
    }
    if (actions & RetryLater) {
        backoff_.Failed(key, now);
        if (data.failure.holdAll) holdAllUntil_ = now.addSecs(backoff_.PauseSeconds(key));
    }
    if (actions & AskSignIn) {
        // A post the user asked to publish now goes first once VK takes a token again.
        if (IsBusyWith(key) && busyForced_ && !forced_.contains(key)) forced_.prepend(key);
        authPaused_ = true;
        if (!signInAsked_) {
            signInAsked_ = true;
            emit signInRequired();
        }
    }
    if (actions & TellUser) {
        backoff_.Reset(key);
        emit postFailed(key, item.Failure.reason);
    }
}

void PublicationEngine::ContinueWith(TMyVKItems& item, TThen then) {
    switch (then) {
        case TThen::Nothing:
            return;
        case TThen::Resume:
            if (HasPhotosToUpload(item)) return Dispatch(JobFor(item, TPublicationJob::Photos));
            return BeginWallPost(item);
        case TThen::Post:  // sent again with the same guid, so VK cannot take it twice
            return BeginWallPost(item);
        case TThen::Edit:
            return Dispatch(JobFor(item, TPublicationJob::EditPostponed));
        case TThen::PublishIfAsked:
            if (busyForced_) return Dispatch(JobFor(item, TPublicationJob::PublishPostponed));
            return EndJob();
    }
}

void PublicationEngine::ApplyReconcile(const TPublicationResult& result) {
    const QString club = reconcileClub_;
    reconcileClub_.clear();
    currentJob_ = 0;
    if (result.ok) {
        QHash<QString, TVKWallPost> still;
        for (const TVKWallPost& post : result.stillPostponed) still.insert(post.id, post);
        for (int i = queue_.Count() - 1; i >= 0; --i) {
            TMyVKItems& item = queue_.ItemAt(i);
            if (item.State != TPostState::Postponed || HeldIn(item) != club) continue;
            const QString id = item.VKPostId;
            TDeferredFinding finding;
            if (result.publishedAs.contains(id)) {
                finding.event = TLifeEvent::FoundPublished;
                finding.postId = result.publishedAs.value(id);
            } else if (result.gone.contains(id)) {
                // Deleted in VK: never published by the program on its own.
                finding.event = TLifeEvent::FoundDeletedInVK;
            } else if (still.contains(id)) {
                finding.vk = still.value(id);
                const TVKWallPost& vk = finding.vk;
                if (CopyFingerprint(vk.text, vk.photos, vk.date) == item.VKPrint) continue;
                finding.event = TLifeEvent::FoundChangedInVK;
            } else {
                continue;
            }
            // The editor or a question is open on it: applied when it closes.
            if (IsHeld(item.IDx)) {
                deferred_.insert(item.IDx, finding);
                continue;
            }
            ApplyFinding(item, finding, true);
        }
        Save();
    } else {
        nextReconcile_[club] = skedlo::Now().addSecs(60);
    }
    emit postChanged({});
    emit busyChanged(false);
}

void PublicationEngine::ApplyFinding(TMyVKItems& item, const TDeferredFinding& finding, bool batch,
                                     bool keepEntry) {
    TEventData data;
    data.postId = finding.postId;
    data.vk = &finding.vk;
    data.keepEntry = keepEntry;
    Apply(item, finding.event, data, batch);
}

void PublicationEngine::EndJob() {
    const QString key = busyKey_;
    busyKey_.clear();
    busyGuid_.clear();
    busyClub_.clear();
    busyHandOff_ = false;
    busyForced_ = false;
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
    if (!lifecycle::Transition(Life(*item), TLifeEvent::PublishNow)) return false;
    Apply(*item, TLifeEvent::PublishNow);
    GoNext(key);
    return true;
}

void PublicationEngine::GoNext(const QString& key) {
    backoff_.Reset(key);
    forced_.removeAll(key);
    forced_.append(key);
    emit postChanged(key);
    Tick();
}

bool PublicationEngine::PublishAgain(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::PublishAgain)) return false;
    Apply(*item, TLifeEvent::PublishAgain);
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
    if (--holds_[key] > 0) return;
    holds_.remove(key);
    if (!deferred_.contains(key)) return;
    const TDeferredFinding finding = deferred_.take(key);
    if (TMyVKItems* item = queue_.Find(key)) ApplyFinding(*item, finding, false);
}

bool PublicationEngine::DeleteFromVK(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::DeleteAsked)) return false;
    backoff_.Reset(key);
    Apply(*item, TLifeEvent::DeleteAsked);
    Tick();
    return true;
}

lifecycle::TLife PublicationEngine::PostponedEdited(const QString& key, const TMyVKItems& before) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return TLife::Pending;
    backoff_.Reset(key);
    const QString heldIn = HeldIn(before);
    const bool stillAhead =
        UnixTimeOf(*item) >= skedlo::Now().toSecsSinceEpoch() + kHandOffLeadSeconds;
    // The editor made a new local post of it; VK still holds the post as it was, where it was.
    item->State = before.State;
    item->HandOff = before.HandOff;
    item->Send = before.Send;
    item->VKPostId = before.VKPostId;
    item->VKClub = heldIn;
    item->VKPrint = before.VKPrint;
    if (deferred_.contains(key)) {
        // What VK did while the editor was open comes first; a change made in VK gives way to
        // the user's edit, which goes to VK.
        const TDeferredFinding finding = deferred_.take(key);
        if (finding.event != TLifeEvent::FoundChangedInVK)
            ApplyFinding(*item, finding, true, true);
    }
    const TLifeEvent event = item->ClubID == heldIn && stillAhead ? TLifeEvent::EditedInPlace
                                                                   : TLifeEvent::EditedMoved;
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(Life(*item), event);
    if (cell && cell->to == TLife::EditPending) {
        // Photos that stay where they were need no new upload.
        for (int i = 0; i < item->UserAttach.size(); ++i) {
            for (int j = 0; j < before.UserAttach.size(); ++j) {
                if (before.PhotoIds.contains(j) &&
                    before.UserAttach[j].FileName == item->UserAttach[i].FileName)
                    item->PhotoIds.insert(i, before.PhotoIds.value(j));
            }
        }
    }
    if (cell) {
        Apply(*item, event);
    } else {
        Save();  // VK published or deleted it meanwhile: the edit stays in the queue only
        emit postChanged(key);
    }
    const TLife now = Life(*item);
    Tick();
    return now;
}

void PublicationEngine::TakeBackAll() {
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (IsBusyWith(item.IDx)) continue;
        if (item.State == TPostState::Postponed && item.VKClub.isEmpty())
            item.VKClub = item.ClubID;
        Apply(item, TLifeEvent::TakeBackAsked, {}, true);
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
