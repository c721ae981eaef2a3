#include "queue/queue_preload.h"

#include "common/errors.h"

QueuePreload::QueuePreload(QString path) : path_(std::move(path)) {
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
