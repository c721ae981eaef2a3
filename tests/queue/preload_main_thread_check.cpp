// The queue is read on a thread of its own before the application object exists. Qt takes
// the first thread that uses it as the program's main thread, so the reading thread must not
// be first: the application would then live on a thread Qt does not take for the main one
// (Qt warns "QApplication was not created in the main() thread"), and once the reading thread
// has ended, Qt would take whichever thread came next. A program of its own, since Qt must
// not have been used before the reading starts. Exits 0 when Qt took the right thread.

#include "queue/queue_preload.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

bool wrongMainThread = false;

void Watch(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("not created in the main() thread"))) wrongMainThread = true;
}

}  // namespace

int main(int argc, char** argv) {
    // Written without Qt, and long enough to be still in reading when the application starts.
    const auto path = std::filesystem::temp_directory_path() /
                      ("skedlo-preload-check-" + std::to_string(::getpid()) + ".dat");
    {
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < 50000; ++i) {
            file << "---item_start---\r\nClubID_S:" << 100000 + i % 50
                 << ":ClubID_E\r\nUserDate_S:01.02.2031:UserDate_E\r\n"
                    "UserTime_S:09:00:00:UserTime_E\r\nUserMSG_S:post "
                 << i << ":UserMSG_E\r\nUserSign_S:0:UserSign_E\r\nSend_S:0:Send_E\r\n"
                 << "---item_end---\r\n";
        }
    }
    qInstallMessageHandler(Watch);
    int result = 0;
    {
        QueuePreload preload(QString::fromStdString(path.string()));
        // Gives the reading thread the time to start using Qt, as the window's start does.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QCoreApplication app(argc, argv);
        const TOptions options;
        TMyPostHistory queue(options);
        const int read = (preload.MoveInto(queue), queue.Count());
        if (wrongMainThread) {
            std::fprintf(stderr, "the queue's reading thread became Qt's main thread\n");
            result = 1;
        }
        if (read != 50000) {
            std::fprintf(stderr, "%d posts read instead of 50000\n", read);
            result = 1;
        }
    }
    std::filesystem::remove(path);
    return result;
}
