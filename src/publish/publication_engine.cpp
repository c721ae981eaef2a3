#include "publish/publication_engine.h"

#include "common/clock.h"
#include "common/vk_clock.h"
#include "common/work_log.h"
#include "publish/job_log.h"
#include "publish/post_facts.h"
#include "publish/publication_worker.h"
#include "publish/vk_copy.h"
#include "queue/post_naming.h"
#include "vkapi/photo_check.h"
#include "vkapi/post_text_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

namespace {

// How far the computer's clock may be off VK's for a look-up after a lost answer to find the
// post when no answer had yet told VK's time.
constexpr qint64 kUnknownClockSlackSeconds = 15 * 60;

TStepFailure NotMadeHereFailure(const QString& club, const QString& id) {
    return PermanentFailure(
        QStringLiteral("запись %1 сообщества %2 во ВКонтакте не из созданных программой")
            .arg(id, club));
}

TStepFailure BadCommunityFailure(const QString& club) {
    return PermanentFailure(club.trimmed().isEmpty()
                                ? QStringLiteral("Не указано сообщество")
                                : QStringLiteral("Сообщество указано неверно"));
}

}  // namespace

using lifecycle::TJobToStart;
using lifecycle::TLife;
using lifecycle::TLifeEvent;

bool PublicationEngine::QualifiesForHandOff(const TMyVKItems& item) const {
    return options_.OPT_VKPostponed && FarEnoughForHandOff(item, skedlo::VKNowSecs());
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

void PublicationEngine::SetLedgerFile(const QString& path) {
    ledger_ = TVKPostLedger(path);
    guarded_ = true;
    if (ledger_.Existed()) return;
    // The first start with the list: the posts the queue says VK has are the program's.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QList<TVKPostLedger::TMadePost> posts;
    for (const TMyVKItems& item : queue_.Items()) {
        if (item.State == TPostState::Postponed || item.State == TPostState::Published)
            posts.append({HeldIn(item), item.VKPostId, item.Guid});
    }
    const QString error = ledger_.Adopt(posts);
    if (!error.isEmpty()) emit saveFailed(error);
}

void PublicationEngine::NoteMade(const QString& club, const QString& id, const QString& guid) {
    const QString error = ledger_.Add(club, id, guid);
    if (!error.isEmpty()) emit saveFailed(error);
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
    if (!running_ || running_->key.isEmpty()) return nullptr;
    TMyVKItems* item = queue_.Find(running_->key);
    return item != nullptr && item->Guid == running_->guid ? item : nullptr;
}

QString PublicationEngine::PostForLog() {
    if (!running_ || running_->key.isEmpty()) return {};
    const TMyVKItems* item = Current();
    return item != nullptr ? PostNaming(*item, running_->club)
                           : QStringLiteral("запись, которой уже нет в очереди");
}

bool PublicationEngine::MayStart(const TMyVKItems& item, const QDateTime& now) const {
    return !IsHeld(item.IDx) && !missed_.contains(item.IDx) && backoff_.MayTry(item.IDx, now) &&
           !(rightsHold_.photos && HasPhotosToUpload(item));
}

bool PublicationEngine::JobsMayRun() const {
    return !authPaused_ && !token_.isEmpty() && stopped_.isEmpty() && !rightsHold_.all;
}

void PublicationEngine::Tick() {
    if (IsBusy()) return;
    TakeBackWished();
    if (!JobsMayRun()) return;
    // Pauses and retries run on the computer's clock; the posts' times are VK's (VKNow).
    const QDateTime now = skedlo::Now();
    if (holdAllUntil_.isValid() && now < holdAllUntil_) return;
    // "Publish now" first, in the order asked; one waiting out a pause lets the next go.
    for (qsizetype i = 0; i < forced_.size();) {
        const TMyVKItems* item = queue_.Find(forced_[i]);
        const bool startable = item != nullptr && (item->State == TPostState::Pending ||
                                                   item->State == TPostState::Postponed);
        if (!startable) {
            forced_.removeAt(i);
            continue;
        }
        if (IsHeld(item->IDx)) break;
        if (!backoff_.MayTry(item->IDx, now) || (rightsHold_.photos && HasPhotosToUpload(*item))) {
            ++i;
            continue;
        }
        const QString key = forced_.takeAt(i);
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
            item.DeleteAsked ||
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
    QStringList nowhere;
    for (const TMyVKItems& item : queue_.Items()) {
        if (item.State != TPostState::Postponed || item.HandOff == THandOff::TakeBack) continue;
        const QString club = HeldIn(item);
        if (!IsCommunityId(club)) {
            // A broken file: nobody can say where VK holds it, so the row does not say it
            // waits there.
            if (!IsHeld(item.IDx)) nowhere << item.IDx;
            continue;
        }
        clubs.insert(club);
        // Just after a post's time, VK should have published it: look then too. Its time is
        // VK's; the looks are timed by the computer's clock.
        const QDateTime after = PlannedTime(item).addSecs(30 - skedlo::VKClockOffset());
        QDateTime& next = nextReconcile_[club];
        if (after <= now && after > lastReconcile_.value(club))
            next = std::min(next.isValid() ? next : after, after);
    }
    if (!nowhere.isEmpty()) {
        for (const QString& key : nowhere) {
            TMyVKItems& item = *queue_.Find(key);
            TEventData data;
            data.failure = BadCommunityFailure(HeldIn(item));
            Apply(item, TLifeEvent::BadCommunity, data, true);
            emit postChanged(key);
        }
        Save();
    }
    for (const QString& club : clubs) {
        const QDateTime next = nextReconcile_.value(club);
        if (!next.isValid() || next <= now) return StartReconcile(club);
    }
}

void PublicationEngine::TakeBackWished() {
    // A take-back asked while a job ran on a post VK holds, whose result did not carry it out
    // (no cell for it, or the program stopped meanwhile): it is due now that nothing runs.
    // Looked for through the const entries: this runs at every tick, and a change in place
    // would copy every entry an off-thread save still shares.
    bool any = false;
    for (int i = 0; i < queue_.Count(); ++i) {
        const TMyVKItems& seen = queue_.Item(i);
        const TLife life = Life(seen);
        if (!seen.TakeBackAsked || (life != TLife::Postponed && life != TLife::EditPending))
            continue;
        TMyVKItems& item = queue_.ItemAt(i);
        item.TakeBackAsked = false;
        Apply(item, TLifeEvent::TakeBackAsked, {}, true);
        emit postChanged(item.IDx);
        any = true;
    }
    if (any) Save();
}

bool PublicationEngine::FailIfUnacceptable(TMyVKItems& item, bool batch) {
    // The editor keeps to both limits; a post from a loaded or hand-edited file may not.
    const char* refusal = MediaCount(item.UserAttach) > kMaxMediaPerPost ? kTooManyMediaText
                          : PostTextLength(item.UserMSG) > kWallPostTextLimit ? kTextTooLongText
                                                                              : nullptr;
    if (refusal == nullptr) return false;
    TEventData data;
    data.failure = PermanentFailure(QString::fromUtf8(refusal));
    Apply(item, TLifeEvent::PhotosPermanent, data, batch);
    return true;
}

void PublicationEngine::FailUnacceptable() {
    QStringList failed;
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (Life(item) != TLife::Pending || IsBusyWith(item.IDx) || IsHeld(item.IDx)) continue;
        if (!FailIfUnacceptable(item, true)) continue;
        failed << item.IDx;
    }
    if (failed.isEmpty()) return;
    Save();
    for (const QString& key : std::as_const(failed)) emit postChanged(key);
}

void PublicationEngine::StartReconcile(const QString& club) {
    running_ = TRunningJob{TPublicationJob::Reconcile, {}, {}, club};
    lastReconcile_[club] = skedlo::Now();
    nextReconcile_[club] = skedlo::Now().addSecs(kReconcileSeconds);
    emit busyChanged(true);
    Run(TPublicationJob::Reconcile, nullptr);
}

TPublicationJob PublicationEngine::ReconcileJob(const QString& club) {
    TPublicationJob job;
    job.kind = TPublicationJob::Reconcile;
    job.clubId = club;
    job.now = skedlo::VKNowSecs();
    QSet<QString> watchedGuids;
    bool stopped = false;
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (item.State != TPostState::Postponed || item.HandOff == THandOff::TakeBack ||
            HeldIn(item) != club)
            continue;
        if (guarded_ && !ledger_.Contains(club, item.VKPostId)) {
            // A post the program never made (a file edited by hand) is not taken for one of
            // its own: what VK did with it is nobody's to guess.
            if (IsHeld(item.IDx)) continue;
            TEventData data;
            data.failure = NotMadeHereFailure(club, item.VKPostId);
            Apply(item, TLifeEvent::NotMadeHere, data, true);
            stopped = true;
            continue;
        }
        job.watched << WatchedOf(item);
        watchedGuids.insert(item.Guid);
    }
    job.claimed = ledger_.PostsOf(club, watchedGuids);
    job.twins = SentTwinsIn(club);
    if (stopped) Save();
    return job;
}

