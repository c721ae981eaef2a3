#pragma once

#include "common/options.h"
#include "controller/command_outcomes.h"
#include "publish/held_post.h"
#include "publish/scheduler.h"
#include "queue/leftover_queue.h"
#include "queue/post_history.h"
#include "vkapi/vkid_sign_in.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CommunityListRefresh;
class MissingPhotoWatch;
class PublicationEngine;
class QTimer;
class RightsCheck;
class TokenRenewal;
class TQueueSaver;
class TVKClient;
class TWorkLog;
struct TDroppedPost;

// Everything beneath the window: the queue and the options, the engine that publishes, the
// saves, the sign-in's renewal and rights, the community list, the publishing tick, the load at
// start and a leftover queue. Every change to a post goes through one of its commands, which
// the window, the model test and the other tests call alike; each says what happened or why it
// was refused in plain values, and the questions it needs answered come as signals. It shows
// nothing and asks nobody.
class TPostController : public QObject {
    Q_OBJECT
public:
    // Where the queue lives; by default the data folder's files.
    struct TFiles {
        QString history;  // the queue file
        QString ledger;   // the VK posts this program made
    };
    static TFiles DataFolderFiles();

    TPostController(TVKClient& client, TWorkLog& log, TFiles files, QObject* parent = nullptr);
    ~TPostController() override;

    // State read by the rest of the program.
    std::unique_ptr<TMyPostHistory> VKHistory;  // the post queue
    TOptions Options;                           // the OPT_ options
    QDateTime LastPostDT;                       // the last chosen publication date and time
    QTimer* TimerSend = nullptr;                // 5 s publishing tick
    QTimer* TimerAutoSave = nullptr;            // 5 min auto-save tick
    QTimer* TimerSaveRetry = nullptr;           // 30 s: the queue saved again after a failure

    PublicationEngine* Engine() const { return engine_.get(); }
    TokenRenewal* Renewal() const { return renewal_; }
    RightsCheck* Rights() const { return rights_; }
    CommunityListRefresh* CommunityList() const { return communities_; }
    MissingPhotoWatch* PhotoWatch() const { return photoWatch_; }
    TVKClient& Client() const { return client_; }
    bool IsPublishing() const;
    // Why the last attempt to publish this entry failed; empty when it did not.
    QString FailureOf(const QString& key) const;

    // Reads the queue file and the options, and starts the ticks. Once, at start.
    TStartLoad LoadQueueAndOptions();
    // The leftover copy's posts come back into the queue; its file goes once they are saved.
    // Returns why the save failed, empty when it did not.
    QString TakeBackLeftover(const TLeftoverOffer& offer);

    // Saves the queue to its file; throws EFileError.
    void BtnSaveClick();
    // Saves the queue after a change; returns why it failed (saveFailed tells it too), empty
    // when it did not.
    QString SaveQueueNow();
    // The engine's saves: off the window's thread; `done` hears how it went.
    void SaveQueueLater(std::function<void(const QString&)> done);
    bool SavesUnderWay() const;
    // Ends every write under way: the program ends with the queue on disk.
    void FlushSaves();
    // Writes LastPostDT to the settings.
    void SaveDateOptions();
    // The publication time proposed for a new post.
    QDateTime GetDTForSend() const { return ProposeDTForSend(Options, LastPostDT); }
    // The editor closed on this date and time: the next proposal starts there (OPT_SaveDT).
    void NotePickedTime(const QDateTime& when);

    // The user's commands on posts.
    // A post held while the editor or a question is open on it; it lets go by itself.
    THeldPost Hold(const QString& key) const;
    // Why a command on this post is refused now.
    TBusyRefusal BusyRefusal(const QString& key) const;
    // A new post from the editor; returns its key.
    QString AddPost(const TMyVKItems& post);
    // The editor's post over the entry it opened on (`before`, found by its key), while the
    // editor's hold is on.
    TEditOutcome EditPost(const TMyVKItems& before, const TMyVKItems& post);
    // The entry goes from the queue, or with `fromVK` its VK copy first. `asked` is the post as
    // the question showed it: when its standing with VK changed since, nothing happens.
    TDeleteOutcome DeletePost(const QString& key, const TMyVKItems& asked, bool fromVK);
    // Ctrl+Z: the entry deleted last comes back as it was; one whose VK copy was deleted too
    // comes back as a local post.
    TUndoOutcome UndoDelete();
    // "Опубликовать сейчас" (also for a post that may be on the wall, after the question).
    TPublishOutcome PublishNow(const QString& key);
    // The engine's "publish now" alone; false when refused.
    bool PublishEntry(const QString& key);
    // A published post goes out again as a new publication, at once.
    bool PublishAgain(const QString& key);
    // ...or at the time of the editor's `post`, which is stored over it first.
    bool PublishAgainAt(const QString& key, const TMyVKItems& post);
    // A post VK's daily limit stopped goes tomorrow at its own time; the time it goes, or
    // nothing when refused.
    std::optional<QDateTime> MoveToTomorrow(const QString& key);
    // The calendar's move; why it was refused, empty when it was not.
    QString RescheduleRefusal(const QString& key, QDate day, QTime time) const;
    QString MovePost(const QString& key, QDate day, QTime time);
    // Posts of a drop, queued at these times; nothing when there are none.
    TImportedPosts ImportPosts(const QList<TDroppedPost>& posts, const QString& clubId,
                               const QList<QDateTime>& times);
    // A queue file's posts come in after those in the queue; throws EAppError.
    THistoryLoadReport LoadFile(const QString& file);
    // The queue into a file of the user's; throws EAppError.
    void SaveAs(const QString& file) const;

