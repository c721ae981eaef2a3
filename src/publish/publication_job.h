#pragma once

#include "publish/wall_match.h"
#include "queue/post_records.h"
#include "vkapi/http_request.h"
#include "vkapi/vk_answer.h"
#include "vkapi/vk_client.h"

#include <QHash>

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One piece of work for the publication worker, on a copy of the post taken when it starts.
struct TPublicationJob {
    enum Kind {
        Photos,            // upload the photos that are not on VK yet, a few per request
        WallPost,          // send the post with the photos already on VK
        Lookup,            // look on the wall for a post whose wall.post may have gone through
        HandOff,           // hand the post to VK's postponed posts (wall.post with publish_date)
        HandOffLookup,     // look among the postponed posts for a hand-off that may have gone
        EditPostponed,     // send a local edit of a postponed post (wall.edit)
        DeletePostponed,   // take a post back from VK's postponed posts (wall.delete)
        PublishPostponed,  // publish a postponed post at once (wall.post with its post_id)
        Reconcile,         // compare the community's postponed posts with the queue
    };
    // How a post's wall.post goes: to the wall, or to VK's postponed posts with its time.
    static Kind Sending(bool handOff) { return handOff ? HandOff : WallPost; }
    // The steps that change a post VK holds: they go only to VK posts the program made.
    static bool ChangesVKPost(Kind kind) {
        return kind == EditPostponed || kind == DeletePostponed || kind == PublishPostponed;
    }
    Kind kind = Photos;
    quint64 id = 0;  // tells the results of one job from another's
    QString key;
    QString guid;
    QString clubId;
    QString message;
    TVKAttachesArr attachments;
    QMap<int, QString> photoIds;  // position -> photo already on VK
    QString link;
    bool sign = false;
    bool fromGroup = false;
    qint64 notBefore = 0;    // look-ups: posts dated before this Unix time are not it
    qint64 publishDate = 0;  // hand-off, edit: the post's time as Unix time
    qint64 now = 0;          // look-ups, reconcile: the engine's clock as Unix time
    bool userDelete = false;  // DeletePostponed: the user's delete, not a take-back
    QString vkPostId;        // the post's id in VK's postponed posts
    QString vkPrint;         // what VK last confirmed of it, and the time it showed
    qint64 vkDate = 0;
    QList<TWatchedPost> watched;  // Reconcile: the postponed posts the queue holds there
    QStringList own;      // look-ups: its own posts there by the list of the program's posts
    QStringList claimed;  // look-ups, reconcile: the program's own posts there, by id
    // Look-ups: when this post's wall.posts went out, and the program's other posts there
    // with the same content that VK may have put on the wall by now (wall_match.h); reconcile:
    // its posts there sent with their answers lost.
    QList<qint64> attempts;
    QList<TSoughtPost> twins;
    QString token;
    THttpTimeouts apiTimeouts{15, 60};
    THttpTimeouts uploadTimeouts{15, 300};
};

// The engine's job under way: on one post, from its start until its last step's result is
// applied (photos, the mark's save, the wall.post), or a look at one community.
struct TRunningJob {
    TPublicationJob::Kind kind = TPublicationJob::Photos;  // the step sent last or about to be
    QString key;           // the post; empty for a look at a community
    QString guid;          // the post as it was when its job started
    QString club;          // the community the job goes to, or the one looked at
    bool forced = false;   // the user's "publish now"
    bool handOff = false;  // the post goes to VK's postponed posts
    quint64 id = 0;        // the step's job, whose results alone are taken
};

// How a job ended.
struct TPublicationResult {
    quint64 jobId = 0;
    TPublicationJob::Kind kind = TPublicationJob::Photos;
    bool ok = false;
    QString postId;       // WallPost: VK's id; Lookup: the post found, empty when none was
    bool onWall = false;  // HandOffLookup: VK published the post already; postId is the wall's
    TStepFailure failure;
    // Lookup, HandOffLookup: the copies that may be this post when the look could not tell
    // which one is; VK's guid tells, while it holds, when the post is sent again.
    QStringList candidates;
    // Reconcile: VK's version of each watched post still postponed, and what became of the
    // others (published, deleted in VK, not found; those it cannot tell are in none).
    // PublishPostponed: VK's version when it was changed in VK since the queue last took it.
    QList<TVKWallPost> stillPostponed;
    TWallFindings findings;
};

Q_DECLARE_METATYPE(TPublicationJob)
Q_DECLARE_METATYPE(TPublicationResult)
