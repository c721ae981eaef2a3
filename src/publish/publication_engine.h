#pragma once

#include "common/options.h"
#include "publish/post_lifecycle.h"
#include "publish/publication_job.h"
#include "publish/scheduler.h"
#include "publish/vk_post_ledger.h"
#include "queue/post_history.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class PublicationWorker;
class QThread;
class TWorkLog;

// What a job result, a command or a finding brings to the actions of the post's table.
struct TLifeEventData {
    TStepFailure failure;
    QString postId;
    const TVKWallPost* vk = nullptr;  // a finding: VK's version of the post
    bool keepEntry = false;           // the user's edit is on it: kept even with OPT_DelOnSend
};

// What a look at a community found of a post the editor or a question held at the time.
struct TDeferredFinding {
    lifecycle::TLifeEvent event = lifecycle::TLifeEvent::FoundPublished;
    QString postId;
    TVKWallPost vk;
};

// Everything between "a post is due" and "VK has it". At each tick it starts at most one
// job: a post whose wall.post may have gone through is first looked for on the wall; else
// the earliest due pending post that is not waiting out a pause goes. Each job runs on the
// worker's thread on a copy of the post; its result is applied here, on the queue's thread,
// to the entry found by key, and the queue is saved at once. It is the only code that
// changes a post's publication state, and it does so only as the table of post_lifecycle.h
// says.
class PublicationEngine : public QObject {
    Q_OBJECT
public:
    // Saves the queue; returns why it failed, empty when it did not.
    using SaveQueue = std::function<QString()>;
    // Saves the queue off the window's thread and tells how it went, later, on this thread.
    using SaveQueueLater = std::function<void(std::function<void(const QString& error)> done)>;

    PublicationEngine(TMyPostHistory& queue, const TOptions& options, SaveQueue save,
                      QObject* parent = nullptr);
    ~PublicationEngine() override;

    THttpTimeouts apiTimeouts{15, 60};
    THttpTimeouts uploadTimeouts{15, 300};

    // The file that lists the VK posts this program made; from then on no call changes a VK
    // post that is not on it. A first start with the file adopts the posts the queue says VK
    // has. Called once the queue is loaded.
    void SetLedgerFile(const QString& path);
    // Writes the posts a failed write kept from that file; why it failed again, or empty.
    QString RetryLedger() { return ledger_.WriteUnwritten(); }
    bool LedgerUnwritten() const { return ledger_.HasUnwritten(); }
    // From now on the queue is saved off the window's thread: a wall.post or a hand-off goes
    // out only once the save of its mark has ended well.
    void SetSaveLater(SaveQueueLater saveLater) { saveLater_ = std::move(saveLater); }
    // Where the worker's VK client writes its log lines.
    void SetLog(TWorkLog* log) { log_ = log; }
    // The token the jobs use; a new one lifts the pause after VK refused the old one.
    void SetToken(const QString& token);
    // The user has signed in again: publishing goes on, whatever the token.
    void SignedIn(const QString& token);
    // Starts the next job when nothing runs.
    void Tick();
    // From now on no job starts in this run: another instance of the program may work on the
    // same queue. `reason` is what the window shows.
    void StopAllJobs(const QString& reason) { stopped_ = reason; }
    QString StoppedReason() const { return stopped_; }
    // Publishing waits for rights VK did not give the token (account.getAppPermissions):
    // `all` holds every job, `photos` every post that still has a photo to upload. With
    // `noWall`, VK's error 15 is told as the token's missing right, not as the community's.
    struct TRightsHold {
        bool all = false;
        bool photos = false;
        bool noWall = false;
    };
    void HoldForRights(const TRightsHold& hold) { rightsHold_ = hold; }
    const TRightsHold& RightsHold() const { return rightsHold_; }

    bool IsBusy() const { return running_.has_value(); }
    bool IsBusyWith(const QString& key) const { return RunningOn(key) != nullptr; }
    // The step under way of the busy post, and whether it goes to VK's postponed posts (its
    // photos and the wall.post with its time), for the row to show what is under way.
    TPublicationJob::Kind BusyKind() const {
        return running_ ? running_->kind : TPublicationJob::Photos;
    }
    bool IsHandingOff() const { return running_ && running_->handOff; }

