/*
 * Publishes one post in steps: check the photos still to upload, upload them in batches, then send
 * the wall post with the ids in attachment order. The steps share photoIds, a map from an
 * attachment's position to its id on VK, so the attachments must keep their order from the first
 * step to the last, and across retries that reuse the map. VK_AddPost runs the steps in that order
 * and stops at the first failure.
 */
#include "vkapi/publication_steps.h"

#include "common/work_log.h"
#include "vkapi/photo_check.h"
#include "vkapi/vk_client.h"

// The steps of one post's publication, and VK_AddPost, which takes them all at once.

std::optional<TStepFailure> RefusedPhoto(const TVKAttachesArr& attachments,
                                         const QMap<int, QString>& photoIds) {
    for (int i = 0; i < attachments.size(); ++i) {
        const TVKAttaches& attach = attachments[i];
        // Files of attachments that need no upload are not opened, so a retry does not depend on
        // photos that are already on VK.
        if (!NeedsUpload(attach, photoIds, i)) continue;
        const TPhotoFileInfo info = InspectPhotoFile(attach.FileName);
        if (info.problem != TPhotoFileInfo::None)
            return PermanentFailure(PhotoProblemText(info, attach.FileName));
    }
    return std::nullopt;
}

TPhotoTurn UploadNextPhotos(TVKClient& client, const QString& clubId,
                            const TVKAttachesArr& attachments, QMap<int, QString>& photoIds) {
    QList<int> positions;
    QStringList files;
    // positions and files grow together, so the id at index k of the batch belongs to
    // positions[k]. If only attachments 0 and 2 need an upload, the batch's second id is stored
    // under 2.
    for (int i = 0; i < attachments.size() && positions.size() < TVKClient::kPhotosPerUpload; ++i) {
        if (!NeedsUpload(attachments[i], photoIds, i)) continue;
        positions << i;
        files << attachments[i].FileName;
    }
    TPhotoTurn turn;
    if (positions.isEmpty()) {
        turn.done = turn.ok = true;
        return turn;
    }
    const TVKPhotoBatch batch = client.UploadPhotos(clubId, files);
    // What reached VK belongs to the post, also when the rest of the batch failed.
    for (qsizetype i = 0; i < batch.ids.size() && i < positions.size(); ++i)
        turn.uploaded.insert(positions[i], batch.ids[i]);
    // Merged before the batch's success is looked at, so after a partial failure the next attempt
    // uploads only what is still missing.
    photoIds.insert(turn.uploaded);
    turn.ok = batch.ok;
    turn.failure = batch.failure;
    return turn;
}

QString AttachmentIdOnVK(const TVKAttaches& attach, const QMap<int, QString>& photoIds,
                         int position) {
    if (attach.AttachType == u"photo") return PhotoIdOnVK(attach, photoIds, position);
    if (attach.AttachType == u"audio") return attach.VKId;
    return {};
}

QStringList AttachmentIds(const TVKAttachesArr& attachments, const QMap<int, QString>& photoIds) {
    QStringList ids;
    for (int i = 0; i < attachments.size(); ++i) {
        const QString id = AttachmentIdOnVK(attachments[i], photoIds, i);
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

bool TVKClient::VK_AddPost(const QString& ClubID, const QString& UserMSG,
                           const TVKAttachesArr& Attaches, const QString& UserLink, bool UserSign,
                           const QString& Guid, QMap<int, QString>* PhotoIds) {
    Log(QStringLiteral("VK_AddPost start"), LogInfo);
    auto fail = [this](const TStepFailure& failure) {
        LastPostOK = false;
        Log(QStringLiteral("Запись не опубликована: %1").arg(FailureReason(failure.failure)),
            LogError);
        Log(QStringLiteral("VK_AddPost finish"), LogInfo);
        return false;
    };
    QMap<int, QString> fresh;
    // With the caller's map, ids gained before a failure outlive this call and a retry can hand
    // them in again; without one they are lost on return.
    QMap<int, QString>& photoIds = PhotoIds != nullptr ? *PhotoIds : fresh;
    if (Attaches.isEmpty()) Log(QStringLiteral("LastAttach load ok"), LogInfo);
    // The post never goes without its photos: one VK would refuse fails it before any goes
    // up, and so does a failed upload.
    if (const std::optional<TStepFailure> refused = RefusedPhoto(Attaches, photoIds))
        return fail(*refused);
    // Every turn scans from the first attachment again, so the loop moves on only because the turn
    // before added its ids to photoIds. It ends when nothing is left to upload or a batch fails.
    for (;;) {
        const TPhotoTurn turn = UploadNextPhotos(*this, ClubID, Attaches, photoIds);
        if (turn.done) break;
        if (!turn.ok) return fail(turn.failure);
    }
    QStringList ids;
    // Picks the same ids as AttachmentIds, but spelled out so that each attachment without an id
    // leaves a line in the log.
    for (int i = 0; i < Attaches.size(); ++i) {
        const QString id = AttachmentIdOnVK(Attaches[i], photoIds, i);
        if (id.isEmpty()) {
            Log(QStringLiteral("err"), LogInfo);
        } else {
            ids << id;
        }
    }
    // The link joins the ids in LastAttach only; PostToWall gets the two separately. LastAttach is
    // filled before the wall post and cleared after it succeeds, so the failure return in between
    // does not clear it.
    if (!Attaches.isEmpty()) {
        QStringList list = ids;
        if (!UserLink.isEmpty()) list << UserLink;
        LastAttach = list.join(u',');
        Log(QStringLiteral("LastAttach save ok"), LogInfo);
    }
    const TVKStep step = PostToWall({ClubID, UserMSG, ids, UserLink, UserSign,
                                     options_ != nullptr && options_->OPT_SendByGroup, Guid});
    if (!step.ok) return fail(step.failure);
    LastPostOK = true;
    LastAttach.clear();
    Log(QStringLiteral("VK_AddPost finish"), LogInfo);
    return true;
}
