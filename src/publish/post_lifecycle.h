#pragma once

#include "queue/post_records.h"

#include <QString>

#include <optional>

// A post's life between the queue and VK as one table: (where the post stands, what happened)
// gives where it stands next, what to note on it and which job follows. The engine turns job
// results, the user's commands and the reconcile's findings into events and does what the cell
// says; docs/post-lifecycle.md is the same table for people, and a test keeps the two equal.
namespace lifecycle {

// Where a post stands. The queue file stores it as State and HandOff.
enum class TLife {
    Pending,      // local: waits for its time
    Sending,      // a wall.post went or goes out: VK may have it on the wall
    HandingOff,   // a wall.post with publish_date went or goes out: VK may hold it
    Postponed,    // VK holds it among its postponed posts, as the row shows it
    EditPending,  // VK holds it; a local edit has not been confirmed by VK yet
    TakingBack,   // VK holds it; to be removed there, then a local post again
    Deleting,     // VK holds it (postponed, or on the wall); to be removed there, then from
                  // the queue
    Published,    // on the wall
    Failed,       // stopped for good without VK's copy; waits for the user
    Unknown,      // stopped: nobody can tell whether VK has it; the user looks at the wall
};
inline constexpr int kLifeCount = int(TLife::Unknown) + 1;

enum class TLifeEvent {
    // The wall.post is about to go out, once its mark is on disk; the mark did not get there.
    PostGoes,
    HandOffGoes,
    MarkNotSaved,
    BadCommunity,  // the community its job would go to is not a community id
    NotMadeHere,   // the VK post it would change is not one the program made
    // Results of each job: done, a passing fault, a refusal, an answer lost, a token refused.
    PhotosOk,
    PhotosTransient,
    PhotosPermanent,
    PhotosSignIn,
    PostOk,
    PostTransient,
    PostPermanent,
    PostUnknown,
    PostSignIn,
    LookupFound,
    LookupNotFound,
    // Not found once VK's guid may no longer refuse a duplicate: sent again, it could be twice.
    LookupTooLate,
    LookupTransient,
    LookupPermanent,
    LookupSignIn,
    HandOffOk,
    HandOffTransient,
    HandOffRefused,
    HandOffUnknown,
    HandOffSignIn,
    HandOffFound,
    HandOffFoundOnWall,
    HandOffNotFound,
    HandOffTooLate,
    HandOffLookupTransient,
    HandOffLookupPermanent,
    HandOffLookupSignIn,
    // The hand-off's look found VK holds none of it, and the post is no longer to be handed
    // off (handing posts to VK was switched off meanwhile): it stays local, never sent again
    // as a hand-off.
    HandOffWithdrawn,
    EditOk,
    EditTransient,
    EditRefused,
    EditSignIn,
    DeleteOk,
    DeleteTransient,
    DeleteRefused,
    DeleteSignIn,
    PublishHeldOk,
    PublishHeldTransient,
    PublishHeldRefused,
    PublishHeldSignIn,
    // The user's commands.
    EditedInPlace,  // text, photos or time changed; same community, still far enough ahead
    EditedMoved,    // another community, or a time too close for VK to keep it
    PublishNow,
    PublishAgain,
    DeleteAsked,      // remove from VK's postponed posts, or from the wall, too
    TakeBackAsked,    // handing posts to VK was switched off
    MissedLeft,       // its time passed while the program could not publish; the user keeps it
    MovedToTomorrow,  // VK's daily limit stopped it; the user moves it to the same time tomorrow
    // What a look at the community found of a post VK holds.
    FoundPublished,
    FoundDeletedInVK,  // gone from the postponed posts before its time, not on the wall
    FoundChangedInVK,
    FoundMissingInVK,  // gone from the postponed posts after its time, and not on the wall
};
inline constexpr int kEventCount = int(TLifeEvent::FoundMissingInVK) + 1;

// What the engine does besides moving the post.
enum TLifeAction : unsigned {
    TakeCopy = 1u << 0,       // VK holds the post: its id, community and version are kept
    MarkPublished = 1u << 1,  // on the wall with VK's id; removed when the options say so
    ClearCopy = 1u << 2,      // nothing of VK's is left; a new publication (new guid)
    KeepFailure = 1u << 3,    // the row shows what failed
    RetryLater = 1u << 4,     // tried again after a pause
    AskSignIn = 1u << 5,      // publishing waits for a new sign-in
    TellUser = 1u << 6,       // shown once in the tray
    NoteUnknown = 1u << 7,  // "состояние неизвестно — проверьте стену"
    NoteEditRefused = 1u << 8,  // VK keeps its version; the row says why
    NoteNotDeleted = 1u << 9,   // VK keeps the post; the row says so
    NoteDeletedInVK = 1u << 10,
    NoteRefused = 1u << 11,    // VK would not keep it: the program publishes it, not offered again
    TakeVKVersion = 1u << 12,  // the queue takes the text, photos and time VK shows
    RemoveEntry = 1u << 13,
    ClearFailure = 1u << 14,
    NoteMissingInVK = 1u << 15,  // "не найдена во ВКонтакте"
    // The delete from VK is no longer asked: the post stands where its entry says (postponed,
    // with its edit or take-back still to send).
    EndDeleteAsk = 1u << 16,
    // VK published its own version while the user's edit had not reached it: the row takes
    // the text, photos and link VK published, and the user's edit is kept beside them.
    KeepUnsentEdit = 1u << 17,
    // The hand-off's fate is not known yet: once it is, VK's copy is taken back (the entry
    // keeps the wish, also in the file).
    TakeBackOnceKnown = 1u << 18,
};

// The job that follows at once, in the same turn of the engine.
enum class TThen {
    Nothing,
    Resume,          // photos still to upload first, else the wall.post
    Post,            // the wall.post (or the hand-off) again, with the same guid
    Edit,            // wall.edit with the post as the row shows it
    PublishIfAsked,  // wall.post with the post's id, when the user asked to publish it now
};

struct TCell {
    TLife from;
    TLifeEvent event;
    TLife to;
    unsigned actions = 0;
    TThen then = TThen::Nothing;
};

// The cell for a post in `from` that meets `event`; none when the event cannot move it (the
// engine then changes nothing).
std::optional<TCell> Transition(TLife from, TLifeEvent event);

// Where a post stands, from what its entry holds and whether a delete from VK was asked.
TLife LifeOf(const TMyVKItems& item, bool deleteAsked = false);
// Writes the fields that store where a post stands; the engine's only way to move a post.
void SetLife(TMyVKItems& item, TLife life);

// The job a post in `life` runs when its turn comes; none when it waits for nothing.
enum class TJobToStart { None, Photos, WallPost, Lookup, HandOffLookup, Edit, Delete, PublishHeld };
TJobToStart JobToStart(TLife life, bool photosToUpload, bool publishNow);

// Names as docs/post-lifecycle.md writes them.
QString NameOf(TLife life);
QString NameOf(TLifeEvent event);
QString NameOf(TThen then);
QStringList ActionNames(unsigned actions);
// A cell as the document writes it: "To; Action, Action; then Job", or "—" for none.
QString CellText(TLife from, TLifeEvent event);

// How many times each cell was used since the program started, for the model test's report.
int TimesReached(TLife from, TLifeEvent event);
void CountReached(TLife from, TLifeEvent event);

}  // namespace lifecycle
