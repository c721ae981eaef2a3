#include "queue/leftover_queue.h"

#include "common/clock.h"
#include "common/errors.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Empty, or a byte-order mark and nothing else: what a save cut short by a crash can leave.
bool HoldsNothing(const QString& file) {
    return QFileInfo(file).size() <= 3;
}

}  // namespace

std::optional<TLeftoverQueue> TakeLeftoverQueue(const QString& queueFile, bool readWhole,
                                                const TOptions& options) {
    const QString previous = TMyPostHistory::PreviousFile(queueFile);
    if (!QFileInfo::exists(previous)) return std::nullopt;
    const bool empty = HoldsNothing(queueFile);
    if (readWhole && !empty) {
        QFile::remove(previous);
        return std::nullopt;
    }
    TLeftoverQueue leftover;
    leftover.file = previous + u'-' + skedlo::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(previous, leftover.file)) leftover.file = previous;
    if (empty) {
        leftover.posts = std::make_unique<TMyPostHistory>(options);
        try {
            leftover.posts->LoadHistoryFromFile(leftover.file);
        } catch (const EAppError&) {
            // Unreadable as well: it stays on disk, named to the user.
        }
    }
    return leftover;
}
