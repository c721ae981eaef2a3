#include "queue/missing_photos.h"

#include "queue/post_history.h"

#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A published post needs its files no more; one VK holds needs only photos not yet uploaded
// (an edit's new ones).
bool StillNeeded(const TMyVKItems& item, int position) {
    return item.State != TPostState::Published &&
           NeedsUpload(item.UserAttach[position], item.PhotoIds, position) &&
           !item.UserAttach[position].FileName.isEmpty();
}

}  // namespace

QStringList PhotoFilesStillNeeded(const QList<TMyVKItems>& posts) {
    QSet<QString> seen;
    QStringList files;
    for (const TMyVKItems& item : posts) {
        for (int i = 0; i < item.UserAttach.size(); ++i) {
            const QString& file = item.UserAttach[i].FileName;
            if (!StillNeeded(item, i) || seen.contains(file)) continue;
            seen.insert(file);
            files << file;
        }
    }
    return files;
}

QSet<QString> AbsentFiles(const QStringList& files) {
    QSet<QString> absent;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile()) absent.insert(file);
    }
    return absent;
}

QStringList MissingPhotosOf(const TMyVKItems& item, const QSet<QString>& absent) {
    QStringList missing;
    if (absent.isEmpty()) return missing;
    for (int i = 0; i < item.UserAttach.size(); ++i) {
        if (StillNeeded(item, i) && absent.contains(item.UserAttach[i].FileName))
            missing << item.UserAttach[i].FileName;
    }
    return missing;
}

MissingPhotoWatch::MissingPhotoWatch(const TMyPostHistory& queue, QObject* parent)
    : QObject(parent), queue_(queue), hourly_(new QTimer(this)) {
    hourly_->setInterval(kIntervalMs);
    connect(hourly_, &QTimer::timeout, this, &MissingPhotoWatch::CheckNow);
    connect(&watcher_, &QFutureWatcher<QSet<QString>>::finished, this,
            &MissingPhotoWatch::Finished);
}

MissingPhotoWatch::~MissingPhotoWatch() {
    watcher_.waitForFinished();  // the look holds no reference to the queue, only its files
}

void MissingPhotoWatch::CheckNow() {
    hourly_->start();
    if (watcher_.isRunning()) {
        again_ = true;  // the queue changed meanwhile: look once more when this look ends
        return;
    }
    // The names are taken here, on the queue's thread; only the look at the disk runs off it.
    const QStringList files = PhotoFilesStillNeeded(queue_.Items());
    watcher_.setFuture(QtConcurrent::run([files] { return AbsentFiles(files); }));
}

void MissingPhotoWatch::Finished() {
    QSet<QString> found = watcher_.result();
    const bool changed = found != absent_;
    absent_ = std::move(found);
    emit checked(changed);
    if (again_) {
        again_ = false;
        CheckNow();
    }
}
