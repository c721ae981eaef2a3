#include "queue/queue_preload.h"

#include "common/errors.h"

#include <QThread>

QueuePreload::QueuePreload(QString path) : path_(std::move(path)) {
    // Qt takes the first thread that uses it for the program's main thread. The reading uses
    // Qt (files, the thread pool) and may start before this thread has, which would leave the
    // application object on a thread Qt does not take for the main one.
    QThread::currentThread();
    thread_ = std::thread([this] {
        try {
            problems_ = read_.LoadHistoryFromFile(path_).problems;
        } catch (const EAppError& error) {
            problems_ << error.Text();
        } catch (...) {
            failure_ = std::current_exception();  // handed on to the window's thread
        }
    });
}

QueuePreload::~QueuePreload() {
    if (thread_.joinable()) thread_.join();
}

QStringList QueuePreload::MoveInto(TMyPostHistory& queue) {
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    queue.TakePostsFrom(read_);
    return std::move(problems_);
}