lifecycle::TLife PublicationEngine::Life(const TMyVKItems& item) const {
    return lifecycle::LifeOf(item, item.DeleteAsked);
}

bool PublicationEngine::IsLeavingVK(const QString& key) const {
    const TMyVKItems* item = queue_.Find(key);
    return item != nullptr && IsLeavingVK(*item);
}

bool PublicationEngine::IsLeavingVK(const TMyVKItems& item) const {
    const TLife life = Life(item);
    return life == TLife::TakingBack || life == TLife::Deleting;
}

namespace {

// The first step of the job the table says a post starts with.
TPublicationJob::Kind FirstStep(TJobToStart job, bool handOff) {
    switch (job) {
        case TJobToStart::Photos:
            return TPublicationJob::Photos;
        case TJobToStart::Lookup:
            return TPublicationJob::Lookup;
        case TJobToStart::HandOffLookup:
            return TPublicationJob::HandOffLookup;
        case TJobToStart::Edit:
            return TPublicationJob::EditPostponed;
        case TJobToStart::Delete:
            return TPublicationJob::DeletePostponed;
        case TJobToStart::PublishHeld:
            return TPublicationJob::PublishPostponed;
        case TJobToStart::None:
        case TJobToStart::WallPost:
            break;
    }
    return TPublicationJob::Sending(handOff);
}

}  // namespace

