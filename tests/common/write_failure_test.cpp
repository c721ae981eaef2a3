// Why a file could not be written, said in the user's words.

#include "common/write_failure.h"
#include "support/temp_home.h"

#include <QDir>

#include <cerrno>

namespace {

class WriteFailureTest : public TempHomeTest {};

TEST_F(WriteFailureTest, TheCauseComesFromTheErrorOrFromTheDiskAndFolder) {
    const QString file = home.Path() + "/data/history.dat";
    QDir().mkpath(home.Path() + "/data");
    struct Case {
        int error;
        const char* says;
    };
    const Case cases[] = {
        {ENOSPC, "не осталось места"},         {EDQUOT, "не осталось места"},
        {EROFS, "только для чтения"},          {EACCES, "нет прав на запись в папку"},
        {EPERM, "нет прав на запись в папку"}, {EIO, "ошибка ввода-вывода"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(WriteFailureReason(file, c.error).contains(QString::fromUtf8(c.says)))
            << c.error << " " << WriteFailureReason(file, c.error).toStdString();
    }
    EXPECT_TRUE(WriteFailureReason(file, EACCES).contains(home.Path() + "/data"));
    // Nothing clear from the error: the disk and the folder are looked at, then Qt's text.
    EXPECT_EQ(WriteFailureReason(file, 0, "Unknown error"), "ошибка записи");
    EXPECT_EQ(WriteFailureReason(file, 0, "Device busy"), "Device busy");
    EXPECT_TRUE(WriteFailureReason(home.Path() + "/data", 0).contains("папка"));
    // /proc is read-only for files no process owns.
    EXPECT_FALSE(WriteFailureReason("/proc/skedlo-test", 0).isEmpty());
}

}  // namespace
