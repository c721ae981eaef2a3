#pragma once

#include "common/regional_format.h"
#include "queue/post_records.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <functional>
#include <unordered_set>

// Reading one entry of the queue file into a post (queue_file_markers.h has the format).
namespace queuefile {

// Values that repeat from post to post: a queue's communities and the attachments' kinds.
// The posts read from one file share one copy of each instead of holding a copy of their own,
// which saves an allocation per value on reading and the memory they would take.
class RepeatedValues {
public:
    QString Take(QStringView raw, int version);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    std::unordered_set<QString, Hash, std::equal_to<>> known_;
};

// Fills `item` from one entry. What does not convert is not fatal: a post with a missing or
// impossible date or time, or an unreadable sent mark or state, is kept as failed, so that it
// is never published by mistake; the reason goes to `problem`.
void ReadEntry(QStringView entry, const skedlo::DateTimePatterns& patterns, int version,
               RepeatedValues& repeated, TMyVKItems& item, QString& problem);

// A post read from a file the user chose: whether VK holds a post that was being published
// or handed over cannot be known here, so it is never sent by itself.
void ForAppending(TMyVKItems& item);

// The format entry's version, or 0 when the entry is a post.
int FormatVersionOf(QStringView entry);

// Whether the text holds nothing but white space and byte-order marks.
bool IsBlank(QStringView text);

}  // namespace queuefile
