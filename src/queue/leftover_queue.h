#pragma once

#include "queue/post_history.h"

#include <QString>

#include <memory>
#include <optional>

// The file a save keeps beside the queue until the new queue file is known good
// (TMyPostHistory::PreviousFile). Found at a start, it means a save was cut short: when the
// queue file is empty (or holds only a byte-order mark), it is the last good queue.
struct TLeftoverQueue {
    QString file;                           // where it was moved, out of the saves' way
    std::unique_ptr<TMyPostHistory> posts;  // what it holds; null when the queue file is whole
};

// Called once the queue file was read (`readWhole`: without problems). A leftover file beside
// a whole, non-empty queue file is older than it and removed; any other is moved aside (the
// next save would remove it) and, beside an empty queue file, read. Returns nothing when there
// is no leftover file or it was removed.
std::optional<TLeftoverQueue> TakeLeftoverQueue(const QString& queueFile, bool readWhole,
                                                const TOptions& options);
