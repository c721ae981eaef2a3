#pragma once

#include "queue/post_records.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one dropped file or block of a text file becomes, before anything is queued.
struct TDroppedPost {
    QString text;
    TVKAttachesArr attaches;  // photos as the files dropped, not yet copied anywhere
};

// The posts of a dropped text file: blocks of lines between lines that hold "***". Each
// block's text is its lines joined by CR LF, without the blank lines at its start and end;
// blocks of only blanks give no post.
// `text` may end its lines with CR LF, LF or CR.
QStringList SplitTextIntoPosts(const QString& text);

// What a dropped file becomes, by its extension in any letter case.
enum class DroppedKind { Text, Image, Unsupported };
DroppedKind KindOfDroppedFile(const QString& path);

// A dropped image: a post of photos only, without text.
bool IsImagePost(const TDroppedPost& post);
// The posts with the dropped images gathered, in their order, into posts of up to `perPost`
// photos each; each such post stands where its first image stood. Text posts stay as they are.
QList<TDroppedPost> GatherImages(const QList<TDroppedPost>& posts, int perPost);
