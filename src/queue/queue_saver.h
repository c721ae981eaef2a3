#pragma once

#include "common/regional_format.h"
#include "queue/post_records.h"
#include "queue/queue_file_device.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;
class TMyPostHistory;

// Writes the queue file off the window's thread. A save takes a copy of the entries at once
// (cheap: the entries are shared until the queue changes) and writes it on a thread of its
// own, so a large queue never holds the window. Writes never overlap and never go out of
// order: a save asked for while one is written waits, and of several that wait only the last
// copy is written, which holds all the others. Each save's `done` runs on the saver's thread
// once a write that holds its copy has ended, with why it failed (empty when it did not).
class TQueueSaver : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const QString& error)>;

    explicit TQueueSaver(QObject* parent = nullptr);
    // Waits for the write under way; a copy still waiting is written first.
    ~TQueueSaver() override;

    void SaveLater(const TMyPostHistory& queue, const QString& file, Done done = {});
    // Writes on the caller's thread, after the write under way; what waited is held by this
    // write and hears its outcome. Throws what the write throws.
    void SaveNow(const TMyPostHistory& queue, const QString& file);
    // Whether a write is under way or waits.
    bool Busy() const { return writer_ != nullptr || waiting_.has_value(); }
    // Ends the write under way and the one waiting, on the caller's thread (before exit).
    void Flush();

private:
    struct Copy {
        QList<TMyVKItems> entries;
        bool skipPublished = false;
        QString file;
        skedlo::DateTimePatterns patterns;
        QueueFileDevice device;
        QList<Done> done;
    };
    static Copy CopyOf(const TMyPostHistory& queue, const QString& file);
    void StartWaiting();
    void WriteEnded(const QString& error);
    // The write under way, to its end, its outcome told.
    void FinishWriting();

    std::optional<Copy> waiting_;
    QList<Done> writingDone_;
    std::unique_ptr<QThread> writer_;
    std::shared_ptr<QString> writeError_;
    quint64 writes_ = 0;  // tells the end of one write from the next one's
};
