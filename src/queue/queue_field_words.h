#pragma once

#include "queue/post_records.h"

#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

// The text forms of the queue file's fields that are more than a plain value: a post's state
// and hand-off to VK as words, its failure, and the ids of its photos already on VK. The
// writer makes them and the reader reads them back (queue_file_markers.h has the format).
namespace queuefile {

QStringView StateWord(TPostState state);
std::optional<TPostState> StateFromWord(QStringView word);

QStringView HandOffWord(THandOff h);
// An unknown word is no hand-off.
THandOff HandOffFromWord(QStringView word);

// "<kind>;<VK code>;<reason>"; the reason's first line is for the row, the rest is VK's own
// message. The cause is kept as its words, which is all earlier versions wrote and read; the
// reader makes the cause from them again.
QString FailureText(const TPostFailure& f);
TPostFailure FailureFromText(const QString& text);

// "<position>=<photo id>,..."; parts that do not read so are skipped.
QString PhotoIdsText(const QMap<int, QString>& ids);
QMap<int, QString> PhotoIdsFromText(const QString& text);

// The user's edit VK never got, as one line of JSON; a text that is no such JSON is kept as
// the edit's message, so nothing of it is lost.
QString UnsentEditText(const TUnsentEdit& edit);
TUnsentEdit UnsentEditFromText(const QString& text);

}  // namespace queuefile
