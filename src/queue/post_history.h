#pragma once

#include "common/options.h"
#include "common/regional_format.h"
#include "queue/post_records.h"

#include <QList>
#include <QString>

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
    QString AddHistoryItem(const TMyVKItems& NewItem);
    // Overwrites the entry with that key (it keeps key and position), or appends.
    void UpdateHistoryItem(const QString& IDx, const TMyVKItems& NewItem);
    // Removes the entry at a position; with OPT_SaveAppDataFiles on, its photo copies that
    // lie directly in the data folder are deleted (the user's own files never are).
    void DelHistoryItem(int Id);
    int GetID(const QString& IDX) const;  // position of the entry with that key, or -1
    // Position of the first pending entry in queue order whose day is before today, or
    // today at a second not after the current one; -1 when none is due.
    int GetNextPost() const;
    // Marks the entry at a position as published or pending.
    void SetSend(int Id, bool Send);

    // The tagged history file. Loading appends and throws EConvertError (entries read before
    // the failure stay) or EFileError; saving replaces the file atomically, throws EFileError.
    void LoadHistoryFromFile(const QString& FileName,
                             const skedlo::DateTimePatterns& patterns = skedlo::SystemPatterns());
    void SaveHistoryToFile(const QString& FileName, const skedlo::DateTimePatterns& patterns =
                                                        skedlo::SystemPatterns()) const;

    int Count() const { return int(MyVKItems.size()); }
    const TMyVKItems& Item(int Id) const { return MyVKItems.at(Id); }
    const QList<TMyVKItems>& Items() const { return MyVKItems; }

private:
    const TOptions& options_;
    QList<TMyVKItems> MyVKItems;
    qint64 nextKey_ = 0;
};
