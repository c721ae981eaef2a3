#include "common/work_log.h"
#include "common/clock.h"
#include "common/options.h"
#include "common/regional_format.h"
#include "support/program_watch.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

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
    QString FileText(const QString& name) const {
        return QString::fromUtf8(ReadFileBytes(home.DataDir() + name));
    }
    static QString Stamp() {
        return skedlo::FormatDateTimeForPeople(skedlo::Now(), skedlo::SystemPatterns());
    }
    TOptions options;
    TWorkLog log;
};

TEST_F(WorkLogTest, LinesCarryTimeAndLevel) {
    log.WriteLog("VK_AddPost start", LogInfo);
    log.WriteLog("Не удалось загрузить фото", LogWarning);
    log.WriteLog("VK_LoadPhoto", LogError);
    const QString stamp = Stamp();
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

// Each line is in the file as soon as it is logged, in UTF-8 with CRLF, in a file nobody
// else may read; the next run takes the next free number.
TEST_F(WorkLogTest, EachLineGoesToTheNextFreeFileAtOnce) {
    WriteFileBytes(home.DataDir() + "0.infolog", "old");
    WriteFileBytes(home.DataDir() + "1.infolog", "old");
    EXPECT_TRUE(log.LogFileName().isEmpty());  // no file for a run that logs nothing
    log.WriteLog("{\"response\":{\"post_id\":1}}\r\n", LogInfo);
    EXPECT_EQ(log.LogFileName(), home.DataDir() + "2.infolog");
    EXPECT_EQ(FileText("2.infolog"), Stamp() + " - {\"response\":{\"post_id\":1}}\r\n\r\n");
    log.WriteLog("Запись опубликована", LogWarning);
    EXPECT_EQ(FileText("2.infolog").split("\r\n").value(2),
              Stamp() + " - WARNING!!! Запись опубликована");
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(log.LogFileName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TWorkLog nextRun;
    nextRun.SetOptions(&options);
    nextRun.WriteLog("second run", LogInfo);
    EXPECT_EQ(LogFiles(), (QStringList{"0.infolog", "1.infolog", "2.infolog", "3.infolog"}));
    EXPECT_EQ(FileText("0.infolog"), "old");
}

// The window shows the run's lines whatever the option; the option decides only the file.
TEST_F(WorkLogTest, TheOptionDecidesTheFileNotTheLinesKept) {
    options.OPT_SaveLog = false;
    log.WriteLog("kept in memory only", LogInfo);
    EXPECT_EQ(log.LogLines().size(), 1);
    EXPECT_TRUE(LogFiles().isEmpty());
    EXPECT_FALSE(log.FileState().saving);

    options.OPT_SaveLog = true;
    log.WriteLog("to the file", LogInfo);
    options.OPT_SaveLog = false;
    log.WriteLog("after switching off", LogInfo);
    options.OPT_SaveLog = true;
    log.WriteLog("on again", LogInfo);

    EXPECT_EQ(log.LogLines().size(), 4);
    ASSERT_EQ(LogFiles(), QStringList{"0.infolog"});
    const QString text = FileText("0.infolog");
    EXPECT_EQ(text, Stamp() + " - to the file\r\n" + Stamp() + " - on again\r\n");
    EXPECT_EQ(log.FileState().file, home.DataDir() + "0.infolog");
}

// The sign-in comes before the main window reads the options: its lines wait in memory and
// go to the file once the option is known to be on.
TEST_F(WorkLogTest, LinesBeforeTheOptionsAreKnownFollowThem) {
    struct Case {
        bool saveLog;
        bool fileWritten;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        TempHome caseHome;
        TWorkLog early;
        early.WriteLog("VK ID: вход", LogInfo);
        EXPECT_TRUE(QDir(caseHome.DataDir()).entryList({"*.infolog"}).isEmpty());
        TOptions loaded;
        loaded.OPT_SaveLog = c.saveLog;
        early.SetOptions(&loaded);
        early.WriteLog("main window", LogInfo);
        EXPECT_EQ(early.LogLines().size(), 2);
        const QString file = caseHome.DataDir() + "0.infolog";
        EXPECT_EQ(QFileInfo::exists(file), c.fileWritten);
        if (c.fileWritten) {
            EXPECT_EQ(ReadFileBytes(file).count("\r\n"), 2);
        }
    }
}

TEST_F(WorkLogTest, ALongRunKeepsItsLatestLines) {
    options.OPT_SaveLog = false;
    const int logged = TWorkLog::kKeptLines + 5;
    for (int i = 1; i <= logged; ++i) log.WriteLog(QString::number(i), LogInfo);
    const QStringList lines = log.LogLines();
    ASSERT_EQ(lines.size(), TWorkLog::kKeptLines);
    EXPECT_TRUE(lines.first().endsWith(" - 6"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" - %1").arg(logged)));

    // A reader that has seen some lines gets what followed; one that fell behind further
    // than the log keeps gets what is kept.
    struct Case {
        qint64 seen;
        qsizetype expected;
        const char* first;
    };
    for (const Case c : {Case{0, TWorkLog::kKeptLines, " - 6"}, Case{logged - 2, 2, " - 20004"},
                         Case{logged, 0, ""}, Case{logged + 3, 0, ""}}) {
        qint64 total = 0;
        const QStringList after = log.LinesAfter(c.seen, &total);
        EXPECT_EQ(total, logged);
        ASSERT_EQ(after.size(), c.expected) << c.seen;
        if (c.expected > 0) {
            EXPECT_TRUE(after.first().endsWith(c.first)) << c.seen;
        }
    }
}

// A data folder that takes no file: the lines stay in memory, and the log says so.
TEST_F(WorkLogTest, AFolderThatTakesNoFileLeavesTheLinesInMemory) {
    QString data = home.DataDir();
    data.chop(1);
    ASSERT_TRUE(QDir(data).removeRecursively());
    WriteFileBytes(data, "a file where the folder should be");
    log.WriteLog("first", LogInfo);
    log.WriteLog("second", LogInfo);
    EXPECT_EQ(log.LogLines().size(), 2);
    EXPECT_TRUE(log.LogFileName().isEmpty());
    EXPECT_TRUE(log.FileState().saving);
    EXPECT_TRUE(log.FileState().failed);
}

TEST_F(WorkLogTest, LinesFromManyThreadsAreWholeAndAllThere) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i)
                log.WriteLog(QStringLiteral("thread %1 line %2").arg(t).arg(i), LogInfo);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(log.LogLines().size(), 800);
    const QStringList inFile = FileText("0.infolog").split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(inFile, log.LogLines());
}

