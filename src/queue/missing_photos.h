#pragma once

#include "queue/post_records.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>

class QTimer;
class TMyPostHistory;

// Photo files a post attaches from the disk that are gone: the row says so as soon as it is
// known, not only when the post's turn comes and its upload fails. The file system is looked
// at off the window's thread, at start, when a queue is loaded and every hour; rows read only
// the result.

// The photo files the posts still need: attached from the disk and not yet on VK, of posts
// that are not published. No file system access.
QStringList PhotoFilesStillNeeded(const QList<TMyVKItems>& posts);
// Those of the files that do not exist (or are no files). Reads the file system; any thread.
QSet<QString> AbsentFiles(const QStringList& files);
// The post's photo files, still needed, that are among `absent`, in attachment order.
QStringList MissingPhotosOf(const TMyVKItems& item, const QSet<QString>& absent);

// Looks for gone photo files of a queue's posts and keeps what it found.
class MissingPhotoWatch : public QObject {
    Q_OBJECT
public:
    explicit MissingPhotoWatch(const TMyPostHistory& queue, QObject* parent = nullptr);
    ~MissingPhotoWatch() override;

    // Looks now (a look under way is followed by another), and from then on every hour.
    void CheckNow();
    bool IsChecking() const { return watcher_.isRunning(); }
    // What the last look found gone.
    const QSet<QString>& Absent() const { return absent_; }

    static constexpr int kIntervalMs = 60 * 60 * 1000;

signals:
    // A look ended; `changed` when it found other files gone than the one before.
    void checked(bool changed);

private:
    void Finished();

    const TMyPostHistory& queue_;
    QTimer* hourly_ = nullptr;
    QFutureWatcher<QSet<QString>> watcher_;
    bool again_ = false;
    QSet<QString> absent_;
};
