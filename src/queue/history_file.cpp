// Loading and saving the queue as a whole file: entries are taken one by one as the file is
// read, and written in batches through a temporary file. The format and its entries are in
// queue_file_markers.h, queue_entry_reader.h and queue_entry_writer.h.

#include "common/errors.h"
#include "common/safe_file_write.h"
#include "common/text_codec.h"
#include "queue/post_history.h"
#include "queue/queue_entry_reader.h"
#include "queue/queue_entry_writer.h"
#include "queue/queue_file_markers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

EFileError ReadError(const QString& file, const QString& reason) {
    return EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, reason));
}

// Makes `previous` the file `current`; false when it could not.
bool KeepPrevious(const QString& current, const QString& previous) {
    const QByteArray aside = QFile::encodeName(previous + QStringLiteral(".new"));
    ::unlink(aside.constData());
    const QByteArray from = QFile::encodeName(current);
    bool made = linkat(AT_FDCWD, from.constData(), AT_FDCWD, aside.constData(),
                       AT_SYMLINK_FOLLOW) == 0;
    // A disk without hard links gets a copy, kept only when it is whole.
    if (!made && QFile::copy(current, QFile::decodeName(aside)))
        made = QFileInfo(QFile::decodeName(aside)).size() == QFileInfo(current).size();
    if (made && ::rename(aside.constData(), QFile::encodeName(previous).constData()) == 0)
        return true;
    ::unlink(aside.constData());
    return false;
}

}  // namespace

THistoryLoadReport TMyPostHistory::LoadHistoryFromFile(const QString& FileName,
                                                       const skedlo::DateTimePatterns& patterns,
                                                       THistoryLoadMode mode) {
    THistoryLoadReport report;
    if (!QFileInfo::exists(FileName)) return report;
    skedlo::TextFileReader reader(FileName);
    if (!reader.Open()) throw ReadError(FileName, reader.ErrorString());
    constexpr int kProblemsShown = 10;
    int problemCount = 0;
    auto problem = [&](const QString& text) {
        if (++problemCount <= kProblemsShown) report.problems << text;
    };
    // A UTF-8 file with a few broken bytes is read with them replaced; the file as it was is
    // kept aside before anything is saved over it.
    if (reader.ReplacedBytes() > 0) problem(skedlo::ReplacedBytesText(reader.ReplacedBytes()));
    // The text is read piece by piece, so a large file is never held whole in memory; `rest`
    // holds what is not yet taken, from `pos` on. Each entry is read once its end is in.
    queuefile::RepeatedValues repeated;
    QString rest;
    qsizetype pos = 0;
    bool more = true;
    bool firstEntry = true;
    int entryNumber = 0;
    while (true) {
        qsizetype end = rest.indexOf(queuefile::kItemEnd, pos);
        while (end < 0 && more) {
            rest.remove(0, pos);
            pos = 0;
            // Only the new piece (and a marker cut by its start) is searched again.
            const qsizetype searchFrom =
                std::max<qsizetype>(0, rest.size() - queuefile::kItemEnd.size() + 1);
            more = reader.ReadChunk(rest);
            end = rest.indexOf(queuefile::kItemEnd, searchFrom);
        }
        if (end < 0) {
            const QStringView left = QStringView(rest).sliced(pos);
            if (left.contains(queuefile::kItemStart)) {
                problem(QStringLiteral("последняя запись файла оборвана"));
            } else if (!queuefile::IsBlank(left)) {
                problem(QStringLiteral("непонятный текст в конце файла"));
            }
            break;
        }
        const QStringView before = QStringView(rest).mid(pos, end - pos);
        const qsizetype startInBefore = before.indexOf(queuefile::kItemStart);
        const qsizetype from = pos;
        pos = end + queuefile::kItemEnd.size();
        if (startInBefore < 0) {
            // An end marker with no start marker before it ends no post.
            problem(QStringLiteral("текст без начала записи после записи %1").arg(entryNumber));
            continue;
        }
        if (!queuefile::IsBlank(before.left(startInBefore))) {
            problem(QStringLiteral("непонятный текст перед записью %1").arg(entryNumber + 1));
        }
        const QStringView entry =
            QStringView(rest).mid(from + startInBefore, end - from - startInBefore);
        if (firstEntry) {
            firstEntry = false;
            if (const int version = queuefile::FormatVersionOf(entry)) {
                report.formatVersion = std::min(version, queuefile::kFormatVersion);
                continue;
            }
        }
        ++entryNumber;
        TMyVKItems item;
        QString entryProblem;
        queuefile::ReadEntry(entry, patterns, report.formatVersion, repeated, item, entryProblem);
        if (mode == THistoryLoadMode::Append) queuefile::ForAppending(item);
        if (!entryProblem.isEmpty())
            problem(QStringLiteral("запись %1: %2").arg(entryNumber).arg(entryProblem));
        AddHistoryItem(std::move(item));
        ++report.added;
    }
    if (problemCount > kProblemsShown) {
        report.problems << QStringLiteral("и ещё %1").arg(problemCount - kProblemsShown);
    }
    if (reader.Failed()) throw ReadError(FileName, reader.ErrorString());
    return report;
}

void TMyPostHistory::SaveHistoryToFile(const QString& FileName,
                                       const skedlo::DateTimePatterns& patterns,
                                       TSaveKind kind) const {
    SaveEntriesToFile(MyVKItems, options_.OPT_SaveDelPosted, FileName, patterns, kind, device_);
}

void TMyPostHistory::SaveEntriesToFile(const QList<TMyVKItems>& entries, bool skipPublished,
                                       const QString& FileName,
                                       const skedlo::DateTimePatterns& patterns, TSaveKind kind,
                                       const QueueFileDevice& device) {
    // Written to a temporary file that replaces the old one only once it is known whole on
    // the disk, so a crash or a full disk never leaves a cut queue behind. Entries go out in
    // batches, so a large queue is never held twice in memory.
    skedlo::SafeFileWrite file(FileName, device);
    queuefile::EntryWriter text;
    // UTF-8 keeps every character; the byte-order mark tells older readers so.
    text.Text(u"\uFEFF");
    queuefile::AppendFormatEntry(text);
    for (const TMyVKItems& item : entries) {
        if (skipPublished && item.State == TPostState::Published) continue;
        queuefile::AppendEntry(text, item, patterns);
        if (text.Size() >= queuefile::EntryWriter::kBatchChars) file.Write(text.TakeUtf8());
    }
    file.Write(text.TakeUtf8());
    // The queue being replaced stays reachable until the new file is in its place: a crash
    // in between leaves it beside the queue, where the next start finds it. It is the file
    // replaced, which an earlier save of this kind left whole; it takes the place of an
    // older copy in one step, so a whole copy is always there.
    const QString previous = PreviousFile(FileName);
    bool keptPrevious = false;
    file.Commit([&] {
        if (kind == TSaveKind::Queue && QFileInfo::exists(file.Target()))
            keptPrevious = KeepPrevious(file.Target(), previous);
    });
    if (keptPrevious) QFile::remove(previous);
}

QString TMyPostHistory::PreviousFile(const QString& FileName) {
    return FileName + QStringLiteral(".prev");
}
