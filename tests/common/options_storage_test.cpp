#include "common/options_storage.h"
#include "common/clock.h"
#include "common/errors.h"
#include "support/temp_home.h"

namespace {

const QDateTime kStart(QDate(2026, 12, 14), QTime(8, 30, 0));

class OptionsStorageTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return kStart; });
    }
    TOptions options;
    QDateTime lastPostDT = kStart;
};

TEST_F(OptionsStorageTest, MissingValuesGiveTheDefaults) {
    // Loading over options that hold other values shows that each one is set, not kept.
    options.OPT_SendByGroup = false;
    options.OPT_CloseToTray = true;
    options.OPT_DayStart = QTime(0, 0);
    LoadOptions(options, lastPostDT);
    EXPECT_FALSE(options.OPT_CloseToTray || options.OPT_SaveOnClose || options.OPT_SaveAuto ||
                 options.OPT_SaveDelPosted || options.OPT_AddOneHour || options.OPT_SaveDT ||
                 options.OPT_DelOnSend || options.OPT_SaveAppDataFiles || options.OPT_UseDays ||
                 options.OPT_Msg_DragDropFinish || options.OPT_SaveLog || options.OPT_VKPostponed);
    // Posts go out as the community until the user says otherwise.
    EXPECT_TRUE(options.OPT_SendByGroup);
    EXPECT_EQ(options.OPT_DayStart, QTime(9, 0, 0));
    EXPECT_EQ(options.OPT_DayEnd, QTime(21, 0, 0));
    EXPECT_EQ(options.OPT_MissedTolerance, 60);
    EXPECT_EQ(lastPostDT, kStart);
    // A fresh set of options is the same as one loaded from nothing: one default each.
    EXPECT_TRUE(options == TOptions());
}

TEST_F(OptionsStorageTest, SaveThenLoadKeepsEveryOptionAndLastPostDT) {
    TOptions saved;
    saved.OPT_CloseToTray = saved.OPT_SaveOnClose = saved.OPT_SaveAuto = true;
    saved.OPT_SaveDelPosted = saved.OPT_AddOneHour = saved.OPT_SaveDT = true;
    saved.OPT_DelOnSend = saved.OPT_SaveAppDataFiles = saved.OPT_SendByGroup = true;
    saved.OPT_UseDays = saved.OPT_Msg_DragDropFinish = saved.OPT_SaveLog = true;
    saved.OPT_DayStart = QTime(7, 15, 30);
    saved.OPT_DayEnd = QTime(22, 45, 0);
    const QDateTime stored(QDate(2026, 5, 5), QTime(20, 30, 0));
    ASSERT_TRUE(SaveOptions(saved, stored));

    LoadOptions(options, lastPostDT);
    EXPECT_TRUE(options.OPT_CloseToTray && options.OPT_SaveOnClose && options.OPT_SaveAuto &&
                options.OPT_SaveDelPosted && options.OPT_AddOneHour && options.OPT_SaveDT &&
                options.OPT_DelOnSend && options.OPT_SaveAppDataFiles && options.OPT_SendByGroup &&
                options.OPT_UseDays && options.OPT_Msg_DragDropFinish && options.OPT_SaveLog);
    EXPECT_EQ(options.OPT_DayStart, QTime(7, 15, 30));
    EXPECT_EQ(options.OPT_DayEnd, QTime(22, 45, 0));
    EXPECT_EQ(lastPostDT, stored);
}

TEST_F(OptionsStorageTest, LastPostDTIsRestoredOnlyWithSaveDT) {
    const QString stored = "LastPostDT=binary:0000000050a4e640";  // 14.12.2026 12:00
    home.WriteSettings({"OPT_SaveDT=dword:0", stored});
    LoadOptions(options, lastPostDT);
    EXPECT_EQ(lastPostDT, kStart);

    home.WriteSettings({"OPT_SaveDT=dword:1", stored});
    LoadOptions(options, lastPostDT);
    EXPECT_EQ(lastPostDT, QDateTime(QDate(2026, 12, 14), QTime(12, 0)));

    lastPostDT = QDateTime();
    home.WriteSettings({"OPT_SaveDT=dword:1"});
    LoadOptions(options, lastPostDT);
    EXPECT_EQ(lastPostDT, kStart);
}

