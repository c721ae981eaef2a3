#pragma once

#include "vkapi/post_text_limit.h"

#include "queue/post_records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class TVKClient;

// A file name in Folder (which ends with "/") that no existing file has: the first free
// number followed by FileName's extension (0.jpg, 1.jpg, ...).
QString MakeUniqueFileName(const QString& FileName, const QString& Folder);

// The numeric community id for what the user typed: an id in any of its forms (123, -123,
// club123, public123, a link to one) as it is, or the id VK gives for a short name or a
// link to it; empty otherwise. Blocks while VK is asked: for worker threads and tests.
QString GetClubIDFromLink(const QString& Text, TVKClient& client);

// What the editor holds when the user confirms.
struct TEditorInput {
    QString clubText;
    QDate date;
    QTime time;
    QString message;
    TVKAttachesArr attaches;
    QString link;
    bool sign = false;       // counted by VK only for a post in the community's name
    bool fromGroup = false;  // in the community's name, or the user's

    friend bool operator==(const TEditorInput&, const TEditorInput&) = default;
};

// The first check the input fails, as the text to show; empty when it passes. A time the
// local clock skips on that date (the clocks go forward) is refused: the post would go out
// at another time than the one shown.
QString CheckEditorInput(const TEditorInput& input);

// The time of day to keep when the editor shows shown in hours and minutes and had before
// when it opened: before itself while the hour and minute are unchanged (a post keeps its
// seconds), else shown in whole minutes.
QTime KeptTime(const QTime& shown, const QTime& before);

// The file to attach for a photo: with copyPhotos and a photo from outside the data folder,
// a fresh copy in it (the folder is made when missing); the photo's own path when no copy
// is asked for, or when one cannot be made.
QString PhotoFileToAttach(const QString& file, bool copyPhotos);

// The post to queue. With copyPhotos, photos from outside the data folder are copied into
// it first (the folder is made when missing); a photo that cannot be copied keeps its own
// path. Attachments other than photos and audio are dropped.
TMyVKItems AssemblePost(const TEditorInput& input, const QString& clubId, bool copyPhotos);

// The counter under the post's text, "1 234 / 16 384".
QString TextCounterText(int length);

// Of the dropped local files, the ones the editor attaches as photos (by their name's
// extension; the contents are checked when the post is published). `refused` gets the others.
QStringList PhotosAmongDropped(const QStringList& files, QStringList* refused);