    // The user's commands; false when refused (the post runs, is unknown or VK may have it).
    // A post VK holds among its postponed posts is published there at once.
    bool PublishNow(const QString& key);
    // Whether "delete from the wall too" applies: a published post the program made, whose
    // community and id are known.
    bool MayDeleteFromWall(const QString& key) const;
    // Removes a post from VK's postponed posts (or a published one from the wall), then from
    // the queue; false when refused.
    // When VK refuses, the entry stays, marked so.
    bool DeleteFromVK(const QString& key);
    // The user edited a post VK holds; `before` is the post as it was. The edit goes to VK
    // (wall.edit), or, when the community changed or its time is too close, the post is taken
    // back from VK and handed off again if it qualifies. Called while the editor's hold is
    // still on: what a look at the community found meanwhile is applied first, so an edit of
    // a post VK published meanwhile stays an edit of a published post. Returns where the post
    // stands then.
    lifecycle::TLife PostponedEdited(const QString& key, const TMyVKItems& before);
    // The option went off: every post VK holds is taken back (wall.delete) and becomes local.
    void TakeBackAll();
    // The post's hand-off is on its way or its answer was lost, and the user edited it: once
    // its fate is known, what VK holds of it is taken back, and the edit is applied.
    void TakeBackOnceKnown(const QString& key);
    // The option went on: posts VK refused are offered again.
    void OfferRefusedAgain();
    // Local posts VK would refuse as they stand (more photos and videos than a post may
    // have, or a longer text than it takes) fail before anything of them is uploaded; the
    // controller calls it when posts come in (start, a loaded file, a drop, an undo), and each
    // post is checked again when its turn comes.
    void FailUnacceptable();
    // Whether a post would be handed to VK now.
    bool QualifiesForHandOff(const TMyVKItems& item) const;
    // VK changed this post in its own interface (seen by the last reconcile of this run).
    bool ChangedInVK(const QString& key) const { return changedInVK_.contains(key); }
    // What the program knows in this run of a post VK holds. VK may have published, changed or
    // deleted it while the program was closed: until a look at its community has compared it
    // with VK (or VK confirmed it since the start), the row says so instead of what the file
    // says.
    enum class TVKCheck {
        Seen,        // compared with VK in this run, or not a post VK holds
        Checking,    // the first look at its community is still to come, and it will come
        NotChecked,  // no look can run now (no sign-in, publishing stopped or held)
        Failed,      // the last look at its community failed; another follows in a minute
    };
    TVKCheck CheckOf(const TMyVKItems& item) const;
    // Why the last look at a community failed; empty when it did not.
    QString CheckFailure(const QString& club) const { return lookFailed_.value(club); }
    // A post VK's limit of posts a day stopped goes at `when` (tomorrow) instead; false when
    // refused (it is not such a post, or it runs).
    bool MoveToTomorrow(const QString& key, const QDateTime& when);
    // The user moved the post to another day or time (the calendar): a local post just waits
    // for it, a post VK holds gets one wall.edit with the new time. Returns why it was
    // refused (published, failed, under way, in the past or within ten minutes), or empty.
    QString Reschedule(const QString& key, QDate day, QTime time);
    // Why Reschedule would refuse that move, or empty; nothing changes.
    QString RescheduleRefusal(const QString& key, QDate day, QTime time) const;
    // A published post becomes a new publication: at once, or at its own time.
    bool PublishAgain(const QString& key, bool now = true);
    // The entry was edited or removed: its pause, any pending "publish now" and its hold as a
    // missed post go.
    void Forget(const QString& key);
    // Posts whose time passed long ago while the program could not publish them: none of them
    // starts until the user says what becomes of it.
    void HoldMissed(const QStringList& keys);
    bool IsMissedHeld(const QString& key) const { return missed_.contains(key); }
    // The user's answer about missed posts: they go out as due posts do, one per tick...
    void ReleaseMissed(const QStringList& keys);
    // ...or stay in the queue, "пропущена", until edited or published now.
    void LeaveMissed(const QStringList& keys);
    // While the editor or a question is open on a post, no job starts on it, and what a look
    // at its community finds waits until the last hold is released.
    void Hold(const QString& key);
    void Release(const QString& key);
    bool IsHeld(const QString& key) const { return holds_.value(key) > 0; }
    // The post is being taken back or deleted from VK's postponed posts: neither the editor
    // nor a delete may start on it until that ends.
    bool IsLeavingVK(const QString& key) const;
    bool IsLeavingVK(const TMyVKItems& item) const;

