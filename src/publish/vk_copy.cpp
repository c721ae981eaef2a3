#include "publish/vk_copy.h"

#include "publish/wall_match.h"
#include "queue/post_history.h"

#include <QCryptographicHash>
#include <QDateTime>

QString CopyFingerprint(const QString& text, QStringList photos, qint64 date) {
    // Sorted so that the same photos in another order give the same digest; the list is a by-value
    // copy, so the caller's order stays.
    photos.sort();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(WallText(text).toUtf8());
    // The separator keeps text and photo ids from running together: "ab" with "c" must not hash
    // like "a" with "bc".
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(photos.join(u',').toUtf8());
    hash.addData(QByteArrayView("\x1f", 1));
    hash.addData(QByteArray::number(date));
    return QString::fromLatin1(hash.result().toHex().left(20));
}

QStringList PhotosOnVK(const TMyVKItems& item) {
    QStringList photos;
    for (int i = 0; i < item.UserAttach.size(); ++i) {
        const TVKAttaches& a = item.UserAttach[i];
        if (a.AttachType == u"photo") photos << PhotoIdOnVK(a, item.PhotoIds, i);
    }
    return photos;
}

QString LocalFingerprint(const TMyVKItems& item) {
    return CopyFingerprint(item.UserMSG, PhotosOnVK(item), PlannedTime(item).toSecsSinceEpoch());
}

void TakeVKVersion(TMyVKItems& item, const TVKWallPost& vk) {
    QString text = vk.text;
    text.replace(u'\n', QStringLiteral("\r\n"));
    item.UserMSG = text;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(vk.date);
    item.UserDate = when.date();
    item.UserTime = when.time();
    // Taken before UserAttach and PhotoIds are replaced, as the ids depend on both.
    const QStringList local = PhotosOnVK(item);
    TVKAttachesArr attaches;
    QMap<int, QString> ids;
    for (int a = 0; a < item.UserAttach.size(); ++a) {
        const TVKAttaches& attach = item.UserAttach[a];
        if (attach.AttachType == u"photo") {
            const QString photo = PhotoIdOnVK(attach, item.PhotoIds, a);
            if (!vk.photos.contains(photo)) continue;  // removed in VK
            // PhotoIds is keyed by attachment position, so ids are renumbered as photos drop out:
            // with attachment 1 of 0, 1, 2 removed, key 2 becomes 1. The size is read before the
            // append below.
            if (!IsPhotoOnlyOnVK(attach)) ids.insert(int(attaches.size()), photo);
        }
        attaches << attach;
    }
    for (const QString& photo : vk.photos) {
        if (!local.contains(photo))
            attaches << TVKAttaches{QStringLiteral("photo"), {}, photo,
                                    QStringLiteral("фото во ВКонтакте")};
    }
    item.UserAttach = attaches;
    item.PhotoIds = ids;
    item.VKPrint = CopyFingerprint(vk.text, vk.photos, vk.date);
    item.VKDate = vk.date;
}

TUnsentEdit UnsentEditOf(const TMyVKItems& content) {
    return {content.UserMSG,  content.UserAttach, content.UserLink,  content.UserDate,
            content.UserTime, content.ClubID,     content.UserSign, content.FromGroup};
}

void KeepEditVKNeverGot(TMyVKItems& item, const TVKWallPost& published) {
    QStringList rowPhotos = PhotosOnVK(item);
    QStringList wallPhotos = published.photos;
    rowPhotos.sort();
    wallPhotos.sort();
    const bool sameAsWall = WallText(item.UserMSG) == WallText(published.text) &&
                            rowPhotos == wallPhotos &&
                            NormalizedLink(item.UserLink) == NormalizedLink(published.link);
    if (sameAsWall) return;
    // The row is the copy VK last confirmed, yet VK published something else: VK's copy
    // changed after the last look (an administrator's edit, or a wall.edit of ours whose save
    // was lost to a full disk). The row takes what VK published; no edit of the user's is
    // left unsent.
    const bool rowWasVKs = !item.VKPrint.isEmpty() && item.VKPrint == LocalFingerprint(item);
    // A second finding keeps the first edit: it is the user's, the row is VK's by now.
    if (!item.UnsentEdit && !rowWasVKs)
        item.UnsentEdit = UnsentEditOf(item);
    TakeVKVersion(item, published);
    item.UserLink = published.link;
}

TMyVKItems WithUnsentEdit(const TMyVKItems& item) {
    TMyVKItems post = item;
    if (!post.UnsentEdit) return post;
    const TUnsentEdit& edit = *post.UnsentEdit;
    post.UserMSG = edit.UserMSG;
    post.UserAttach = edit.UserAttach;
    post.UserLink = edit.UserLink;
    if (edit.UserDate.isValid() && edit.UserTime.isValid()) {
        post.UserDate = edit.UserDate;
        post.UserTime = edit.UserTime;
    }
    if (!edit.ClubID.isEmpty()) post.ClubID = edit.ClubID;
    post.UserSign = edit.UserSign;
    if (edit.FromGroup) post.FromGroup = edit.FromGroup;
    // Positions of photos VK published say nothing of the edit's: its photos go up again,
    // except those only VK has, which are sent by their id.
    post.PhotoIds.clear();
    post.UnsentEdit.reset();
    return post;
}
