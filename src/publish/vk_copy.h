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

// The editor's fields of a post, as an edit VK has not got.
TUnsentEdit UnsentEditOf(const TMyVKItems& content);
// VK published its own version of a post while the row held an edit VK never got (refused, or
// not sent by the post's time): the row takes the text, photos, link and time of `published`,
// so it shows what is on the wall, and the user's version is kept in UnsentEdit. A row that
// was VK's confirmed copy, which VK changed before publishing it, takes what VK published and
// keeps nothing beside. Nothing changes when the row already shows what VK published.
void KeepEditVKNeverGot(TMyVKItems& item, const TVKWallPost& published);
// The post with the user's unsent edit put back as its text, photos, link, time, community and
// sender (the edit's photos are uploaded again); the post itself when it has none.
TMyVKItems WithUnsentEdit(const TMyVKItems& item);
