#pragma once

#include "common/delphi_datetime.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

#include <optional>

// One attachment of a post.
struct TVKAttaches {
    QString AttachType;  // "photo" or "audio"; any other word is kept as it is
    QString FileName;    // photo: full path of the image file, uploaded when the post is published
    QString VKId;        // audio: the attachment's id on VK, sent as it is
    QString AttachName;  // audio: the name shown to the user

    friend bool operator==(const TVKAttaches&, const TVKAttaches&) = default;
};

using TVKAttachesArr = QList<TVKAttaches>;

// Where a post stands between the queue and VK's wall.
enum class TPostState {
    Pending,     // waits for its time
    Publishing,  // VK may have it: a wall.post was or is being sent
    Published,   // on the wall, with VK's post id
    Failed,      // refused for good; waits for the user (edit or publish now)
    Postponed,   // handed to VK's own postponed posts
};

// Why the last attempt to publish a post failed.
enum class TFailureKind {
    None,
    Transient,  // retried by itself after a pause
    Permanent,  // waits for the user
};

// What stopped a post, as the program decides on it; the words the user reads are made from
// it (FailureReason). Causes with words of their own keep only a detail beside them.
enum class TFailureCause {
    None,
    Transient,           // a passing fault, retried by itself; `detail` says which
    Refused,             // stopped for good for what `detail` says (VK's refusal, a photo, ...)
    UnknownState,        // nobody can tell whether VK has it: the user looks at the wall first
    NotFoundInVK,        // VK no longer holds its postponed copy, and none is on the wall
    DailyLimit,          // VK's limit of posts a day in a community: it would go out tomorrow
    Missed,              // its time passed while the program did not run; the user kept it
    EditRefused,         // VK would not take a local edit; `detail` says what VK said
    EditRefusedNotSent,  // the same, met by "publish now": VK's version is not published instead
    NotDeletedFromWall,  // VK would not delete it from the wall; `detail` says why
    NotDeletedFromPostponed,  // VK would not delete its postponed copy; `detail` says why
    DeletedInVK,              // deleted from VK's postponed posts in VK's own interface
    BadDate,                  // read from a file without a date or time it can have
};

struct TPostFailure {
    TFailureKind kind = TFailureKind::None;
    int vkCode = 0;     // VK's error code, 0 when VK sent none
    QString detail;     // the words of a cause that has none of its own, or what goes beside them
    QString vkMessage;  // VK's own message, or what came instead of an answer
    // A failure built without a cause is told by its words alone.
    TFailureCause cause = kind == TFailureKind::Transient   ? TFailureCause::Transient
                          : kind == TFailureKind::Permanent ? TFailureCause::Refused
                                                            : TFailureCause::None;

    bool IsNone() const { return kind == TFailureKind::None; }
    friend bool operator==(const TPostFailure&, const TPostFailure&) = default;
};

// Where a post stands with VK's own postponed posts.
enum class THandOff {
    None,
    Sent,      // a wall.post with publish_date went out; its answer may not have come
    Edited,    // VK holds it; a local edit has not been confirmed by wall.edit yet
    Refused,   // VK would not take it: published by the program, not offered again until edited
    TakeBack,  // VK holds it (in VKClub); to be removed there, then a local post again
};

// The user's version of a post that VK has not got: an edit VK never got before it published
// its own version (kept beside the published row until "publish again" uses it), or an edit
// made while the post's wall.post or hand-off was on its way (applied once the post is local
// again). Empty ClubID: the post's own.
struct TUnsentEdit {
    QString UserMSG;
    TVKAttachesArr UserAttach;
    QString UserLink;
    QDate UserDate;
    QTime UserTime;
    QString ClubID;
    bool UserSign = false;
    std::optional<bool> FromGroup;

    friend bool operator==(const TUnsentEdit&, const TUnsentEdit&) = default;
};

// One scheduled post.
struct TMyVKItems {
    QString IDx;     // the entry's key within the queue, given by the queue; never stored
    QString ClubID;  // the community's numeric id, decimal, without sign
    QDate UserDate = skedlo::DateTimeNumberBaseDay();  // publication day
    QTime UserTime{0, 0, 0};                           // publication time of day, to the second
    QString UserMSG;                                   // the text; may hold line breaks
    TVKAttachesArr UserAttach;                         // in the order in which they are sent
    QString UserLink;                                  // an optional link; may be empty
    bool UserSign = false;                             // signed with the author's name
    bool Send = false;  // VK has the post (published or postponed); follows State