// How late a post may go out by itself: kept as set; a value nobody could mean is not taken.
TEST_F(OptionsStorageTest, TheMissedToleranceIsReadWithinSaneBounds) {
    const struct {
        const char* stored;
        int minutes;
        bool unreadable;
    } cases[] = {{nullptr, 60, false},
                 {"OPT_MissedTolerance=dword:15", 15, false},
                 {"OPT_MissedTolerance=dword:0", 60, true},
                 {"OPT_MissedTolerance=dword:ffffffff", 60, true},
                 {"OPT_MissedTolerance=sz:\"x\"", 60, true}};
    for (const auto& c : cases) {
        home.WriteSettings(c.stored ? QStringList{c.stored} : QStringList{});
        TOptions read;
        const QStringList unreadable = LoadOptions(read, lastPostDT);
        EXPECT_EQ(read.OPT_MissedTolerance, c.minutes) << (c.stored ? c.stored : "none");
        EXPECT_EQ(unreadable.contains("OPT_MissedTolerance"), c.unreadable)
            << (c.stored ? c.stored : "none");
    }
}

TEST_F(OptionsStorageTest, BooleanTwoReadsTrueAndIsWrittenBackAsOne) {
    home.WriteSettings({"OPT_SaveLog=dword:2", "OPT_DayStart=binary:000000000000d83f"});
    LoadOptions(options, lastPostDT);
    EXPECT_TRUE(options.OPT_SaveLog);
    EXPECT_EQ(options.OPT_DayStart, QTime(9, 0, 0));  // 0.375
    SaveOptions(options, lastPostDT);
    EXPECT_TRUE(home.ReadSettings().contains("OPT_SaveLog=dword:1\n"));
}

TEST_F(OptionsStorageTest, SaveWritesAllFifteenValuesAndThePostponedOptionEveryTime) {
    options.OPT_VKPostponed = true;
    ASSERT_TRUE(SaveOptions(options, lastPostDT));
    const QString file = home.ReadSettings();
    EXPECT_EQ(file.count('\n'), 17) << file.toStdString();
    EXPECT_TRUE(file.contains("OPT_VKPostponed=dword:1\n"));
    EXPECT_TRUE(file.contains("OPT_MissedTolerance=dword:60\n"));
    TOptions loaded;
    LoadOptions(loaded, lastPostDT);
    EXPECT_TRUE(loaded.OPT_VKPostponed);
    EXPECT_TRUE(file.contains("LastPostDT=binary:"));
    EXPECT_TRUE(file.contains("OPT_DayStart=binary:000000000000d83f\n"));  // 09:00, the default
}

// A value that cannot be read (another kind, not a number, a date out of any range) leaves
// its option at the default; every other option is read as set.
TEST_F(OptionsStorageTest, AnUnreadableValueLeavesOnlyItsOptionAtTheDefault) {
    home.WriteSettings({"OPT_CloseToTray=dword:1", "OPT_SaveOnClose=dword:abc", "OPT_SaveAuto=sz:1",
                        "OPT_DelOnSend=dword:1", "OPT_SaveDT=dword:1",
                        "LastPostDT=binary:9c7500883ce4377e", "OPT_DayStart=binary:zz",
                        "OPT_SaveLog=dword:1"});
    options.OPT_SaveOnClose = true;
    const QStringList unreadable = LoadOptions(options, lastPostDT);
    EXPECT_EQ(unreadable,
              QStringList({"OPT_SaveOnClose", "OPT_SaveAuto", "OPT_DayStart", "LastPostDT"}));
    EXPECT_TRUE(options.OPT_CloseToTray);
    EXPECT_FALSE(options.OPT_SaveOnClose);
    EXPECT_TRUE(options.OPT_DelOnSend);  // after them: read as set
    EXPECT_TRUE(options.OPT_SaveDT);
    EXPECT_EQ(lastPostDT, skedlo::Now());
    EXPECT_EQ(options.OPT_DayStart, QTime(9, 0));
    EXPECT_TRUE(options.OPT_SaveLog);
}

}  // namespace
