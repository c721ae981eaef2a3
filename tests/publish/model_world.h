#pragma once

#include "common/options.h"
#include "common/work_log.h"
#include "controller/post_controller.h"
#include "publish/publication_engine.h"
#include "publish/token_renewal.h"
#include "queue/post_history.h"
#include "standin.h"
#include "support/full_disk.h"
#include "vkapi/vk_client.h"

#include <QDateTime>
#include <QHash>
#include <QSemaphore>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One step of a random run: a user's command, something VK does, a fault, a kill or a tick.
// Its numbers pick the post and the variant when the step runs, so a step stays meaningful in
// a shortened list.
struct TModelStep {
    enum Kind {
        Add,
        Edit,
        Move,
        Delete,
        DeleteFromVK,
        PublishNow,
        PublishAgain,
        OptionOn,
        OptionOff,
        DelOnSend,
        Tick,
        Advance,
        Fault,
        Restart,
        KillDuringJob,
        VKDeletes,
        VKEdits,
        EditWhileVKActs,
        SignIn,
        FaultNow,  // a fault for the job the next tick starts
        DiskFull,  // the queue file's writes fail from now on
        DiskFreed,
        PostponedIdShown,      // whether VK names the postponed post a published one came from
        OthersPost,            // someone else posts on a wall, at times a look-alike of ours
        VKDeletesPublished,    // an administrator deletes a published post in VK
        FileEditedByHand,      // with the program closed: a community or a VK id made up
        CommandMeetsFault,     // a command on a post VK holds, whose first call meets a fault
        KillChild,             // the engine runs in a process of its own, killed with SIGKILL
        Hang,                  // a call VK carries out only after the program gave up waiting
        VKActsMeanwhile,       // a change to a post VK holds waits; VK publishes or deletes it
        StuckThenHandEdited,   // a post in mid-change when the program closes; its file edited
        LookupRefusedForGood,  // a lost answer, and VK refuses every look at the wall after it
        SignOutWhileRenewing,  // a VK ID sign-in's renewal waits for VK; the user signs out
        // Only in the tour's fixed lists, so the seeds' lists stay as they were:
        LeaveMissed,     // the user keeps a post missed while the program was off
        DeleteFromWall,  // the user deletes a published post from the wall too
        MoveToTomorrow,  // VK's limit of posts a day stops a post; the user moves it a day on
        Reschedule,      // the user drags a post in the calendar to another time (or the past)
        // A tick, and a user's command while the job it started runs. The seeds reach it
        // through a Tick's spare bits (an odd a), so their lists stay as they were.
        CommandInFlight,
        ClockOffset,         // VK's clock and the computer's part: up to ten minutes either way
        OthersPostponed,     // another administrator's postponed post, at times a look-alike
        VKEditsPublished,    // an administrator changes a published post's text in VK
        FaultAfterHandling,  // VK carries a call out, then answers error 10 or HTTP 5xx
        ManyPostponed,       // more postponed posts in a community than one page lists
    };
    static constexpr int kKindCount = ManyPostponed + 1;
    Kind kind = Tick;
    uint32_t a = 0;
    uint32_t b = 0;
};

std::string Describe(const TModelStep& step);
QString Normalized(QString text);

// What the engine's own process needs of the world that starts it, passed in its environment.
struct TModelChildSetup {
    qint64 now = 0;
    qint64 room = -1;  // bytes the queue file may take; -1: the disk has room
    bool handOff = false;
    bool delOnSend = false;
    QString token;

    static TModelChildSetup FromEnvironment();
    QStringList Environment() const;
};

// The engine as the model runs it: short waits, no pause between photos, the list of the
// program's posts in the folder.
void ConfigureForModel(PublicationEngine& engine, const QString& token, const QString& folder);
std::vector<TModelStep> GenerateSteps(uint64_t seed, int count);
// How many user commands the worlds of this process issued while a job ran.
long CommandsWhileBusy();
// The program as the model starts it: the controller on these files, its ticks stopped (the
// caller ticks), the queue on `disk`, the options the model's, missed posts let go one by one
// as soon as they are found (the user's answer), a leftover copy's posts taken back.
std::unique_ptr<TPostController> StartModelProgram(TVKClient& client, TWorkLog& log,
                                                   const QString& folder, FullDisk& disk,
                                                   const TOptions& options);
// One tick of the publishing timer, as the window's timer gives it; the timer stays stopped.
void TickLikeTheTimer(TPostController& controller);

// The program's controller (its queue file, engine, saves and ticks) and VK client against a
// stand-in of its own, driven step by step as the window and VK would: every user command
// goes through the controller's functions the window calls, a restart ends the controller
// and makes a new one. The invariants are checked after each step.
class TModelWorld {
public:
    explicit TModelWorld(const QString& folder);
    ~TModelWorld();
    bool Started() const { return started_; }

