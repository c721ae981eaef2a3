// The files the program writes, on a real disk that fills up (a small tmpfs mounted over the
// data folder): a save that does not fit says so and leaves the last good file byte for
// byte, and the queue's previous copy with it; once there is room again a save goes through.

#include "common/community_file.h"
#include "common/errors.h"
#include "common/settings_file.h"
#include "publish/vk_post_ledger.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class RealFullDiskTest : public TempHomeTest {
protected:
    void SetUp() override {
        if (::getuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        folder = home.DataDir();
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=512k", "tmpfs", folder});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: "
                         << mount.readAllStandardError().toStdString();
        mounted = true;
        TCommunityFile::Instance().Reset();
    }
    void TearDown() override {
        TCommunityFile::Instance().Reset();
        if (mounted) QProcess::execute("umount", {folder});
        TempHomeTest::TearDown();
    }
    // Fills the disk, then gives back `room` bytes.
    void Fill(qint64 room) {
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        while (true) {
            const ssize_t done = ::write(fd, block.constData(), size_t(block.size()));
            if (done <= 0) break;
            size += done;
        }
        ASSERT_EQ(::ftruncate(fd, std::max<qint64>(0, size - room)), 0);
        ::close(fd);
    }
    void Free() { QFile::remove(filler()); }
    QString filler() const { return folder + "filler"; }
    // What the folder holds beside the filler, hidden files too.
    QStringList Files() const {
        QStringList files =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        files.removeAll("filler");
        return files;
    }

    QString folder;
    bool mounted = false;
};

void AddPosts(TMyPostHistory& queue, int count) {
    for (int i = 0; i < count; ++i) {
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = QDate(2026, 12, 20);
        item.UserTime = QTime(10, 0);
        item.UserMSG = QString("пост %1 ").arg(queue.Count()).repeated(40);
        queue.AddHistoryItem(item);
    }
}

// A queue small enough for one write buffer and one larger than the room left, on a disk
// full to the last byte or with a little room: the save fails, and the queue and its
// previous copy are the last good file, also after a second try.
TEST_F(RealFullDiskTest, TheQueueAndItsPreviousCopyStayTheLastGoodFile) {
    const struct {
        const char* name;
        int posts;
        qint64 room;
    } cases[] = {
        {"small queue, no room", 12, 0},
        {"small queue, a little room", 12, 4096},
        {"large queue, no room", 150, 0},
        {"large queue, some room", 150, 32768},
    };
    const QString file = folder + "history.dat";
    const QString previous = TMyPostHistory::PreviousFile(file);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOptions options;
        TMyPostHistory queue(options);
        AddPosts(queue, 2);
        queue.SaveHistoryToFile(file);
        const QByteArray good = Bytes(file);
        // As a save cut short leaves it: the last good queue beside the file.
        ASSERT_TRUE(QFile::copy(file, previous));
        AddPosts(queue, c.posts);
        Fill(c.room);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            QString error;
            try {
                queue.SaveHistoryToFile(file);
            } catch (const EFileError& failure) {
                error = failure.Text();
            }
            EXPECT_TRUE(error.contains("не осталось места")) << error.toStdString();
            EXPECT_EQ(Bytes(file), good);
            EXPECT_EQ(Bytes(previous), good);
            EXPECT_EQ(Files(), QStringList({"history.dat", "history.dat.prev"}));
        }
        Free();
        ASSERT_NO_THROW(queue.SaveHistoryToFile(file));
        TOptions readOptions;
        TMyPostHistory read(readOptions);
        read.LoadHistoryFromFile(file);
        EXPECT_EQ(read.Count(), 2 + c.posts);
        EXPECT_EQ(Files(), QStringList{"history.dat"});
        QFile::remove(file);
    }
}

// The list of VK posts is written whole at a first start: one that does not fit leaves no
// file, so the next start takes the posts again instead of reading an empty list.
TEST_F(RealFullDiskTest, AListOfVKPostsThatDoesNotFitLeavesNoFile) {
    const QString file = folder + "vk-posts.dat";
    QList<TVKPostLedger::TMadePost> many;
    for (int i = 1; i < 2000; ++i) many.append({"123", QString::number(i), "guid"});
    const struct {
        const char* name;
        QList<TVKPostLedger::TMadePost> posts;
        qint64 room;
    } cases[] = {
        {"one post, no room", {{"123", "1", "guid-1"}}, 0},
        {"many posts, no room", many, 0},
        {"many posts, a little room", many, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.room);
        TVKPostLedger ledger(file);
        ASSERT_FALSE(ledger.Existed());
        const QString error = ledger.Adopt(c.posts);
        EXPECT_TRUE(error.contains("не осталось места")) << error.toStdString();
        EXPECT_EQ(Files(), QStringList());
        EXPECT_FALSE(TVKPostLedger(file).Existed());
        Free();
    }
    EXPECT_EQ(TVKPostLedger(file).Adopt(many), QString());
    EXPECT_TRUE(TVKPostLedger(file).Contains("123", "1999"));
    EXPECT_EQ(Files(), QStringList{"vk-posts.dat"});
}

TEST_F(RealFullDiskTest, TheCommunitiesFileStaysTheLastGoodFile) {
    TCommunityFile& communities = TCommunityFile::Instance();
    ASSERT_EQ(TCommunityFile::Path(), folder + "communities.json");
    ASSERT_TRUE(communities.Set("123", "fromGroup", true));
    const QByteArray good = Bytes(TCommunityFile::Path());
    for (const qint64 room : {0, 4096}) {
        SCOPED_TRACE(room);
        Fill(room);
        EXPECT_FALSE(communities.Set("456", "note", QString("x").repeated(20000)));
        EXPECT_FALSE(communities.Set("789", "fromGroup", true));
        EXPECT_EQ(Bytes(TCommunityFile::Path()), good);
        EXPECT_EQ(Files(), QStringList{"communities.json"});
        Free();
        communities.Reset();
        EXPECT_EQ(communities.Ids(), QStringList{"123"});
    }
    ASSERT_TRUE(communities.Set("789", "fromGroup", true));
    communities.Reset();
    EXPECT_EQ(communities.Ids(), QStringList({"123", "789"}));
}

TEST_F(RealFullDiskTest, TheSettingsFileStaysTheLastGoodFile) {
    const QString file = folder + "skedlo.conf";
    const auto text = [](int lines) {
        QString text = "[General]\n";
        for (int i = 0; i < lines; ++i) text += QString("Value%1=string:%2\n").arg(i).arg(i);
        return skedlo::SettingsFileText::Parse(text);
    };
    ASSERT_TRUE(skedlo::WriteSettingsFile(file, text(3)));
    const QByteArray good = Bytes(file);
    for (const qint64 room : {0, 4096}) {
        SCOPED_TRACE(room);
        Fill(room);
        EXPECT_FALSE(skedlo::WriteSettingsFile(file, text(room == 0 ? 4 : 2000)));
        EXPECT_EQ(Bytes(file), good);
        EXPECT_EQ(Files(), QStringList{"skedlo.conf"});
        Free();
    }
    ASSERT_TRUE(skedlo::WriteSettingsFile(file, text(2000)));
    EXPECT_EQ(Bytes(file), text(2000).ToText().toUtf8());
}

}  // namespace
