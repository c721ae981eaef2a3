#pragma once

#include "queue/post_records.h"
#include "vkapi/vk_answer.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class TVKClient;

// The steps that publish one post. The publication worker takes them one job at a time (its
// photos a batch per turn of its thread's event loop, then the wall.post once the queue has
// saved that it goes); VK_AddPost, defined here too, takes them all at once. A post's photos
// on VK, by their position among its attachments, belong to the post: a retry that hands them
// in uploads none of them again.

// Why VK would refuse one of the photos still to upload, read from the files before any of
// them goes up; none when VK would take them all.
std::optional<TStepFailure> RefusedPhoto(const TVKAttachesArr& attachments,
                                         const QMap<int, QString>& photoIds);

// One upload's worth of the photos not on VK yet, the first in the post's order.
struct TPhotoTurn {
    bool done = false;  // none was left to upload
    bool ok = false;
    QMap<int, QString> uploaded;  // what reached VK this turn, also when the rest failed
    TStepFailure failure;
};
// Uploads the next photos and adds what reached VK to photoIds.
TPhotoTurn UploadNextPhotos(TVKClient& client, const QString& clubId,
                            const TVKAttachesArr& attachments, QMap<int, QString>& photoIds);

// The id a wall.post carries for one attachment: a photo's id on VK, an audio's own id; empty
// for what it does not carry (a photo not uploaded yet, an audio without its id, another kind).
QString AttachmentIdOnVK(const TVKAttaches& attach, const QMap<int, QString>& photoIds,
                         int position);
// The attachment ids of the post's wall.post, in the post's order; the link is not among them.
QStringList AttachmentIds(const TVKAttachesArr& attachments, const QMap<int, QString>& photoIds);
