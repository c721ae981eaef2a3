/*
 * Reduces a post's text, photos and time to a digest, and rewrites a queue entry from VK's copy of
 * the post. The queue's side and VK's side go through the same digest function, so both are
 * normalized alike before they are compared.
 */
#include "publish/vk_copy.h"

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