    void Do(const TModelStep& step);
    // Empty when every invariant holds; else what broke.
    QString Check();
    // Faults cleared, a new sign-in, the clock moved past every pause and look, jobs run until
    // nothing is left to do; then the saved queue must equal what VK holds.
    QString SettleAndCompare();

private:
    void StartProgram();
    void StopProgram();  // the program ends: its saves finish, the controller goes
    void Restart();
    void SetHandOff(bool on);
    void RunTick();
    void CommandInFlight(const TModelStep& step);
    void PublishNowLikeTheWindow(int index);
    void WaitIdle();
    void Advance(int seconds);
    int Pick(uint32_t n) const;  // an entry's index, or -1 when the queue is empty
    bool WindowRefuses(const QString& key) const;
    TMyVKItems EditorResult(const TMyVKItems& before, uint32_t variant, bool move) const;
    void AcceptEdit(const TMyVKItems& before, const TMyVKItems& post);
    void EditLikeTheWindow(int index, uint32_t variant, bool move);
    void DeleteLikeTheWindow(int index, bool fromVK);
    void CommandMeetsFault(const TModelStep& step);
    void KillChild(uint32_t afterMs);
    void Hang(const TModelStep& step);
    void VKActsMeanwhile(const TModelStep& step);
    void StuckThenHandEdited(const TModelStep& step);
    void LookupRefusedForGood(const TModelStep& step);
    void SignOutWhileRenewing(const TModelStep& step);
    bool SignInWithVKID();  // as the browser and the sign-in window do; the session kept
    void SignIn();          // the user signs in (again): publishing may go on
    QString CurrentToken() const { return signedOut_ ? QString() : token_; }
    int HeldIndex(uint32_t n) const;                       // a post VK holds, or -1
    void DeleteFromWall(const vkstandin::WallPost& post);  // an administrator's doing
    // With the program closed, a community (or else VK's id) made up; then the next start.
    void EditFileByHand(int index, bool community, uint32_t variant);
    static QString TokenOf(const QString& text);
    std::vector<vkstandin::WallPost> AllWalls() const;
    std::vector<vkstandin::WallPost> AllPostponed();
    void NoteMadePosts();
    // VK's time: the program's clock and the offset between them.
    int64_t VKNow() const { return now_.toSecsSinceEpoch() + clockOffset_; }
    void OthersPostponed(const TModelStep& step);
    void NoteTakeBack(const TMyVKItems& item);
    QString CheckPublishedCopies();
    QString CheckTakenBack();
    QString CheckEveryPostOut();

    QString folder_;
    std::unique_ptr<vkstandin::Standin> standin_;
    bool started_ = false;
    QString token_ = QStringLiteral("vk1.a.standin-token");
    QDateTime now_;
    TOptions options_;  // the model's options, set on the controller at each start
    // The program: its VK client, log and controller, made anew at each start.
    TWorkLog log_;
    std::unique_ptr<TVKClient> client_;
    std::unique_ptr<TPostController> controller_;
    TMyPostHistory* queue_ = nullptr;      // the controller's queue
    PublicationEngine* engine_ = nullptr;  // the controller's engine
    QStringList photos_;
    QStringList addedPhotos_;  // photos only edits add: each one a new upload
    int nextToken_ = 0;

    // What the user asked: publications per post (a "publish again" adds one), the texts each
    // post ever had (the user's or VK's), posts the user deleted, posts the user left to VK.
    QHash<QString, int> asked_;
    QHash<QString, QSet<QString>> texts_;
    QSet<QString> deleted_;
    QSet<QString> leftToVK_;
    QSet<QString>
        takenBack_;  // entries VK held when the user took them back, until the option is on
    std::set<std::pair<int64_t, int64_t>> made_;  // (community, post id) the program made
    QHash<QString, QSet<QString>> guidsOf_;       // each entry's publications (guids) over its life
    std::set<std::pair<int64_t, int64_t>> deletedInVK_;  // published posts an administrator deleted
    bool saveFailed_ = false;  // a save failed since the last one that worked: the user was told
    QString stuck_;            // a post left "publishing" though nothing can move it on
    QString wrongVersion_;     // what "publish now" put out, when it was not what the row showed
    QString unaskedTakeBack_;  // the option went off with a hand-off in flight, nothing asked
    qint64 room_ = -1;         // what the queue file may take (a full disk); -1: no limit
    FullDisk disk_;            // the queue file's disk, with room_ as its room
    // A VK ID sign-in whose renewal answers only when the step lets it.
    std::unique_ptr<TokenRenewal> renewal_;
    TVKIDSession vkidSession_;
    QSemaphore vkAnswers_;
    bool signedOut_ = false;         // the user signed out and has not signed in since
    size_t callsBeforeSignOut_ = 0;  // of the calls the stand-in recorded since the last check
    int64_t clockOffset_ = 0;        // VK's clock minus the computer's, in seconds
    bool manyPostponed_ = false;     // the page-filling postponed posts are made once a world
    // Published posts an administrator changed in VK: their text as VK published it.
    QHash<QString, QString> publishedText_;
    QSet<QString> copiesCompared_;  // "club_id" of published rows already held to their copy
    // Guids of VK copies the user took back (option off, a move): none may stay postponed
    // unless an entry still owns it; the token whose copy it was.
    QHash<QString, QString> takenBackGuids_;
    // Entries made per text (twins share one) and "publish again"s: the copies the wall needs.
    QHash<QString, int> wanted_;
};
