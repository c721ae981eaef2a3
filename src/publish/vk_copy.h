#pragma once

#include "queue/post_records.h"
#include "vkapi/vk_client.h"

#include <QString>
#include <QStringList>

// What VK holds of a post it keeps among its postponed posts, compared with the queue's entry,
// to notice a change made in VK's own interface.

// A short digest of a post's text, photos and time.
QString CopyFingerprint(const QString& text, QStringList photos, qint64 date);
// The digest of the post as the queue holds it.
QString LocalFingerprint(const TMyVKItems& item);
// The ids VK knows the post's photos by, in their order.
QStringList PhotosOnVK(const TMyVKItems& item);
// The queue takes VK's version of the post: its text, time and photos (photos added in VK are
// kept by their id, without a file).
void TakeVKVersion(TMyVKItems& item, const TVKWallPost& vk);