TEST(MaskSecretsTest, NoSecretReachesTheLog) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {R"({"access_token":"vk1.a.S","expires_in":0})",
         R"({"access_token":"***","expires_in":0})"},
        {R"({"access_token" : "vk1.a.S"})", R"({"access_token" : "***"})"},
        {R"({"refresh_token":"vk2.a.S","id_token":"eyJ.S"})",
         R"({"refresh_token":"***","id_token":"***"})"},
        {R"({"code":"S","code_verifier":"S2","state":"st"})",
         R"({"code":"***","code_verifier":"***","state":"st"})"},
        {R"({"password":"p\"S","client_secret":"S"})",
         R"({"password":"***","client_secret":"***"})"},
        {R"({"code":12345})", R"({"code":"***"})"},
        {"https://oauth.vk.com/blank.html#access_token=vk1.a.S&expires_in=0",
         "https://oauth.vk.com/blank.html#access_token=***&expires_in=0"},
        {"https://host/blank.html?code=S&state=st&device_id=d",
         "https://host/blank.html?code=***&state=st&device_id=d"},
        {"grant_type=password&client_id=1&client_secret=S&username=u&password=S",
         "grant_type=password&client_id=1&client_secret=***&username=u&password=***"},
        {"grant_type=refresh_token&refresh_token=S&code_verifier=S&device_id=d",
         "grant_type=refresh_token&refresh_token=***&code_verifier=***&device_id=d"},
        {"REFRESH_TOKEN=S", "REFRESH_TOKEN=***"},
        // Names that only end like a secret's, and the words alone, stay.
        {R"x({"error_code":5,"error_msg":"invalid access_token (4)"})x",
         R"x({"error_code":5,"error_msg":"invalid access_token (4)"})x"},
        {"error_code=5&my_password=x", "error_code=5&my_password=x"},
        {"Неверный password или code", "Неверный password или code"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skedlo::MaskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked))
            << c.text;
    }
}

