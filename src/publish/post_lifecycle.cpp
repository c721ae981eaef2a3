#include "publish/post_lifecycle.h"

#include <QStringList>

#include <array>

namespace lifecycle {

namespace {

using L = TLife;
using E = TLifeEvent;

constexpr unsigned kFail = KeepFailure;
constexpr unsigned kRetry = KeepFailure | RetryLater;
constexpr unsigned kSignIn = KeepFailure | AskSignIn;
constexpr unsigned kStop = KeepFailure | TellUser;

// Every cell that moves a post or makes the engine act. A failure of a post VK holds or may
// hold never makes it local: it keeps VK's copy, says what failed and retries or waits.
constexpr TCell kCells[] = {
    {L::Pending, E::PostGoes, L::Sending},
    {L::Pending, E::HandOffGoes, L::HandingOff},
    {L::Pending, E::MarkNotSaved, L::Pending, kRetry},
    {L::Pending, E::BadCommunity, L::Failed, kStop},
    {L::Pending, E::PhotosOk, L::Pending, 0, TThen::Post},
    {L::Pending, E::PhotosTransient, L::Pending, kRetry},
    {L::Pending, E::PhotosPermanent, L::Failed, kStop},
    {L::Pending, E::PhotosSignIn, L::Pending, kSignIn},
    {L::Pending, E::PublishNow, L::Pending, ClearFailure},
    {L::Pending, E::MissedLeft, L::Failed, KeepFailure},

    {L::Sending, E::PostOk, L::Published, MarkPublished},
    {L::Sending, E::PostTransient, L::Pending, kRetry},
    {L::Sending, E::PostPermanent, L::Failed, kStop},
    {L::Sending, E::PostUnknown, L::Sending, kRetry},
    {L::Sending, E::PostSignIn, L::Pending, kSignIn},
    {L::Sending, E::LookupFound, L::Published, MarkPublished},
    {L::Sending, E::LookupNotFound, L::Pending, 0, TThen::Resume},
    {L::Sending, E::LookupTooLate, L::Unknown, NoteUnknown | TellUser},
    {L::Sending, E::LookupTransient, L::Sending, kRetry},
    {L::Sending, E::LookupPermanent, L::Unknown, NoteUnknown | TellUser},
    {L::Sending, E::LookupSignIn, L::Sending, kSignIn},

    {L::HandingOff, E::HandOffGoes, L::HandingOff},
    {L::HandingOff, E::MarkNotSaved, L::HandingOff, kRetry},
    {L::HandingOff, E::HandOffOk, L::Postponed, TakeCopy},
    {L::HandingOff, E::HandOffTransient, L::Pending, kRetry},
    {L::HandingOff, E::HandOffRefused, L::Pending, kFail | NoteRefused},
    {L::HandingOff, E::HandOffUnknown, L::HandingOff, kRetry},
    {L::HandingOff, E::HandOffSignIn, L::Pending, kSignIn},
    {L::HandingOff, E::HandOffFound, L::Postponed, TakeCopy},
    {L::HandingOff, E::HandOffFoundOnWall, L::Published, MarkPublished},
    {L::HandingOff, E::HandOffNotFound, L::HandingOff, 0, TThen::Post},
    {L::HandingOff, E::HandOffTooLate, L::Unknown, NoteUnknown | TellUser},
    {L::HandingOff, E::HandOffLookupTransient, L::HandingOff, kRetry},
    {L::HandingOff, E::HandOffLookupPermanent, L::Unknown, NoteUnknown | TellUser},
    {L::HandingOff, E::HandOffLookupSignIn, L::HandingOff, kSignIn},
    {L::HandingOff, E::HandOffWithdrawn, L::Pending},
    // Taken back while its hand-off is on its way or its answer was lost: its fate first.
    {L::HandingOff, E::TakeBackAsked, L::HandingOff, TakeBackOnceKnown},

    {L::Postponed, E::EditedInPlace, L::EditPending},
    {L::Postponed, E::EditedMoved, L::TakingBack},
    {L::Postponed, E::PublishNow, L::Postponed},
    {L::Postponed, E::PublishHeldOk, L::Published, MarkPublished},
    {L::Postponed, E::PublishHeldTransient, L::Postponed, kRetry},
    {L::Postponed, E::PublishHeldRefused, L::Postponed, kFail},
    {L::Postponed, E::PublishHeldSignIn, L::Postponed, kSignIn},
    {L::Postponed, E::DeleteAsked, L::Deleting},
    {L::Postponed, E::TakeBackAsked, L::TakingBack},
    {L::Postponed, E::FoundPublished, L::Published, MarkPublished | KeepUnsentEdit},
    {L::Postponed, E::FoundDeletedInVK, L::Failed, NoteDeletedInVK | ClearCopy},
    {L::Postponed, E::FoundChangedInVK, L::Postponed, TakeVKVersion},
    {L::Postponed, E::FoundMissingInVK, L::Failed, NoteMissingInVK | ClearCopy},

    {L::EditPending, E::EditedInPlace, L::EditPending},
    {L::EditPending, E::EditedMoved, L::TakingBack},
    {L::EditPending, E::PhotosOk, L::EditPending, 0, TThen::Edit},
    {L::EditPending, E::PhotosTransient, L::EditPending, kRetry},
    {L::EditPending, E::PhotosPermanent, L::Postponed, NoteEditRefused | TellUser},
    {L::EditPending, E::PhotosSignIn, L::EditPending, kSignIn},
    {L::EditPending, E::EditOk, L::Postponed, TakeCopy, TThen::PublishIfAsked},
    {L::EditPending, E::EditTransient, L::EditPending, kRetry},
    {L::EditPending, E::EditRefused, L::Postponed, NoteEditRefused | TellUser},
    {L::EditPending, E::EditSignIn, L::EditPending, kSignIn},
    {L::EditPending, E::PublishNow, L::EditPending},
    {L::EditPending, E::DeleteAsked, L::Deleting},
    {L::EditPending, E::TakeBackAsked, L::TakingBack},
    {L::EditPending, E::FoundPublished, L::Published, MarkPublished | KeepUnsentEdit},
    {L::EditPending, E::FoundDeletedInVK, L::Failed, NoteDeletedInVK | ClearCopy},
    {L::EditPending, E::FoundMissingInVK, L::Failed, NoteMissingInVK | ClearCopy},

    // The window refuses the editor and the delete while a post leaves VK: no edit or delete
    // comes to a post being taken back.
    {L::TakingBack, E::DeleteOk, L::Pending, ClearCopy},
    {L::TakingBack, E::DeleteTransient, L::TakingBack, kRetry},
    {L::TakingBack, E::DeleteRefused, L::Unknown, NoteUnknown | TellUser},
    {L::TakingBack, E::DeleteSignIn, L::TakingBack, kSignIn},
    {L::TakingBack, E::TakeBackAsked, L::TakingBack},
    {L::TakingBack, E::FoundMissingInVK, L::Failed, NoteMissingInVK | ClearCopy},

    {L::Deleting, E::DeleteOk, L::Deleting, RemoveEntry},
    {L::Deleting, E::DeleteTransient, L::Deleting, kRetry},
    {L::Deleting, E::DeleteRefused, L::Deleting, NoteNotDeleted | EndDeleteAsk},
    {L::Deleting, E::DeleteSignIn, L::Deleting, kSignIn},
    // VK published it before the delete reached it: the user asked that it not come out, so
    // it is deleted from the wall now.
    {L::Deleting, E::FoundPublished, L::Deleting, MarkPublished},
    {L::Deleting, E::FoundDeletedInVK, L::Deleting, RemoveEntry},
    {L::Deleting, E::FoundMissingInVK, L::Deleting, RemoveEntry},

    // Only a broken file names no community for a post VK holds: nobody can say where it is.
    {L::Sending, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    {L::HandingOff, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    {L::Postponed, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    {L::EditPending, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    {L::TakingBack, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    {L::Deleting, E::BadCommunity, L::Unknown, NoteUnknown | TellUser},
    // Never a call on a VK post the program did not make, whatever the file says.
    {L::Postponed, E::NotMadeHere, L::Unknown, NoteUnknown | TellUser},
    {L::EditPending, E::NotMadeHere, L::Unknown, NoteUnknown | TellUser},
    {L::TakingBack, E::NotMadeHere, L::Unknown, NoteUnknown | TellUser},
    {L::Deleting, E::NotMadeHere, L::Unknown, NoteUnknown | TellUser},

    {L::Published, E::PublishAgain, L::Pending, ClearCopy | ClearFailure},
    {L::Published, E::DeleteAsked, L::Deleting},
    {L::Failed, E::PublishNow, L::Pending, ClearFailure},
    {L::Failed, E::MovedToTomorrow, L::Pending, ClearFailure},
    {L::Unknown, E::PublishNow, L::Pending, ClearFailure},
};

using Table = std::array<std::array<std::optional<TCell>, kEventCount>, kLifeCount>;

Table BuildTable() {
    Table table;
    for (const TCell& cell : kCells) table[int(cell.from)][int(cell.event)] = cell;
    return table;
}

const Table& TheTable() {
    static const Table table = BuildTable();
    return table;
}

std::array<std::array<int, kEventCount>, kLifeCount> g_reached{};

}  // namespace

std::optional<TCell> Transition(TLife from, TLifeEvent event) {
    return TheTable()[int(from)][int(event)];
}

TLife LifeOf(const TMyVKItems& item, bool deleteAsked) {
    switch (item.State) {
        case TPostState::Pending:
            return TLife::Pending;
        case TPostState::Publishing:
            return item.HandOff == THandOff::Sent ? TLife::HandingOff : TLife::Sending;
        case TPostState::Published:
            // Asked to go from the wall too: it stays published until VK has deleted it.
            return deleteAsked ? TLife::Deleting : TLife::Published;
        case TPostState::Failed:
            return IsStateUnknown(item) ? TLife::Unknown : TLife::Failed;
        case TPostState::Postponed:
            if (deleteAsked) return TLife::Deleting;
            if (item.HandOff == THandOff::Edited) return TLife::EditPending;
            if (item.HandOff == THandOff::TakeBack) return TLife::TakingBack;
            return TLife::Postponed;
    }
    return TLife::Pending;
}

void SetLife(TMyVKItems& item, TLife life) {
    const bool refused = item.HandOff == THandOff::Refused;
    switch (life) {
        case TLife::Pending:
            item.State = TPostState::Pending;
            item.HandOff = refused ? THandOff::Refused : THandOff::None;
            break;
        case TLife::Sending:
            item.State = TPostState::Publishing;
            item.HandOff = THandOff::None;
            break;
        case TLife::HandingOff:
            item.State = TPostState::Publishing;
            item.HandOff = THandOff::Sent;
            break;
        case TLife::Postponed:
            item.State = TPostState::Postponed;
            item.HandOff = THandOff::None;
            break;
        case TLife::EditPending:
            item.State = TPostState::Postponed;
            item.HandOff = THandOff::Edited;
            break;
        case TLife::TakingBack:
            item.State = TPostState::Postponed;
            item.HandOff = THandOff::TakeBack;
            break;
        case TLife::Deleting:  // the request itself is the entry's DeleteAsked
            if (item.State != TPostState::Published) item.State = TPostState::Postponed;
            break;
        case TLife::Published:
            item.State = TPostState::Published;
            item.HandOff = THandOff::None;
            break;
        case TLife::Failed:
            item.State = TPostState::Failed;
            item.HandOff = THandOff::None;
            break;
        case TLife::Unknown:
            item.State = TPostState::Failed;
            item.HandOff = THandOff::None;
            item.Failure.kind = TFailureKind::Permanent;
            item.Failure.cause = TFailureCause::UnknownState;
            item.Failure.detail.clear();
            break;
    }
    item.Send = IsSentState(item.State);
}

TJobToStart JobToStart(TLife life, bool photosToUpload, bool publishNow) {
    switch (life) {
        case TLife::Pending:
            return photosToUpload ? TJobToStart::Photos : TJobToStart::WallPost;
        case TLife::Sending:
            return TJobToStart::Lookup;
        case TLife::HandingOff:
            return TJobToStart::HandOffLookup;
        case TLife::Postponed:
            return publishNow ? TJobToStart::PublishHeld : TJobToStart::None;
        case TLife::EditPending:
            // "Publish now" sends the edit first: VK never publishes a version the row lacks.
            return photosToUpload ? TJobToStart::Photos : TJobToStart::Edit;
        case TLife::TakingBack:
        case TLife::Deleting:
            return TJobToStart::Delete;
        case TLife::Published:
        case TLife::Failed:
        case TLife::Unknown:
            return TJobToStart::None;
    }
    return TJobToStart::None;
}

QString NameOf(TLife life) {
    static const char* const names[] = {"Pending",     "Sending",    "HandingOff", "Postponed",
                                        "EditPending", "TakingBack", "Deleting",   "Published",
                                        "Failed",      "Unknown"};
    static_assert(std::size(names) == kLifeCount);
    return QString::fromLatin1(names[int(life)]);
}

QString NameOf(TLifeEvent event) {
    static const char* const names[] = {"PostGoes",
                                        "HandOffGoes",
                                        "MarkNotSaved",
                                        "BadCommunity",
                                        "NotMadeHere",
                                        "PhotosOk",
                                        "PhotosTransient",
                                        "PhotosPermanent",
                                        "PhotosSignIn",
                                        "PostOk",
                                        "PostTransient",
                                        "PostPermanent",
                                        "PostUnknown",
                                        "PostSignIn",
                                        "LookupFound",
                                        "LookupNotFound",
                                        "LookupTooLate",
                                        "LookupTransient",
                                        "LookupPermanent",
                                        "LookupSignIn",
                                        "HandOffOk",
                                        "HandOffTransient",
                                        "HandOffRefused",
                                        "HandOffUnknown",
                                        "HandOffSignIn",
                                        "HandOffFound",
                                        "HandOffFoundOnWall",
                                        "HandOffNotFound",
                                        "HandOffTooLate",
                                        "HandOffLookupTransient",
                                        "HandOffLookupPermanent",
                                        "HandOffLookupSignIn",
                                        "HandOffWithdrawn",
                                        "EditOk",
                                        "EditTransient",
                                        "EditRefused",
                                        "EditSignIn",
                                        "DeleteOk",
                                        "DeleteTransient",
                                        "DeleteRefused",
                                        "DeleteSignIn",
                                        "PublishHeldOk",
                                        "PublishHeldTransient",
                                        "PublishHeldRefused",
                                        "PublishHeldSignIn",
                                        "EditedInPlace",
                                        "EditedMoved",
                                        "PublishNow",
                                        "PublishAgain",
                                        "DeleteAsked",
                                        "TakeBackAsked",
                                        "MissedLeft",
                                        "MovedToTomorrow",
                                        "FoundPublished",
                                        "FoundDeletedInVK",
                                        "FoundChangedInVK",
                                        "FoundMissingInVK"};
    static_assert(std::size(names) == kEventCount);
    return QString::fromLatin1(names[int(event)]);
}

QString NameOf(TThen then) {
    switch (then) {
        case TThen::Nothing:
            return {};
        case TThen::Resume:
            return QStringLiteral("Resume");
        case TThen::Post:
            return QStringLiteral("Post");
        case TThen::Edit:
            return QStringLiteral("Edit");
        case TThen::PublishIfAsked:
            return QStringLiteral("PublishIfAsked");
    }
    return {};
}

QStringList ActionNames(unsigned actions) {
    static const char* const names[] = {
        "TakeCopy",        "MarkPublished", "ClearCopy",     "KeepFailure",     "RetryLater",
        "AskSignIn",       "TellUser",      "NoteUnknown",   "NoteEditRefused", "NoteNotDeleted",
        "NoteDeletedInVK", "NoteRefused",   "TakeVKVersion", "RemoveEntry",     "ClearFailure",
        "NoteMissingInVK", "EndDeleteAsk",  "KeepUnsentEdit", "TakeBackOnceKnown"};
    QStringList list;
    for (unsigned bit = 0; bit < std::size(names); ++bit) {
        if (actions & (1u << bit)) list << QString::fromLatin1(names[bit]);
    }
    return list;
}

QString CellText(TLife from, TLifeEvent event) {
    const std::optional<TCell> cell = Transition(from, event);
    if (!cell) return QStringLiteral("—");
    QString text = NameOf(cell->to);
    if (cell->actions != 0) text += QStringLiteral("; ") + ActionNames(cell->actions).join(u", ");
    if (cell->then != TThen::Nothing) text += QStringLiteral("; then ") + NameOf(cell->then);
    return text;
}

int TimesReached(TLife from, TLifeEvent event) {
    return g_reached[int(from)][int(event)];
}

void CountReached(TLife from, TLifeEvent event) {
    ++g_reached[int(from)][int(event)];
}

}  // namespace lifecycle
