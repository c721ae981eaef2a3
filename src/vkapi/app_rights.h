#pragma once

#include "vkapi/http_request.h"
#include "vkapi/vkid_sign_in.h"

#include <QString>

// What VK lets the signed-in token do, as account.getAppPermissions says: a bit mask of the
// rights the user granted the application. VK ID's `scope` in the token answer is only
// shown; this mask decides. VK's bits: photos 4, wall 8192, offline 65536, groups 262144.
namespace vkrights {
inline constexpr int kPhotos = 4;
inline constexpr int kWall = 8192;
inline constexpr int kGroups = 262144;
}  // namespace vkrights

struct TAppRights {
    enum Outcome {
        Known,         // VK answered with the mask
        NoAnswer,      // no network, a timeout or a passing fault of VK's: asked again later
        TokenRefused,  // VK no longer takes the token (error 5): asked again with a new one
        Failed,        // VK refused the question itself: nothing is known
    };
    Outcome outcome = NoAnswer;
    int mask = 0;
    QString error;  // for the work log

    bool Lacks(int right) const { return outcome == Known && (mask & right) == 0; }
};

// Asks VK with this token (blocks: runs off the window's thread).
TAppRights AskAppRights(const QString& token, const THttpTimeouts& timeouts = {15, 30});

// What the window says at once when the token lacks `wall` or `groups` (or only `photos`):
// what is missing and what to do about it, for the sign-in the user chose.
QString MissingRightsMessage(int mask, TSignInFlow flow);
// The status bar's short text while publishing waits for a right.
QString MissingRightsStatus(int mask);
// VK's error 15 on a post whose token lacks `wall`: the post's failure says that.
QString NoWallRightReason();
