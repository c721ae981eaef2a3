#pragma once

#include "queue/post_history.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <thread>

// The queue file, read on a thread of its own from the program's first moment while the
// window is being built; the window takes what was read when it fills its list. Reading does
// not depend on the options, so a queue of its own holds the posts until then. The thread
// that makes it is taken by Qt for the program's main thread, if Qt has none yet.
class QueuePreload {
public:
    explicit QueuePreload(QString path);
    ~QueuePreload();
    QueuePreload(const QueuePreload&) = delete;
    QueuePreload& operator=(const QueuePreload&) = delete;

    const QString& Path() const { return path_; }
    // Waits for the reading, moves the posts read into `queue` (which has none yet) and
    // returns what could not be read, as the file loader tells it. Once only.
    QStringList MoveInto(TMyPostHistory& queue);

private:
    QString path_;
    TOptions options_;
    TMyPostHistory read_{options_};
    QStringList problems_;
    std::exception_ptr failure_;
    std::thread thread_;
};
