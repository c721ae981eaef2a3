#pragma once

#include "vkapi/http_request.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The communities the signed-in user runs, as VK lists them: users.get for who the user is,
// then groups.get with filter=admin,editor, extended=1 and fields=photo_50.
struct TManagedCommunity {
    QString id;  // in decimal
    QString name;
    QString screenName;
    QString role;       // "admin" or "editor"
    QString avatarUrl;  // photo_50, as VK gave it
};

struct TManagedCommunities {
    enum Outcome {
        Known,         // the list (maybe empty) and the user's id
        NoAnswer,      // no network or a passing fault: the kept list serves, asked later
        TokenRefused,  // VK no longer takes the token (error 5)
        Refused,       // VK refused the question (no `groups` right, error 15 among them)
    };
    Outcome outcome = NoAnswer;
    QString userId;
    std::vector<TManagedCommunity> communities;
    QString error;   // why no list came, in Russian, for the status bar and the work log
    QString detail;  // VK's own words, or what came instead of an answer: tool tip and log
};

// Asks VK with this token (blocks: runs off the window's thread).
TManagedCommunities AskManagedCommunities(const QString& token,
                                          const THttpTimeouts& timeouts = {15, 30});

// The largest avatar the program keeps.
inline constexpr qint64 kMaxAvatarBytes = 256 * 1024;

// Whether an avatar may be fetched from this address: HTTPS only, from one of the hosts of
// the product setting VKImageHosts (space- or comma-separated; a host may carry a port;
// "*.userapi.com" stands for every host below that domain, on the standard port).
bool AvatarUrlAllowed(const QString& url, const QStringList& allowedHosts);
QStringList AllowedImageHosts();
// Fetches an avatar (blocks); empty with `error` set when it is not allowed, does not come,
// is larger than kMaxAvatarBytes or is not a picture.
QByteArray FetchAvatar(const QString& url, QString* error,
                       const THttpTimeouts& timeouts = {15, 30});
