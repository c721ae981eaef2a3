#include "common/settings_store.h"
#include "common/app_paths.h"
#include "common/clock.h"
#include "common/delphi_datetime.h"
#include "common/errors.h"
#include "support/temp_home.h"

#include <QFileInfo>
#include <QThread>

#include <thread>

namespace {

const QDateTime kFixedNow(QDate(2026, 12, 14), QTime(12, 0, 0));

class SettingsStoreTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return kFixedNow; });
    }
};

TEST_F(SettingsStoreTest, EachKindReadsBackWhatWasWritten) {
    EXPECT_TRUE(WriteRegString("login", QStringLiteral("user@example.org, ; \\ = # Привет")));
    EXPECT_TRUE(WriteRegBool("SavePass", true));
    EXPECT_TRUE(WriteRegBool("SaveToken", false));
    const QDateTime when(QDate(2026, 5, 5), QTime(20, 30, 15));
    EXPECT_TRUE(WriteRegDate("LastPostDT", when));

    EXPECT_EQ(ReadRegString("login"), QStringLiteral("user@example.org, ; \\ = # Привет"));
    EXPECT_TRUE(ReadRegBool("SavePass"));
    EXPECT_FALSE(ReadRegBool("SaveToken"));
    EXPECT_EQ(ReadRegDate("LastPostDT"), when);

    const QString file = home.ReadSettings();
    EXPECT_TRUE(file.contains("SavePass=dword:1\n"));
    EXPECT_TRUE(file.contains("SaveToken=dword:0\n"));
    EXPECT_TRUE(file.contains("LastPostDT=binary:"));
}

TEST_F(SettingsStoreTest, DatesAreStoredAsTheEightByteDayNumber) {
    WriteRegDate("OPT_DayStart", QDateTime(QDate(1899, 12, 30), QTime(9, 0)));
    WriteRegDate("Noon", QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    const QString file = home.ReadSettings();
    EXPECT_TRUE(file.contains("OPT_DayStart=binary:000000000000d83f\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("Noon=binary:0000000050a4e640\n")) << file.toStdString();
}

// A value of another kind than the reader expects reads as missing.
struct UnreadableCase {
    const char* stored;
    const char* reader;
    const char* expected;
};

class UnreadableValueTest : public SettingsStoreTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableValueTest, ReadsAsTheReadersEmptyResult) {
    const UnreadableCase& c = GetParam();
    home.WriteSettings({QStringLiteral("Value=") + QString::fromUtf8(c.stored)});
    const QString reader = QString::fromLatin1(c.reader);
    QString got;
    if (reader == u"string") got = ReadRegString("Value");
    if (reader == u"bool") got = ReadRegBool("Value") ? "true" : "false";
    if (reader == u"date") got = ReadRegDate("Value") == kFixedNow ? "now" : "other";
    EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.stored << " as " << c.reader;
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableValueTest,
                         ::testing::Values(UnreadableCase{"dword:5", "string", ""},
                                           UnreadableCase{"binary:00", "string", ""},
                                           UnreadableCase{"sz:1", "bool", "false"},
                                           UnreadableCase{"dword:2", "bool", "true"},
                                           UnreadableCase{"dword:-1", "bool", "true"},
                                           UnreadableCase{"dword:0", "bool", "false"},
                                           UnreadableCase{"dword:abc", "bool", "false"},
                                           UnreadableCase{"1", "bool", "false"},
                                           UnreadableCase{"binary:0000", "date", "now"},
                                           UnreadableCase{"binary:zz00000000000000", "date", "now"},
                                           UnreadableCase{"sz:05.05.2026", "date", "now"},
                                           UnreadableCase{"dword:1", "date", "now"}));

TEST_F(SettingsStoreTest, UnreadableDateIsNotOverwritten) {
    home.WriteSettings({"LastUpdate=dword:7"});
    EXPECT_EQ(ReadRegDate("LastUpdate"), kFixedNow);
    EXPECT_TRUE(home.ReadSettings().contains("LastUpdate=dword:7"));
}

TEST_F(SettingsStoreTest, FirstReadOfAMissingDateStoresNow) {
    EXPECT_EQ(ReadRegDate("LastUpdate"), kFixedNow);
    skedlo::SetClockForTesting([] { return kFixedNow.addDays(3); });
    EXPECT_EQ(ReadRegDate("LastUpdate"), kFixedNow);
}

TEST_F(SettingsStoreTest, AReadLeavesAnEmptySettingsFileBehind) {
    ASSERT_FALSE(QFileInfo::exists(home.SettingsFile()));
    EXPECT_FALSE(ReadRegBool("SaveToken"));
    EXPECT_TRUE(QFileInfo::exists(home.SettingsFile()));
    EXPECT_EQ(QFileInfo(home.SettingsFile()).size(), 0);
}

TEST_F(SettingsStoreTest, KeyReadersThrowForAnotherKind) {
    home.WriteSettings({"OPT_SaveDT=sz:yes", "Count=dword:41"});
    TSettingsKey key;
    ASSERT_TRUE(OpenAppRegKey(&key));
    EXPECT_THROW(key.ReadBool("OPT_SaveDT"), ESettingsReadError);
    EXPECT_THROW(key.ReadDateTime("Count"), ESettingsReadError);
    EXPECT_THROW(key.ReadInteger("Missing"), ESettingsReadError);
    EXPECT_EQ(key.ReadInteger("Count"), 41);
    EXPECT_TRUE(key.WriteInteger("Count", 42));
    EXPECT_EQ(key.ReadInteger("Count"), 42);
    EXPECT_FALSE(OpenAppRegKey(nullptr));
}

TEST_F(SettingsStoreTest, HandWrittenFileIsReadVerbatim) {
    WriteFileBytes(home.SettingsFile(),
                   "# written by hand\r\n"
                   "[General]\r\n"
                   "Token = sz:ab,cd;ef\\gh=ij#k\r\n"
                   "\r\n"
                   "; a comment\r\n"
                   "SaveToken=dword:1\r\n"
                   "ClubLink=sz:https://vk.com/club1?a=b\r\n"
                   "[Other]\r\n"
                   "Spaces=sz: kept \r\n");
    EXPECT_EQ(ReadRegString("Token"), QStringLiteral("ab,cd;ef\\gh=ij#k"));
    EXPECT_TRUE(ReadRegBool("SaveToken"));
    EXPECT_EQ(ReadRegString("ClubLink"), QStringLiteral("https://vk.com/club1?a=b"));
    EXPECT_EQ(ReadRegString("Spaces"), QStringLiteral(" kept "));
}

TEST_F(SettingsStoreTest, WritesKeepOtherLinesAndReplaceAnyKind) {
    home.WriteSettings({"# comment", "SaveToken=sz:yes", "login=sz:me"});
    EXPECT_TRUE(WriteRegBool("SaveToken", true));
    EXPECT_TRUE(WriteRegString("Token", QStringLiteral("line\nbreak")));
    EXPECT_EQ(home.ReadSettings(),
              QStringLiteral("# comment\nSaveToken=dword:1\nlogin=sz:me\nToken=sz:line break\n"));
}

TEST_F(SettingsStoreTest, WritersOnSeveralThreadsLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                WriteRegString(QStringLiteral("T%1_%2").arg(t).arg(i), QString::number(i));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(ReadRegString(QStringLiteral("T%1_%2").arg(t).arg(i)), QString::number(i));
        }
    }
}

