#pragma once

#include "queue/post_history.h"

#include <QDateTime>
#include <QString>

#include <memory>

// What the controller's commands report, as plain values: the window turns them into its own
// words, tests read them as they are.

// Why a command on a post is refused while something runs on it; None when nothing does.
enum class TBusyRefusal {
    None,
    NoSuchPost,   // the entry is gone
    Publishing,   // the engine's job runs on it
    LeavingVK,    // it is being taken back or deleted from VK's postponed posts
    MaybeOnWall,  // a wall.post of it may have gone through: the wall is looked at first
};

enum class TPublishOutcome {
    Refused,  // unknown, published, under way, or VK may have it
    Started,  // it goes with the next tick
    Queued,   // it goes right after the publication under way
};

enum class TEditOutcome {
    Stored,              // the edit is in the queue and goes out as edited
    OnWall,              // the post was published before: the edit stays in the queue
    PublishedMeanwhile,  // VK published it while the editor was open: the edit stays here
};

enum class TDeleteOutcome {
    Refused,       // gone, or a job runs on it
    Changed,       // its standing with VK changed while the question was open: ask again
    Deleted,       // gone from the queue; Ctrl+Z brings it back
    LeavingVK,     // VK's copy is being deleted; the entry goes once VK has let go of it
    VKRefusedNow,  // VK's copy cannot be deleted now: nothing was deleted
};

struct TUndoOutcome {
    enum Kind { Nothing, Restored, RestoredAsLocal } kind = Nothing;
    QString key;
};

// How the posts a drop brought are queued.
struct TImportedPosts {
    QString lastKey;
    QDateTime first;
    QDateTime last;
    int count = 0;
};

// A queue file left empty by a save cut short, whose earlier copy still holds posts.
struct TLeftoverOffer {
    QString file;
    int count = 0;
    std::shared_ptr<TMyPostHistory> posts;
};

// What reading the queue and the options at start found.
struct TStartLoad {
    // Said at once: the queue file could not be read whole (problems, where it was kept aside
    // or why nothing will be written over it).
    QString fileProblem;
    // Options whose stored values were unreadable and fell back to their defaults.
    QString optionsProblem;
    // A status bar line (a leftover copy kept aside, or one with nothing in it).
    QString note;
    TLeftoverOffer leftover;  // count > 0: asked whether its posts come back
};

// Where the user's answer to the missed-posts question leaves them.
enum class TMissedAnswer { PublishOneByOne, Spread, Leave };
