#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Values in a queue file of format 2 are escaped so that no text, file name or link can
// ever hold one of the file's markers: the colon of each marker occurrence becomes "\c",
// the first dash of "---item_start---"/"---item_end---" "\d", line breaks that are not
// part of a kept CR LF "\r" and "\n", and a backslash "\\" only where it would otherwise
// start one of these escapes. A value whose edges would complete a marker with the colons
// around it ("VKId" right after "VKId:") gets "\e" there, which reads back as nothing. Text
// without markers, backslashes or stray line breaks is written as it is, so older versions
// read it unchanged.
namespace skedlo {

// Every marker the queue file reader looks for, anywhere in an entry (defined with the file
// format in queue_file_markers.cpp, which owns the markers).
const QList<QStringView>& QueueFileMarkers();

enum class LineBreaks {
    KeepCrLf,   // a message: CR LF stays a line break of the file, lone CR and LF are escaped
    EscapeAll,  // a one-line field: every CR and LF is escaped
};

QString EscapeQueueValue(QStringView value, LineBreaks breaks);
// The same, appended to `out` (the queue file is written so, without a copy per value).
void AppendEscapedQueueValue(QString& out, QStringView value, LineBreaks breaks);
QString UnescapeQueueValue(QStringView value);

// Whether a text holds one of the markers (what escaping rules out, also with the colons of
// the markers around the value).
bool HoldsQueueMarker(QStringView text);

}  // namespace skedlo
