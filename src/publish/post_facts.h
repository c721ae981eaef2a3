#pragma once

#include "queue/post_history.h"

#include <QString>

// Facts about a post that the engine's parts share.

// A community id as the queue keeps it: a positive decimal number.
inline bool IsCommunityId(const QString& club) {
    bool ok = false;
    const qint64 id = club.toLongLong(&ok);
    return ok && id > 0 && QString::number(id) == club;
}

inline bool HasPhotosToUpload(const TMyVKItems& item) {
    for (int i = 0; i < item.UserAttach.size(); ++i) {
        if (NeedsUpload(item.UserAttach[i], item.PhotoIds, i)) return true;
    }
    return false;
}

// The community whose postponed posts hold the post.
inline QString HeldIn(const TMyVKItems& item) {
    return item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
}

inline qint64 UnixTimeOf(const TMyVKItems& item) {
    return PlannedTime(item).toSecsSinceEpoch();
}

// Posts at least this far ahead may be handed to VK's postponed posts.
inline constexpr int kHandOffLeadSeconds = 120;

// Whether VK would take the post as a postponed post now (the option aside): waiting, not
// refused by VK before, and far enough ahead.
inline bool FarEnoughForHandOff(const TMyVKItems& item, qint64 nowSecs) {
    return item.State == TPostState::Pending && item.HandOff != THandOff::Refused &&
           UnixTimeOf(item) >= nowSecs + kHandOffLeadSeconds;
}

// The event a job's result is, for the table.
