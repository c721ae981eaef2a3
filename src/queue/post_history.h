#pragma once

#include "common/options.h"
#include "common/regional_format.h"
#include "queue/post_records.h"
#include "queue/queue_file_device.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What reading a queue file found besides its posts.
struct THistoryLoadReport {
    int added = 0;          // entries appended to the queue
    int formatVersion = 1;  // 1: the old untagged format; 2: states and escaped values
    QStringList problems;   // what could not be read, for the user; empty when all was read
    bool Complete() const { return problems.isEmpty(); }
};

// How a read file's posts come into the queue.
enum class THistoryLoadMode {
    Own,     // the program's own queue file: states are taken as they stand
    Append,  // a file the user chose: what VK may hold of it cannot be known from here
};

// The post queue: entries in the order they were added or loaded. Entries are addressed by
// position (a row of the task list) or by key. Keys never repeat within a run: each new key
// is one more than the highest given so far, so a key names one entry even after removals.
class TMyPostHistory {
public:
    // The queue reads OPT_SaveAppDataFiles when removing and OPT_SaveDelPosted when saving.
    explicit TMyPostHistory(const TOptions& options);
    ~TMyPostHistory();

    TMyPostHistory(const TMyPostHistory&) = delete;
    TMyPostHistory& operator=(const TMyPostHistory&) = delete;

    void CleanAll();
    // Appends a copy of NewItem under a new key (NewItem.IDx is not used); returns the key.
    // A post without a guid gets a fresh one.
    QString AddHistoryItem(const TMyVKItems& NewItem);
    QString AddHistoryItem(TMyVKItems&& NewItem);
    // Overwrites the entry with that key (it keeps key and position), or appends.
    void UpdateHistoryItem(const QString& IDx, const TMyVKItems& NewItem);
    // Removes the entry at a position. With `undoable` it is kept as the one RestoreLastDeleted
    // brings back, and the entry kept before goes for good. With OPT_SaveAppDataFiles on, the
    // photo copies of what goes for good that lie directly in the data folder are deleted once
    // no entry, kept one included, refers to them (copies of a post share them; the user's own
    // files never are deleted).
    // `goneFromVK`: VK's copy was deleted with it, so what comes back is a local post.
    void DelHistoryItem(int Id, bool undoable = false, bool goneFromVK = false);
    // The entry the last undoable removal took, back at its position with its key; the key,
    // or empty when there is none.
    QString RestoreLastDeleted();
    // The entry RestoreLastDeleted would bring back; nullptr when none.
    const TMyVKItems* LastDeleted() const { return lastDeleted_ ? &*lastDeleted_ : nullptr; }
    // Whether VK's copy went with the entry RestoreLastDeleted would bring back.
    bool LastDeletedGoneFromVK() const { return lastDeletedGone_; }
    int GetID(const QString& IDX) const;  // position of the entry with that key, or -1
    // Position of the pending post with the earliest publication time that is due now by
    // VK's clock (its day before today, or today at a second not after the current one) and
    // that `eligible` accepts; queue order breaks ties; -1 when none.
    int GetNextPost(const std::function<bool(const TMyVKItems&)>& eligible = {}) const;
    // Marks the entry at a position as published (Send) or pending.
    void SetSend(int Id, bool Send);
    // The entry with that key, to change in place; nullptr when there is none.
    TMyVKItems* Find(const QString& key);

    // The tagged history file. Loading appends what it can read and reports what it could
    // not; it throws EFileError only when the file cannot be read at all. Saving replaces
    // the file atomically and throws EFileError.
    THistoryLoadReport LoadHistoryFromFile(
        const QString& FileName,
        const skedlo::DateTimePatterns& patterns = skedlo::SystemPatterns(),
        THistoryLoadMode mode = THistoryLoadMode::Own);
    // A save of the queue itself keeps the file it replaces as PreviousFile until the new one
    // is known good; a file found there at the next start is the last good queue. An export
    // to a file of the user's choice leaves no such file.
    enum class TSaveKind { Queue, Export };
    void SaveHistoryToFile(const QString& FileName,
                           const skedlo::DateTimePatterns& patterns = skedlo::SystemPatterns(),
                           TSaveKind kind = TSaveKind::Queue) const;
    // The same for entries taken from a queue (a copy written off the window's thread);
    // skipPublished: OPT_SaveDelPosted.
    static void SaveEntriesToFile(const QList<TMyVKItems>& entries, bool skipPublished,
                                  const QString& FileName, const skedlo::DateTimePatterns& patterns,
                                  TSaveKind kind = TSaveKind::Queue,
                                  const QueueFileDevice& device = {});
    // What this queue's saves write through (tests: a disk that fills); none: the file.
    void SetFileDevice(QueueFileDevice device) { device_ = std::move(device); }
    const QueueFileDevice& FileDevice() const { return device_; }
    static QString PreviousFile(const QString& FileName);


    int Count() const { return int(MyVKItems.size()); }
    const TOptions& Options() const { return options_; }
    const TMyVKItems& Item(int Id) const { return MyVKItems.at(Id); }
    TMyVKItems& ItemAt(int Id) { return MyVKItems[Id]; }  // to change in place
    const QList<TMyVKItems>& Items() const { return MyVKItems; }

private:
    // Deletes the photo copies of an entry gone for good that nothing refers to any more.
    void ReleasePhotoCopies(const TMyVKItems& gone);
    bool RefersTo(const QString& path) const;

    const TOptions& options_;
    QList<TMyVKItems> MyVKItems;
    std::optional<TMyVKItems> lastDeleted_;
    int lastDeletedAt_ = 0;
    bool lastDeletedGone_ = false;
    qint64 nextKey_ = 0;
    QueueFileDevice device_;
};

// A fresh random guid for a planned publication.
QString NewPostGuid();
// Brings State and the Send flag into agreement (a Send set without a state means
// published) and gives a post without a guid a fresh one.
void NormalizePostState(TMyVKItems& item);
// When a post is planned to go out.
QDateTime PlannedTime(const TMyVKItems& item);
// Where the list, the calendar and the posting slots place a post: a published post at the
// moment it went out, once the program knows it (an older file may not say); any other at its
// planned time.
struct TShownMoment {
    QDate day;
    QTime time;
};
TShownMoment ShownMoment(const TMyVKItems& item);
// Whether the post went out at another minute than the one it was planned for.
bool WentOutOffPlan(const TMyVKItems& item);