    // What the rows show.
    int Attempts(const QString& key) const { return backoff_.Attempts(key); }
    QDateTime NextAttempt(const QString& key) const { return backoff_.NextTry(key); }
    bool IsWaitingForSignIn() const { return authPaused_; }
    QDateTime HeldAllUntil() const { return holdAllUntil_; }

signals:
    void postChanged(const QString& key);
    void busyChanged(bool busy);
    // A post failed for good (shown once in the tray).
    void postFailed(const QString& key, const QString& text);
    // VK no longer takes the token: publishing waits for a new sign-in (asked once).
    void signInRequired();
    void saveFailed(const QString& text);

private:
    using TEventData = TLifeEventData;
    // The running job when it is on this post.
    const TRunningJob* RunningOn(const QString& key) const {
        return running_ && !key.isEmpty() && running_->key == key ? &*running_ : nullptr;
    }
    // `now`: the user's "publish now", which publishes at once whatever the post's time.
    // `key` by value: the caller's is often the entry's own, which the queue's first change
    // in here (a copy-on-write of entries a save still shares) would free.
    void Start(QString key, bool now = false);
    void StartReconcile(const QString& club);
    // Sends the running job's next step, of this kind, on its way; each kind's own preparation
    // is here. `item` is the job's post (none for a look at a community).
    void Run(TPublicationJob::Kind kind, TMyVKItems* item);
    // The job that compares the community's postponed posts with the queue; a post there the
    // program never made is stopped instead of watched.
    TPublicationJob ReconcileJob(const QString& club);
    TWatchedPost WatchedOf(const TMyVKItems& item) const;
    void ApplyReconcile(const TPublicationResult& result);
    void ApplyFinding(TMyVKItems& item, const TDeferredFinding& finding, bool batch,
                      bool keepEntry = false);
    lifecycle::TLife Life(const TMyVKItems& item) const;
    // Fails a local post VK would refuse (batch: the caller saves); true when it did.
    bool FailIfUnacceptable(TMyVKItems& item, bool batch);
    void TakeBackWished();
    // Moves the post as the table says and does the cell's actions; `batch` leaves the save
    // and the job's end to the caller, which applies one event to many posts.
    void Apply(TMyVKItems& item, lifecycle::TLifeEvent event, const TEventData& data = {},
               bool batch = false);
    void DoActions(TMyVKItems& item, unsigned actions, const TEventData& data);
    // When a post marked published went out, as well as the program can tell (Unix time).
    qint64 WentOutAt(const TMyVKItems& item, const TEventData& data) const;
    void ContinueWith(TMyVKItems& item, lifecycle::TThen then);
    TPublicationJob JobFor(const TMyVKItems& item, TPublicationJob::Kind kind) const;
    // The user asked for this post: it goes as soon as nothing else runs, without a pause.
    void GoNext(const QString& key);
    void Dispatch(TPublicationJob job);
    void BeginWallPost(TMyVKItems& item);
    // The mark's save ended: the post goes out, or, when the mark is not on disk, it does not.
    void MarkSaved(const QString& key, const TMyVKItems& before, const QString& error);
    void OnPhotosUploaded(quint64 jobId, const QString& key, const QMap<int, QString>& photoIds);
    void OnFinished(const TPublicationResult& result);
    // What a look for a lost wall.post or hand-off leads to, beyond what it found: VK's guid
    // decides between copies the look cannot tell apart while it holds; after that, a copy not
    // found or still undecided after kUndecidedLooks looks stops the post as unknown.
    lifecycle::TLifeEvent AfterLook(const TMyVKItems& item, const TPublicationResult& result,
                                    lifecycle::TLifeEvent event, TLifeEventData& data);
    // The program's other posts in the community with the same content that VK may have put
    // on its wall by now: handed off, or sent with their answer lost.
    QList<TSoughtPost> TwinsOf(const TMyVKItems& item, const QString& club) const;
    // Of those, the ones sent with their answer lost (or unknown since), by their attempts.
    QList<TSoughtPost> SentTwinsIn(const QString& club, const QString& except = {}) const;
    void EndJob();
    void Save();
    void NoteMade(const QString& club, const QString& id, const QString& guid);
    QStringList OwnPosts(const QString& club, const TMyVKItems& item) const;
    // No call changes a VK post missing from the list of the program's posts, whatever the
    // queue's file says, at a job's start or when a job goes on to the next: the post is
    // stopped instead (true).
    bool RefusedAsNotMadeHere(TMyVKItems& item, const QString& club);
    bool MayStart(const TMyVKItems& item, const QDateTime& now) const;
    TMyVKItems* Current();
    // The running job's post as the work log names it (its community: the one the job goes
    // to); empty when the job has no post.
    QString PostForLog();
    // Nothing holds every job back (a refused sign-in, no token, publishing stopped, the
    // sign-in's rights).
    bool JobsMayRun() const;

    TMyPostHistory& queue_;
    const TOptions& options_;
    SaveQueue save_;
    SaveQueueLater saveLater_;
    quint64 markSaves_ = 0;  // tells a mark's save from a later one of another job
    QString token_;
    TWorkLog* log_ = nullptr;
    QThread* thread_ = nullptr;
    PublicationWorker* worker_ = nullptr;

    std::optional<TRunningJob> running_;
    quint64 lastJob_ = 0;
    TPublishBackoff backoff_;
    QStringList forced_;  // "publish now", in the order asked
    QHash<QString, int> holds_;
    QSet<QString> missed_;
    bool authPaused_ = false;
    QString stopped_;
    bool signInAsked_ = false;
    TRightsHold rightsHold_;
    QDateTime holdAllUntil_;
    QHash<QString, QDateTime> nextReconcile_;  // community -> when to look at it again
    QSet<QString> changedInVK_;
    QHash<QString, TDeferredFinding> deferred_;  // findings of held posts, until released
    TVKPostLedger ledger_;                       // the VK posts this program made
    bool guarded_ = false;                       // calls on VK posts only on ledger_'s
    QHash<QString, QDateTime> lastReconcile_;
    QSet<QString> lookedAt_;              // communities compared with VK in this run
    QHash<QString, QString> lookFailed_;  // community -> why its last look failed
    QSet<QString> confirmed_;             // keys of posts VK confirmed holding in this run
    QHash<QString, int> undecidedLooks_;  // key -> looks in a row that could not tell its copy
    static constexpr int kUndecidedLooks = 3;
    static constexpr int kReconcileSeconds = 300;
};