TEST_F(WorkLogTest, TheLogMasksItsLines) {
    log.WriteLog("{\"access_token\":\"vk1.a.SECRET\",\"expires_in\":0}", LogInfo);
    log.WriteLog("token: refresh_token=SECRET&code=SECRET", LogError);
    for (const QString& line : log.LogLines())
        EXPECT_FALSE(line.contains("SECRET")) << line.toStdString();
    EXPECT_FALSE(FileText("0.infolog").contains("SECRET"));
}

TEST_F(WorkLogTest, TheProgramLogReceivesFreeWriteLogCalls) {
    WriteLog("before", LogInfo);  // no program log yet: dropped
    SetProgramLog(&log);
    EXPECT_EQ(ProgramLog(), &log);
    WriteLog("VK_GetAlbom", LogError);
    SetProgramLog(nullptr);
    ASSERT_EQ(log.LogLines().size(), 1);
    EXPECT_TRUE(log.LogLines()[0].endsWith(" - ERR VK_GetAlbom"));
}

// Pool threads write to the program's log while the program ends: once SetProgramLog(nullptr)
// has returned, or the log is gone, no thread is still inside it (the program destroys its log
// right after). Under AddressSanitizer a write into a log already destroyed ends the run.
TEST_F(WorkLogTest, TheProgramLogGoesOnlyOnceNoThreadWritesToIt) {
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&stop] {
            while (!stop) {
                WriteLog(QStringLiteral("Вызов «account.getAppPermissions»: нет ответа"),
                         LogError);
                std::this_thread::yield();
            }
        });
    }
    for (int round = 0; round < 300; ++round) {
        TOptions roundOptions;
        auto roundLog = std::make_unique<TWorkLog>();
        roundLog->SetOptions(&roundOptions);
        SetProgramLog(roundLog.get());
        std::this_thread::yield();
        if (round % 2 == 0) SetProgramLog(nullptr);  // as the program's end does; or the log
        roundLog.reset();                            // drops itself as it goes
        EXPECT_EQ(ProgramLog(), nullptr);
    }
    stop = true;
    for (std::thread& writer : writers) writer.join();
}

// A program killed with SIGKILL (or crashing) leaves every line it logged in the file.
TEST_F(WorkLogTest, TheFileSurvivesAKill) {
    QProcess child;
    const ReportOnFailure childReport(child);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WORK_LOG_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);  // the same home: the same data folder
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=WorkLogChild.*")});
    child.start();
    QByteArray said;
    ASSERT_TRUE(WaitWhileRunning(
        child,
        [&] {
            said += ReadStandardOutput(child);
            return said.contains("all logged");
        },
        "the child logs its lines"));
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    ASSERT_EQ(LogFiles(), QStringList{"0.infolog"});
    const QStringList lines = FileText("0.infolog").split("\r\n");
    ASSERT_EQ(lines.size(), 201) << "200 lines and the end of the last";
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 100; ++i) {
            const QString line = QStringLiteral(" - thread %1 line %2").arg(t).arg(i);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&line](const QString& l) { return l.endsWith(line); }),
                      1)
                << line.toStdString();
        }
    }
}

// The other side of TheFileSurvivesAKill: a process that logs and then waits to be killed.
TEST(WorkLogChild, LogsAndWaitsToBeKilled) {
    if (!qEnvironmentVariableIsSet("WORK_LOG_CHILD")) GTEST_SKIP() << "started by the kill test";
    TOptions options;
    options.OPT_SaveLog = true;
    TWorkLog log;
    log.SetOptions(&options);
    std::thread other([&log] {
        for (int i = 0; i < 100; ++i)
            log.WriteLog(QStringLiteral("thread 1 line %1").arg(i), LogInfo);
    });
    for (int i = 0; i < 100; ++i) log.WriteLog(QStringLiteral("thread 0 line %1").arg(i), LogInfo);
    other.join();
    std::cout << "all logged" << std::endl;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace
