#pragma once

#include "publish/publication_job.h"
#include "vkapi/vk_client.h"

#include <QObject>

#include <atomic>

class QTimer;
class TWorkLog;

// Runs publication jobs on a thread of its own with its own VK client, one at a time. Photos
// go up a batch at a time, each batch started from this thread's event loop: nothing here
// sleeps or spins an event loop. Results go back as signals.
class PublicationWorker : public QObject {
    Q_OBJECT
public:
    explicit PublicationWorker(TWorkLog* log = nullptr, QObject* parent = nullptr);

    // Gives up the running request (the program is ending); safe from any thread.
    void Cancel() { cancel_ = true; }

    // Starts a job; called on the worker's thread.
    void Run(const TPublicationJob& job);

signals:
    // Photos are on VK (position -> photo id): they belong to the post from now on, whatever
    // happens next.
    void photosUploaded(quint64 jobId, const QString& key, const QMap<int, QString>& photoIds);
    void finished(const TPublicationResult& result);

private:
    void NextPhoto();
    static TWallPostRequest RequestOf(const TPublicationJob& job);
    void TakeStep(const TVKStep& step, TPublicationResult& result);
    // The look-ups (wall_lookups.cpp): what VK holds of a post whose answer was lost.
    void Reconcile(TPublicationResult& result);
    // `undecided`: the copies that may be it, when nothing tells which one is.
    TVKStep FindOnWall(QList<TVKWallPost>* wall = nullptr, QStringList* undecided = nullptr);
    // A hand-off whose answer was lost: among the postponed posts, else published already.
    void FindHandOff(TPublicationResult& result);
    // Whether the post being deleted is still where VK held it; Published: VK published it
    // meanwhile, as `wallId`.
    enum class TGone { No, Deleted, MissingAfterItsTime, Published };
    TGone IsGoneFromVK(QString* wallId = nullptr);
    // Of posts taken by their content from a wall read in several pages, those VK still shows
    // as published; the others moved or went while the pages were read.
    QStringList StillOnWall(const QStringList& ids);
    // A wall.post answered with the id of an earlier copy of the same publication (VK keeps
    // one post a guid): on the wall, or published from the postponed posts when it is the
    // version the row shows.
    TVKStep OnTheWall(const TVKStep& sent);
    void Finish(TPublicationResult result);
    void PrepareClient();

    TVKClient client_;  // keeps each community's album for the run
    TPublicationJob job_;
    QTimer* pause_ = nullptr;
    std::atomic<bool> cancel_ = false;
};