void PublicationEngine::Start(QString key, bool now) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return;
    const TLife life = Life(*item);
    const TJobToStart job = lifecycle::JobToStart(life, HasPhotosToUpload(*item), now);
    if (job == TJobToStart::None) return;
    if (life == TLife::Pending && FailIfUnacceptable(*item, false)) return;
    // Whatever VK holds is changed where VK holds it, never where the row now points.
    const bool held = life != TLife::Pending && life != TLife::Sending && life != TLife::HandingOff;
    const QString club = held ? HeldIn(*item) : item->ClubID;
    if (!IsCommunityId(club)) {
        TEventData data;
        data.failure = BadCommunityFailure(club);
        return Apply(*item, TLifeEvent::BadCommunity, data);
    }
    // "Publish now" publishes: it never hands the post to VK's postponed posts instead.
    const bool handOff = life == TLife::HandingOff || (!now && QualifiesForHandOff(*item));
    const TPublicationJob::Kind first = FirstStep(job, handOff);
    if (TPublicationJob::ChangesVKPost(first) && RefusedAsNotMadeHere(*item, club)) return;
    running_ = TRunningJob{first, key, item->Guid, club, now, handOff};
    emit busyChanged(true);
    emit postChanged(key);
    Run(first, item);
}

void PublicationEngine::Run(TPublicationJob::Kind kind, TMyVKItems* item) {
    switch (kind) {
        case TPublicationJob::Photos:
        case TPublicationJob::EditPostponed:
        case TPublicationJob::DeletePostponed:
        case TPublicationJob::PublishPostponed:
            return Dispatch(JobFor(*item, kind));
        case TPublicationJob::WallPost:
        case TPublicationJob::HandOff:
            // The mark goes to disk first; the wall.post follows once it is there (MarkSaved).
            return BeginWallPost(*item);
        case TPublicationJob::Lookup:
        case TPublicationJob::HandOffLookup: {
            TPublicationJob lookup = JobFor(*item, kind);
            // A mark without its time (an older file): the day before the post's time.
            lookup.notBefore =
                item->AttemptTime > 0 ? item->AttemptTime - 60 : UnixTimeOf(*item) - 24 * 3600;
            return Dispatch(lookup);
        }
        case TPublicationJob::Reconcile:
            return Dispatch(ReconcileJob(running_->club));
    }
}

