#pragma once

#include "queue/post_records.h"
#include "vkapi/http_request.h"
#include "vkapi/vk_answer.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One piece of work for the publication worker, on a copy of the post taken when it starts.
struct TPublicationJob {
    enum Kind {
        Photos,    // upload the photos that are not on VK yet, a pause after each
        WallPost,  // send the post with the photos already on VK
        Lookup,    // look on the wall for a post whose wall.post may have gone through
    };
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
    qint64 notBefore = 0;  // Lookup: posts dated before this Unix time are not it
    QString token;
    int photoPauseMs = 1000;
    THttpTimeouts apiTimeouts{15, 60};
    THttpTimeouts uploadTimeouts{15, 300};
};

// How a job ended.
struct TPublicationResult {
    quint64 jobId = 0;
    QString key;
    TPublicationJob::Kind kind = TPublicationJob::Photos;
    bool ok = false;
    QString postId;  // WallPost: VK's id; Lookup: the post found, empty when none was
    TStepFailure failure;
};

Q_DECLARE_METATYPE(TPublicationJob)
Q_DECLARE_METATYPE(TPublicationResult)
