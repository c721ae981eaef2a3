#include "common/single_instance.h"

#include "support/temp_home.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SingleInstanceTest = TempHomeTest;

TEST_F(SingleInstanceTest, ALaterStartAsksTheRunningOneToComeForwardAndEnds) {
    SingleInstance first;
    ASSERT_TRUE(first.Acquire());
    QSignalSpy forward(&first, &SingleInstance::activationRequested);
    SingleInstance second;
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(forward.wait(5000));
}

TEST_F(SingleInstanceTest, TheLockEndsWithTheProcessThatHeldItHoweverItEnded) {
    {
        SingleInstance ended;
        ASSERT_TRUE(ended.Acquire());
    }
    {
        SingleInstance next;
        EXPECT_TRUE(next.Acquire());
    }
    // Another process holds the lock, then is killed without a chance to clean up.
    const QByteArray path = QFile::encodeName(home.SettingsFile() + ".instance");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        [[maybe_unused]] const ssize_t sent = write(ready[1], "L", 1);
        while (true) pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    {
        SingleInstance whileHeld;
        EXPECT_FALSE(whileHeld.Acquire());
    }
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    SingleInstance afterCrash;
    EXPECT_TRUE(afterCrash.Acquire());
    EXPECT_TRUE(afterCrash.Unguarded().isEmpty());
}

// A lock that cannot be taken for another reason than a running instance: the program runs,
// but says it must not publish (the window stops every job then).
TEST_F(SingleInstanceTest, ALockThatCannotBeTakenIsSaidSoAndNotTakenForGranted) {
    const QString lockPath = home.SettingsFile() + ".instance";
    QFile::remove(lockPath);
    ASSERT_TRUE(QDir().mkpath(lockPath));  // a folder where the lock file belongs
    SingleInstance unguarded;
    EXPECT_TRUE(unguarded.Acquire());
    EXPECT_TRUE(unguarded.Unguarded().startsWith("Публикация остановлена"))
        << unguarded.Unguarded().toStdString();
    EXPECT_TRUE(unguarded.Unguarded().contains(lockPath));
    QDir(lockPath).removeRecursively();
}

}  // namespace