TPublicationJob PublicationEngine::JobFor(const TMyVKItems& item,
                                          TPublicationJob::Kind kind) const {
    TPublicationJob job;
    job.kind = kind;
    job.key = item.IDx;
    job.guid = item.Guid;
    job.clubId = running_->club;
    job.message = item.UserMSG;
    job.attachments = item.UserAttach;
    job.photoIds = item.PhotoIds;
    job.link = item.UserLink;
    job.sign = item.UserSign;
    job.fromGroup = item.FromGroup.value_or(options_.OPT_SendByGroup);
    job.publishDate = UnixTimeOf(item);
    job.userDelete = item.DeleteAsked;
    job.vkPostId = item.VKPostId;
    job.vkPrint = item.VKPrint;
    job.vkDate = item.VKDate;
    job.now = skedlo::VKNowSecs();  // compared with VK's dates
    // A post of the program's own is never taken for this one.
    job.claimed = ledger_.PostsOf(running_->club, {item.Guid});
    job.own = OwnPosts(running_->club, item);
    if (kind == TPublicationJob::Lookup || kind == TPublicationJob::HandOffLookup) {
        job.attempts = {item.AttemptTime, item.GuidSince};
        job.twins = TwinsOf(item, running_->club);
    }
    return job;
}

namespace {

TSoughtPost ContentOf(const TMyVKItems& item) {
    TSoughtPost post;
    post.text = item.UserMSG;
    post.photos = PhotosOnVK(item);
    post.link = item.UserLink;
    return post;
}

}  // namespace

QList<TSoughtPost> PublicationEngine::SentTwinsIn(const QString& club,
                                                  const QString& except) const {
    QList<TSoughtPost> twins;
    for (const TMyVKItems& other : queue_.Items()) {
        const TLife life = Life(other);
        const bool sent =
            life == TLife::Sending || (life == TLife::Unknown && other.AttemptTime != 0);
        if (!sent || other.IDx == except || other.ClubID != club) continue;
        // Its own wall.post went with no answer (an unknown one's too): VK dated the copy
        // when it took it.
        TSoughtPost twin = ContentOf(other);
        twin.times = {other.AttemptTime, other.GuidSince};
        twin.times.removeAll(0);
        if (!twin.times.isEmpty()) twins << twin;
    }
    return twins;
}