TEST_F(SettingsStoreTest, UnwritableSettingsFolderFailsQuietly) {
    // A file where the settings folder should be: nothing can be opened or written.
    WriteFileBytes(home.Path() + "/.config/Orvane Software", "not a folder");
    EXPECT_FALSE(WriteRegBool("SaveToken", true));
    EXPECT_FALSE(ReadRegBool("SaveToken"));
    EXPECT_EQ(ReadRegString("Token"), QString());
    EXPECT_EQ(ReadRegDate("LastUpdate"), kFixedNow);
}

TEST_F(SettingsStoreTest, DataFolderLiesInTheUsersDataHome) {
    EXPECT_EQ(GetAppDataDir(), home.DataDir());
    EXPECT_TRUE(GetAppDataDir().endsWith("/Skedlo/"));
    EXPECT_FALSE(GetAppDataDir().endsWith("//"));
    EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), home.Path() + "/.local/share");
    EXPECT_EQ(GetSpecialFolder(12345), QString());
    EXPECT_EQ(QFileInfo(GetAppDataDir() + "history.dat").fileName(), QStringLiteral("history.dat"));
    EXPECT_EQ(SettingsFilePath(), home.SettingsFile());
}

TEST(DateTimeNumberTest, ConvertsBothWays) {
    struct Case {
        QDateTime value;
        double number;
    };
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 30), QTime(21, 0)), 0.875},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2026, 12, 14), QTime(12, 0)), 46370.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(skedlo::ToDateTimeNumber(c.value), c.number);
        EXPECT_EQ(skedlo::FromDateTimeNumber(c.number), c.value) << c.number;
    }
    // A fraction a hair short of midnight rounds to the next day, not to 24:00.
    EXPECT_EQ(skedlo::FromDateTimeNumber(1.99999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

}  // namespace
