// Loading and saving the queue as a whole file: entries are taken one by one as the file is
// read, and written in batches through a temporary file. The format and its entries are in
// queue_file_markers.h, queue_entry_reader.h and queue_entry_writer.h.

#include "common/errors.h"
#include "common/text_codec.h"
#include "common/write_failure.h"
#include "queue/post_history.h"
#include "queue/queue_entry_reader.h"
#include "queue/queue_entry_writer.h"
#include "queue/queue_file_markers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

EFileError ReadError(const QString& file, const QString& reason) {
    return EFileError(QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, reason));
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
    const QString folder = QFileInfo(FileName).absolutePath();
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        throw EFileError(QStringLiteral("Не удалось создать папку «%1»: %2")
                             .arg(folder, WriteFailureReason(FileName, error)));
    }
    // Written through a temporary file that replaces the old one only when complete, so a
    // crash or a full disk never leaves a cut queue behind. Entries go out in batches, so a
    // large queue is never held twice in memory.
    QSaveFile file(FileName);
    // The cause is taken from the failing call's errno (Qt says only "write error").
    auto fail = [&] {
        const int error = errno;
        const QString reason = WriteFailureReason(FileName, error, file.errorString());
        file.cancelWriting();
        return EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2").arg(FileName, reason));
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) throw fail();
    std::unique_ptr<QIODevice> through = device ? device(file) : nullptr;
    QIODevice& out = through ? *through : file;
    qint64 bytesWritten = 0;
    auto write = [&](queuefile::EntryWriter& entries) {
        const QByteArray bytes = entries.TakeUtf8();
        const bool written = bytes.isEmpty() || out.write(bytes) == bytes.size();
        bytesWritten += written ? bytes.size() : 0;
        return written;
    };
    queuefile::EntryWriter text;
    // UTF-8 keeps every character; the byte-order mark tells older readers so.
    text.Text(u"\uFEFF");
    queuefile::AppendFormatEntry(text);
    for (const TMyVKItems& item : entries) {
        if (skipPublished && item.State == TPostState::Published) continue;
        queuefile::AppendEntry(text, item, patterns);
        if (text.Size() >= queuefile::EntryWriter::kBatchChars && !write(text)) throw fail();
    }
    if (!write(text)) throw fail();
    // The queue being replaced stays reachable until the new file proved complete: a crash
    // from here on leaves it beside the queue, where the next start finds it. The link is
    // made to what a symbolic link points at, which is the file the save replaces.
    const QString previous = PreviousFile(FileName);
    bool keptPrevious = false;
    if (kind == TSaveKind::Queue && QFileInfo::exists(FileName)) {
        QFile::remove(previous);
        keptPrevious = linkat(AT_FDCWD, QFile::encodeName(FileName).constData(), AT_FDCWD,
                              QFile::encodeName(previous).constData(), AT_SYMLINK_FOLLOW) == 0 ||
                       QFile::copy(FileName, previous);
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        if (keptPrevious) QFile::remove(previous);
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: %2")
                .arg(FileName, WriteFailureReason(FileName, error, file.errorString())));
    }
    // The disk must hold what was written; otherwise the queue it replaced stays beside it.
    const qint64 onDisk = QFileInfo(FileName).size();
    if (onDisk != bytesWritten) {
        throw EFileError(
            QStringLiteral("Не удалось записать файл «%1»: на диске %2 байт из %3. %4")
                .arg(FileName)
                .arg(onDisk)
                .arg(bytesWritten)
                .arg(keptPrevious
                         ? QStringLiteral("Прежняя очередь сохранена в «%1».").arg(previous)
                         : QString()));
    }
    if (keptPrevious) QFile::remove(previous);
}

QString TMyPostHistory::PreviousFile(const QString& FileName) {
    return FileName + QStringLiteral(".prev");
}