QList<TSoughtPost> PublicationEngine::TwinsOf(const TMyVKItems& item, const QString& club) const {
    QList<TSoughtPost> twins;
    for (const TSoughtPost& twin : SentTwinsIn(club, item.IDx)) {
        if (WallText(twin.text) == WallText(item.UserMSG)) twins << twin;
    }
    for (const TMyVKItems& other : queue_.Items()) {
        if (other.IDx == item.IDx || WallText(other.UserMSG) != WallText(item.UserMSG)) continue;
        const TLife life = Life(other);
        const bool handedOff = life == TLife::HandingOff && other.ClubID == club;
        const bool held =
            (life == TLife::Postponed || life == TLife::EditPending || life == TLife::Deleting) &&
            other.State == TPostState::Postponed && HeldIn(other) == club;
        if (!handedOff && !held) continue;
        // VK publishes it at its time, perhaps without naming its postponed post.
        TSoughtPost twin = ContentOf(other);
        twin.times = {UnixTimeOf(other), other.VKDate};
        twin.times.removeAll(0);
        if (!twin.times.isEmpty()) twins << twin;
    }
    return twins;
}

TWatchedPost PublicationEngine::WatchedOf(const TMyVKItems& item) const {
    TWatchedPost watched;
    watched.id = item.VKPostId;
    watched.sought.text = item.UserMSG;
    watched.sought.photos = PhotosOnVK(item);
    watched.sought.link = item.UserLink;
    watched.sought.times << UnixTimeOf(item);
    if (item.VKDate != 0) watched.sought.times << item.VKDate;
    watched.sought.vkDate = item.VKDate;
    // An edit VK has not confirmed: its copy may still be the version VK last showed.
    if (item.VKPrint != LocalFingerprint(item)) watched.sought.vkPrint = item.VKPrint;
    watched.sought.own = OwnPosts(HeldIn(item), item);
    return watched;
}

bool PublicationEngine::RefusedAsNotMadeHere(TMyVKItems& item, const QString& club) {
    if (!guarded_ || ledger_.Contains(club, item.VKPostId)) return false;
    TEventData data;
    data.failure = NotMadeHereFailure(club, item.VKPostId);
    Apply(item, TLifeEvent::NotMadeHere, data);
    return true;
}

QStringList PublicationEngine::OwnPosts(const QString& club, const TMyVKItems& item) const {
    QStringList own = ledger_.PostsFor(club, item.Guid);
    own.removeAll(item.VKPostId);  // its postponed copy, which is what is looked for
    return own;
}

void PublicationEngine::Dispatch(TPublicationJob job) {
    if (thread_ == nullptr) {
        thread_ = new QThread(this);
        thread_->setObjectName(QStringLiteral("publication"));
        worker_ = new PublicationWorker(log_);  // lives on the thread, deleted when it ends
        worker_->moveToThread(thread_);
        connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
        connect(worker_, &PublicationWorker::photosUploaded, this,
                &PublicationEngine::OnPhotosUploaded);
        connect(worker_, &PublicationWorker::finished, this, &PublicationEngine::OnFinished);
        thread_->start();
    }
    job.id = ++lastJob_;
    running_->id = job.id;
    const bool nextStep = running_->kind != job.kind;
    running_->kind = job.kind;
    // The row says which step is under way (its photos, then the wall.post).
    if (nextStep && !job.key.isEmpty()) emit postChanged(job.key);
    job.token = token_;
    job.apiTimeouts = apiTimeouts;
    job.uploadTimeouts = uploadTimeouts;
    if (log_ != nullptr) log_->WriteLog(JobStartLine(job, PostForLog()), LogInfo);
    PublicationWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, job] { worker->Run(job); }, Qt::QueuedConnection);
}

