#include "plan/schedule_store.h"
#include "common/community_file.h"
#include "common/community_senders.h"
#include "common/options.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace plan;

namespace {

class ScheduleStoreTest : public TempHomeTest {};

TEST_F(ScheduleStoreTest, SchedulesAndSendersShareTheFileAndKeepEachOther) {
    const TPostingSchedule workDays{0b0011111, {QTime(9, 0), QTime(19, 0)}};
    TOptions options;
    TCommunitySenders::Instance().Remember("123", false);
    ASSERT_TRUE(KeepSchedule("123", workDays));
    TCommunitySenders::Instance().Remember("456", true);
    // As after a restart: read from the file again.
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(ScheduleOf("123"), workDays);
    EXPECT_FALSE(TCommunitySenders::Instance().FromGroupFor("123", options));
    EXPECT_TRUE(TCommunitySenders::Instance().FromGroupFor("456", options));
    EXPECT_EQ(ScheduledCommunities(), QStringList{"123"});
    // An empty schedule removes the community's, nothing else.
    ASSERT_TRUE(KeepSchedule("123", {}));
    TCommunityFile::Instance().Reset();
    EXPECT_TRUE(ScheduleOf("123").IsEmpty());
    EXPECT_FALSE(TCommunitySenders::Instance().FromGroupFor("123", options));
}

TEST_F(ScheduleStoreTest, AFileItCannotReadIsKeptAsideAndBadValuesAreLeftOut) {
    const QString path = TCommunityFile::Path();
    QDir().mkpath(home.DataDir());
    WriteFileBytes(path, "{\"communities\": {\"123\": {\"fromGroup\": fal");
    TCommunityFile::Instance().Reset();
    EXPECT_TRUE(ScheduleOf("123").IsEmpty());
    ASSERT_TRUE(KeepSchedule("777", {0b1, {QTime(8, 0)}}));
    EXPECT_EQ(ReadFileBytes(path + ".unreadable"),
              "{\"communities\": {\"123\": {\"fromGroup\": fal");

    // Values this version cannot take: weekdays beyond Sunday, times that are not times.
    WriteFileBytes(path, R"({"communities": {"5": {"schedule": {"weekdays": 1023,
        "times": ["25:00", "09:00", "x", 7, "09:00", "08:30"]}, "avatar": "kept"}}})");
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(ScheduleOf("5"), (TPostingSchedule{0x7f, {QTime(8, 30), QTime(9, 0)}}));
    // Members this version does not know stay when it writes.
    TCommunitySenders::Instance().Remember("5", true);
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(path)).contains("\"avatar\": \"kept\""));
}

TEST_F(ScheduleStoreTest, EveryPostOfTheCommunityHoldsItsMinuteButTheOneBeingEdited) {
    TOptions options;
    TMyPostHistory queue(options);
    const QDate day(2026, 12, 15);
    TMyVKItems item;
    item.ClubID = "123";
    item.UserDate = day;
    for (const auto& [time, state] : {std::pair{QTime(9, 0, 30), TPostState::Pending},
                                      {QTime(13, 0), TPostState::Published},
                                      {QTime(19, 0), TPostState::Failed},
                                      {QTime(21, 0), TPostState::Postponed}}) {
        item.UserTime = time;
        item.State = state;
        queue.AddHistoryItem(item);
    }
    item.ClubID = "456";
    item.UserTime = QTime(10, 0);
    queue.AddHistoryItem(item);
    const TTakenMinutes taken = TakenMinutesOf(queue, "123");
    EXPECT_EQ(taken.size(), 4);
    EXPECT_TRUE(taken.contains(MinuteKey(day, QTime(9, 0))));
    EXPECT_FALSE(taken.contains(MinuteKey(day, QTime(10, 0))));
    EXPECT_EQ(TakenMinutesOf(queue, "123", queue.Item(0).IDx).size(), 3);

    ASSERT_TRUE(KeepSchedule("123", {0b1111111, {QTime(9, 0), QTime(10, 0), QTime(13, 0)}}));
    const std::vector<TOpenSlot> open = OpenSlotsOfAll(queue, day, 1, QDateTime(day, QTime(0, 0)));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].time, QTime(10, 0));
    EXPECT_EQ(open[0].clubId, "123");

    // Another community with slots at the same times: a post of one takes only its own slot.
    ASSERT_TRUE(KeepSchedule("456", {0b1111111, {QTime(9, 0), QTime(10, 0)}}));
    std::vector<std::pair<QString, QTime>> both;
    for (const TOpenSlot& slot : OpenSlotsOfAll(queue, day, 1, QDateTime(day, QTime(0, 0))))
        both.push_back({slot.clubId, slot.time});
    EXPECT_EQ(both, (std::vector<std::pair<QString, QTime>>{{"456", QTime(9, 0)},
                                                            {"123", QTime(10, 0)}}));
    EXPECT_EQ(
        NextFreeSlot(ScheduleOf("456"), TakenMinutesOf(queue, "456"), QDateTime(day, QTime(0, 0))),
        QDateTime(day, QTime(9, 0)));
}

}  // namespace
