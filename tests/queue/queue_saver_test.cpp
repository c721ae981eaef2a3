// The queue written off the window's thread: the newest copy always wins, every save hears
// how it went, and a failed write leaves the last good file.

#include "queue/queue_saver.h"
#include "common/clock.h"
#include "queue/post_history.h"
#include "support/full_disk.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

class QueueSaverTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 0, 0)); });
        queue.SetFileDevice(disk.Device());
    }
    void AddPosts(int count) {
        for (int i = 0; i < count; ++i) {
            TMyVKItems item;
            item.ClubID = "123";
            item.UserDate = QDate(2026, 12, 20);
            item.UserTime = QTime(10, 0);
            item.UserMSG = QString("пост %1 ").arg(queue.Count()).repeated(20);
            queue.AddHistoryItem(item);
        }
    }
    int PostsInFile() {
        TOptions readOptions;
        TMyPostHistory read(readOptions);
        read.LoadHistoryFromFile(file);
        return read.Count();
    }
    void WaitFor(const TQueueSaver& saver) {
        QElapsedTimer timer;
        timer.start();
        while (saver.Busy() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    TOptions options;
    TMyPostHistory queue{options};
    FullDisk disk;
    QString file = home.DataDir() + "history.dat";
};

TEST_F(QueueSaverTest, SavesThatComeQuicklyEndWithTheNewestCopyAndAllAreTold) {
    TQueueSaver saver;
    QStringList outcomes;
    AddPosts(3000);  // a write that takes a moment
    for (int i = 0; i < 5; ++i) {
        AddPosts(1);
        saver.SaveLater(queue, file, [&outcomes](const QString& error) { outcomes << error; });
    }
    EXPECT_TRUE(saver.Busy());
    WaitFor(saver);
    EXPECT_EQ(outcomes, QStringList(5, QString()));
    EXPECT_EQ(PostsInFile(), 3005);
}

TEST_F(QueueSaverTest, ASaveOnTheCallersThreadIsNeverOverwrittenByAnOlderCopy) {
    TQueueSaver saver;
    QStringList outcomes;
    AddPosts(3000);
    saver.SaveLater(queue, file, [&outcomes](const QString& error) { outcomes << error; });
    AddPosts(1);
    saver.SaveLater(queue, file, [&outcomes](const QString& error) { outcomes << error; });
    AddPosts(1);
    saver.SaveNow(queue, file);
    EXPECT_FALSE(saver.Busy());
    EXPECT_EQ(outcomes.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(PostsInFile(), 3002);
}

TEST_F(QueueSaverTest, AFailedWriteIsToldAndTheLastGoodFileStays) {
    TQueueSaver saver;
    AddPosts(10);
    saver.SaveNow(queue, file);
    AddPosts(10);
    disk.SetRoom(100);  // the disk fills up
    QString told = "not told";
    saver.SaveLater(queue, file, [&told](const QString& error) { told = error; });
    WaitFor(saver);
    EXPECT_TRUE(told.startsWith("Не удалось записать файл")) << told.toStdString();
    EXPECT_EQ(PostsInFile(), 10);
    disk.SetRoom(-1);
    saver.SaveLater(queue, file, [&told](const QString& error) { told = error; });
    WaitFor(saver);
    EXPECT_EQ(told, "");
    EXPECT_EQ(PostsInFile(), 20);
}

TEST_F(QueueSaverTest, TheLastCopyReachesTheDiskWhenTheSaverEnds) {
    AddPosts(2000);
    {
        TQueueSaver saver;
        saver.SaveLater(queue, file);
        AddPosts(1);
        saver.SaveLater(queue, file);
    }
    EXPECT_EQ(PostsInFile(), 2001);
}

}  // namespace