    // OPT_VKPostponed was changed (the settings dialog): on, posts VK refused are offered
    // again; off, true when posts VK holds could be taken back (the window asks).
    bool HandOffChanged(bool wasOn);
    // Every post VK holds is taken back and becomes local.
    void TakeBackAll();
    // The exit question's "Передавать в отложенные ВКонтакте": the option goes on and stays.
    void TurnHandOffOn();

    // Missed posts: due more than OPT_MissedTolerance minutes ago, at start and after the
    // clock jumped forward. They are held until the user answers; missedPostsFound says so.
    void LookForMissedPosts();
    QStringList MissedWaitingForAnswer() const { return missedWaiting_; }
    // The keys the question asks about (still held and queued); the waiting list empties.
    QStringList TakeMissedToAsk();
    // Of these, those still held and queued (the user may have acted meanwhile).
    QStringList StillMissed(const QStringList& keys) const;
    // The user's answer. For Spread, the new times from `from` on (never earlier than the
    // proposal now); returns them.
    QList<QDateTime> SettleMissed(const QStringList& keys, TMissedAnswer answer,
                                  int spacingMinutes = 0, const QDateTime& from = {});

    // Sign-in: a new token (any of the sign-in window's ways), the user's sign-out, and the
    // rights check's outcome applied to the engine.
    void TakeNewSignIn();
    void TakeKeptSignIn();
    void SignOut();
    void StartRightsCheck();
    void ApplyRightsHold();
    // Nothing goes to VK in this run, for this reason.
    void StopPublishing(const QString& reason);

    // One tick of the publishing timer: a due VK ID renewal, else the engine's next job.
    void TimerSendTimer();
    // Ends the ticks: the program is closing.
    void StopTicks();

signals:
    // The queue changed: what shows it shows it anew.
    void postsChanged();
    // A save ended: `error` says why it failed, empty when it went well.
    void saveOutcome(const QString& error);
    // Missed posts were found and are held: the user is asked what becomes of them.
    void missedPostsFound();
    // A publication ended: a close that waited for it may go on.
    void publicationEnded();
    // The rights check ended.
    void rightsChecked();
    // VK no longer takes the token and it cannot be renewed: the user is asked to sign in.
    void signInRequired();
    // A post failed for good, with why.
    void postFailed(const QString& key, const QString& text);
    // A VK ID sign-in was renewed and the client holds the new token.
    void signInRenewed(const QString& token, const TVKIDSession& session);
    // The community list was asked for again.
    void communitiesRefreshed(bool onDemand, const QString& problem, const QString& detail);
    // VK's answers showed the computer's clock minutes off VK's (once a run): what it means.
    void clockOffsetFound(const QString& text);

private:
    // Posts that came in (start, a loaded file, an undo, a drop): what VK would refuse fails
    // at once, what is long past waits for the user, photos gone meanwhile are marked.
    void PostsCameIn();
    void TimerAutoSaveTimer();
    void SayClockOffset();
    void NoteSaveOutcome(QString error);
    QString ReadQueueFile(TStartLoad& load);
    void Changed() { emit postsChanged(); }

    TVKClient& client_;
    TWorkLog& log_;
    TFiles files_;
    std::unique_ptr<PublicationEngine> engine_;
    std::unique_ptr<TQueueSaver> saver_;
    TokenRenewal* renewal_ = nullptr;              // keeps a VK ID sign-in alive
    RightsCheck* rights_ = nullptr;                // what VK lets the token do
    CommunityListRefresh* communities_ = nullptr;  // the user's communities, by name
    MissingPhotoWatch* photoWatch_ = nullptr;      // photo files gone from the disk
    bool queueFileBlocked_ = false;                // an unread queue file could not be kept aside
    bool saveFailing_ = false;  // the last save of the queue failed: logged once, tried again
    QStringList missedWaiting_;    // held missed posts the question has not settled yet
    QSet<QString> missedSettled_;  // released by the user: not asked about again this run
    QDateTime lastTick_;           // when the publishing timer last ticked
    bool clockOffsetSaid_ = false;
};