void PublicationEngine::BeginWallPost(TMyVKItems& item) {
    // From here VK may have the post: so says the file before the request goes out, so a
    // crash or a lost answer leads to a look at the wall, never to a second post.
    const TLifeEvent event = running_->handOff ? TLifeEvent::HandOffGoes : TLifeEvent::PostGoes;
    const TLife from = Life(item);
    // Handing posts to VK was switched off, or the post moved, while its photos went up: it is
    // not handed off; the next tick decides anew.
    if (running_->handOff && from == TLife::Pending &&
        (!QualifiesForHandOff(item) || item.ClubID != running_->club)) {
        Save();
        return EndJob();
    }
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(from, event);
    if (!cell) return EndJob();
    lifecycle::CountReached(from, event);
    const TMyVKItems before = item;
    lifecycle::SetLife(item, cell->to);
    // By VK's clock: the look-up after a lost answer reads the wall from about this moment,
    // and VK dates the post by its own clock. Before this run's first answer the computer's
    // clock stands in for VK's and may be minutes off: the mark is put early enough that the
    // look-up still reaches the post.
    item.AttemptTime =
        skedlo::VKNowSecs() - (skedlo::VKClockKnown() ? 0 : kUnknownClockSlackSeconds);
    // VK's hour without duplicates runs from the first wall.post under the guid; an
    // unknown clock counts it from the early mark, so the hour ends sooner, never later.
    if (item.GuidSince == 0) item.GuidSince = item.AttemptTime;
    // A post queued before each post had its sender goes out as the global option says now;
    // from here its row keeps showing that.
    if (!item.FromGroup) item.FromGroup = options_.OPT_SendByGroup;
    const QString key = item.IDx;
    if (saveLater_) {
        // The post stays this job's until the save ends: nothing else starts meanwhile.
        const quint64 mark = ++markSaves_;
        emit postChanged(key);
        QPointer<PublicationEngine> alive(this);
        return saveLater_([alive, mark, key, before](const QString& error) {
            // Only the save this job waits for, and only once.
            if (!alive || alive->markSaves_ != mark || !alive->IsBusyWith(key)) return;
            ++alive->markSaves_;
            alive->MarkSaved(key, before, error);
        });
    }
    MarkSaved(key, before, save_ ? save_() : QString());
}

void PublicationEngine::MarkSaved(const QString& key, const TMyVKItems& before,
                                  const QString& error) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return EndJob();
    if (!error.isEmpty()) {
        // Nothing goes out whose mark did not reach the disk.
        *item = before;
        emit saveFailed(error);
        TEventData data;
        data.failure.failure = {TFailureKind::Transient, 0,
                                QStringLiteral("Очередь не сохраняется — публикация отложена"),
                                error};
        return Apply(*item, TLifeEvent::MarkNotSaved, data);
    }
    if (!stopped_.isEmpty()) {
        // Another instance took over meanwhile: the mark stays, the next look decides.
        return EndJob();
    }
    Dispatch(JobFor(*item, TPublicationJob::Sending(running_->handOff)));
}

void PublicationEngine::OnPhotosUploaded(quint64 jobId, const QString&,
                                         const QMap<int, QString>& photoIds) {
    if (!running_ || jobId != running_->id) return;
    TMyVKItems* item = Current();
    if (item == nullptr) return;
    // The photos belong to the post: a retry, even after a restart, uses them again.
    item->PhotoIds.insert(photoIds);
    Save();
    emit postChanged(item->IDx);  // the row counts the photos up
}

void PublicationEngine::EndJob() {
    const QString key = running_ ? running_->key : QString();
    running_.reset();
    emit postChanged(key);
    emit busyChanged(false);
}

void PublicationEngine::Save() {
    if (saveLater_) {
        QPointer<PublicationEngine> alive(this);
        return saveLater_([alive](const QString& error) {
            if (alive && !error.isEmpty()) emit alive->saveFailed(error);
        });
    }
    if (!save_) return;
    const QString error = save_();
    if (!error.isEmpty()) emit saveFailed(error);
}

PublicationEngine::TVKCheck PublicationEngine::CheckOf(const TMyVKItems& item) const {
    if (item.State != TPostState::Postponed || confirmed_.contains(item.IDx)) return TVKCheck::Seen;
    // One being taken back or deleted: that job finds out what VK did with it.
    if (IsLeavingVK(item)) return TVKCheck::Seen;
    const QString club = HeldIn(item);
    if (lookedAt_.contains(club)) return TVKCheck::Seen;
    if (lookFailed_.contains(club)) return TVKCheck::Failed;
    if (!JobsMayRun()) return TVKCheck::NotChecked;
    return TVKCheck::Checking;
}
