#include "common/work_log.h"
#include "common/clock.h"
#include "common/options.h"
#include "common/regional_format.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>

namespace {

class WorkLogTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); });
        options.OPT_SaveLog = true;
        log.SetOptions(&options);
    }
    QStringList LogFiles() const {
        return QDir(home.DataDir()).entryList({"*.infolog"}, QDir::Files, QDir::Name);
    }
    TOptions options;
    TWorkLog log;
};

TEST_F(WorkLogTest, LinesCarryTimeAndLevel) {
    log.WriteLog("VK_AddPost start", LogInfo);
    log.WriteLog("Не удалось загрузить фото", LogWarning);
    log.WriteLog("VK_LoadPhoto", LogError);
    const QString stamp = skedlo::FormatDateTimeForPeople(skedlo::Now(), skedlo::SystemPatterns());
    EXPECT_EQ(log.LogLines(), (QStringList{stamp + " - VK_AddPost start",
                                           stamp + " - WARNING!!! Не удалось загрузить фото",
                                           stamp + " - ERR VK_LoadPhoto"}));
    EXPECT_TRUE(stamp.contains("2026"));
}

TEST_F(WorkLogTest, MidnightLinesLeaveTheTimeOut) {
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0)); });
    log.WriteLog("x", LogInfo);
    EXPECT_EQ(log.LogLines().first(),
              skedlo::FormatDate(QDate(2026, 12, 14), skedlo::SystemPatterns().shortDate) + " - x");
}

TEST_F(WorkLogTest, IsWrittenAtExitToTheNextFreeNumber) {
    WriteFileBytes(home.DataDir() + "0.infolog", "old");
    WriteFileBytes(home.DataDir() + "1.infolog", "old");
    log.WriteLog("{\"response\":{\"post_id\":1}}\r\n", LogInfo);
    EXPECT_EQ(log.LogFileName(), home.DataDir() + "2.infolog");
    ASSERT_TRUE(log.WriteAtExit());
    const QString text = QString::fromUtf8(ReadFileBytes(home.DataDir() + "2.infolog"));
    EXPECT_TRUE(text.endsWith(" - {\"response\":{\"post_id\":1}}\r\n\r\n")) << text.toStdString();

    TWorkLog nextRun;
    nextRun.SetOptions(&options);
    nextRun.WriteLog("second run", LogInfo);
    ASSERT_TRUE(nextRun.WriteAtExit());
    EXPECT_EQ(LogFiles(), (QStringList{"0.infolog", "1.infolog", "2.infolog", "3.infolog"}));
}

TEST_F(WorkLogTest, NothingIsKeptOrWrittenWithTheOptionOff) {
    options.OPT_SaveLog = false;
    log.WriteLog("ignored", LogInfo);
    EXPECT_TRUE(log.LogLines().isEmpty());
    EXPECT_TRUE(log.WriteAtExit());
    EXPECT_TRUE(LogFiles().isEmpty());
}

TEST_F(WorkLogTest, SwitchingTheOptionOffBeforeExitDiscardsTheRun) {
    log.WriteLog("kept in memory", LogInfo);
    options.OPT_SaveLog = false;
    log.WriteAtExit();
    EXPECT_TRUE(LogFiles().isEmpty());
}

TEST_F(WorkLogTest, ARunWithoutLinesWritesNoFile) {
    EXPECT_TRUE(log.WriteAtExit());
    EXPECT_TRUE(LogFiles().isEmpty());
}

TEST_F(WorkLogTest, AccessTokensAreMasked) {
    log.WriteLog("{\"access_token\":\"vk1.a.SECRET\",\"expires_in\":0}", LogInfo);
    log.WriteLog("https://oauth.vk.com/blank.html#access_token=vk1.a.SECRET&expires_in=0", LogInfo);
    log.WriteLog("{\"access_token\" : \"vk1.a.SECRET\"}", LogInfo);
    for (const QString& line : log.LogLines()) {
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
        EXPECT_TRUE(line.contains("***")) << line.toStdString();
    }
    EXPECT_TRUE(log.LogLines()[0].contains("\"expires_in\":0"));
}

TEST_F(WorkLogTest, TheProgramLogReceivesFreeWriteLogCalls) {
    WriteLog("before", LogInfo);  // no program log yet: dropped
    SetProgramLog(&log);
    WriteLog("VK_GetAlbom", LogError);
    SetProgramLog(nullptr);
    ASSERT_EQ(log.LogLines().size(), 1);
    EXPECT_TRUE(log.LogLines()[0].endsWith(" - ERR VK_GetAlbom"));
}

}  // namespace