    TPostState State = TPostState::Pending;
    QString VKPostId;             // VK's id of the post once VK has it
    QString Guid;                 // identifies this planned publication to VK (no duplicates)
    TPostFailure Failure;         // the last failure; none after a success
    QMap<int, QString> PhotoIds;  // attachment position -> "photo-<club>_<id>" already on VK
    qint64 AttemptTime = 0;       // Unix time (VK's clock) the last wall.post was about to go out
    THandOff HandOff = THandOff::None;
    QString VKPrint;         // what VK last confirmed of a postponed post (text, photos, time)
    QString VKClub;          // the community whose postponed posts hold it (the post's may change)
    qint64 VKDate = 0;       // the time VK last showed for its postponed copy, as Unix time
    qint64 PublishedAt = 0;  // when it went on the wall, as Unix time; 0 when not known
    // Who it goes (or went) out as: the community, or the user. Unset in posts queued before
    // each post had its own: those still waiting go out as the old global option says.
    std::optional<bool> FromGroup;
    // The user asked to delete VK's copy (from its postponed posts or the wall): it is deleted
    // there, then the entry goes; kept in the file so a restart in between finishes it.
    bool DeleteAsked = false;
    // VK published its own version while the user's edit had not reached it (refused, or not
    // sent in time): the row shows VK's version, the user's is kept here.
    std::optional<TUnsentEdit> UnsentEdit;
    // Handing posts to VK was switched off while its hand-off was on its way or its answer
    // lost: once its fate is known, VK's copy is taken back. Kept in the file for a restart.
    bool TakeBackAsked = false;
    // VK's time (vk_clock.h) of the first wall.post under this guid: VK refuses a duplicate
    // for an hour from then only, and a retry does not renew that hour. 0: none went yet.
    qint64 GuidSince = 0;

    friend bool operator==(const TMyVKItems&, const TMyVKItems&) = default;
};

// A photo only VK has (changed in VK's own interface): its id on VK and no file.
inline bool IsPhotoOnlyOnVK(const TVKAttaches& a) {
    return a.AttachType == u"photo" && a.FileName.isEmpty() && !a.VKId.isEmpty();
}

// A photo attachment that must be uploaded before the post goes to VK.
inline bool NeedsUpload(const TVKAttaches& a, const QMap<int, QString>& photoIds, int position) {
    return a.AttachType == u"photo" && !IsPhotoOnlyOnVK(a) && !photoIds.contains(position);
}

// The id VK knows a photo attachment by ("photo-<club>_<id>"); empty before its upload.
inline QString PhotoIdOnVK(const TVKAttaches& a, const QMap<int, QString>& photoIds, int position) {
    return IsPhotoOnlyOnVK(a) ? a.VKId : photoIds.value(position);
}

// What a post says when nobody can tell whether VK has it: the user looks at the wall first.
inline QString UnknownStateReason() {
    return QStringLiteral("состояние неизвестно — проверьте стену");
}

// What a post says whose postponed copy VK no longer holds, past its time, with no copy found
// on the wall: VK may have published it, and it may have been changed or deleted since.
inline QString NotFoundInVKReason() {
    return QStringLiteral("не найдена во ВКонтакте");
}

// What a post says whose time passed long ago while the program could not publish it, and
// which the user chose to keep: it waits for an edit or "publish now".
inline QString MissedReason() {
    return QStringLiteral("пропущена: её время прошло, пока программа не работала");
}

// What a post says that VK refused with its limit of posts a day in a community: it would go
// out tomorrow.
inline QString DailyLimitReason() {
    return QStringLiteral("ВКонтакте не даёт публиковать больше записей сегодня");
}

// The words the user reads for a failure (rows, tool tips, the tray, the work log). The queue
// file keeps them too, and its reader makes the cause from them again (FailureFromReason).
QString FailureReason(const TPostFailure& failure);

// The failure whose words (as FailureReason makes them) are `reason`: a cause with words of its
// own for those words, otherwise one told by `reason` itself.
TPostFailure FailureFromReason(TFailureKind kind, const QString& reason);

inline bool IsStoppedByDailyLimit(const TMyVKItems& item) {
    return item.State == TPostState::Failed && item.Failure.cause == TFailureCause::DailyLimit;
}

// A post stopped because nobody can tell whether VK has it: publishing it asks first.
inline bool IsStateUnknown(const TMyVKItems& item) {
    return item.State == TPostState::Failed && item.Failure.cause == TFailureCause::UnknownState;
}

inline bool IsNotFoundInVK(const TMyVKItems& item) {
    return item.State == TPostState::Failed && item.Failure.cause == TFailureCause::NotFoundInVK;
}

// Whether "Перенести на завтра" is offered: VK's limit of posts a day stopped the post, or VK
// refused it with the code that also stands for that limit (214) in words the program does not
// know; the user tells a closed wall from the limit, and the other choices stay. A post whose
// copy may be on VK's wall (its state unknown, or not found) is never offered it.
inline bool MayMoveToTomorrow(const TMyVKItems& item) {
    if (IsStoppedByDailyLimit(item)) return true;
    return item.State == TPostState::Failed && item.Failure.vkCode == 214 &&
           !IsStateUnknown(item) && !IsNotFoundInVK(item);
}

// Whether VK holds the post in a state, as the file's Send flag tells older versions.
inline bool IsSentState(TPostState state) {
    return state == TPostState::Published || state == TPostState::Postponed;
}

// Both records hold only Qt values that may be moved in memory as they are.
Q_DECLARE_TYPEINFO(TVKAttaches, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TUnsentEdit, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TMyVKItems, Q_RELOCATABLE_TYPE);
