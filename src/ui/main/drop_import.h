#pragma once

#include <QString>
#include <QStringList>

// The posts of a dropped text file: blocks of lines between lines that hold "***". Each
// block's text is its lines joined by CR LF, without the blank lines at its start and end;
// blocks of only blanks give no post.
// `text` may end its lines with CR LF, LF or CR.
QStringList SplitTextIntoPosts(const QString& text);

// What a dropped file becomes, by its extension in any letter case.
enum class DroppedKind { Text, Image, Unsupported };
DroppedKind KindOfDroppedFile(const QString& path);
