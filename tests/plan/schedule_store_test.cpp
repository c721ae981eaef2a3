#include "plan/schedule_store.h"
#include "common/community_file.h"
#include "common/community_senders.h"
#include "common/options.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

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

TEST_F(ScheduleStoreTest, TimesPerWeekdayAreKeptBesideTheOlderFormWhichStillReadsTheSame) {
    const QString path = TCommunityFile::Path();
    QDir().mkpath(home.DataDir());
    // A file written before days could differ, with members of a newer version.
    WriteFileBytes(path, R"({"communities": {"5": {"schedule": {"weekdays": 31,
        "times": ["19:00", "09:00"], "pause": "kept"}, "avatar": "kept"}}})");
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(ScheduleOf("5"), (TPostingSchedule{0b0011111, {QTime(9, 0), QTime(19, 0)}}));

    // Saturday added with a time of its own: the older members stay as they were.
    TPostingSchedule withSaturday{0b0111111, {QTime(9, 0), QTime(19, 0)}};
    withSaturday.dayTimes[5] = {QTime(12, 0)};
    ASSERT_TRUE(KeepSchedule("5", withSaturday));
    const QJsonObject kept = TCommunityFile::Instance().Community("5");
    const QJsonObject schedule = kept.value("schedule").toObject();
    EXPECT_EQ(schedule.value("weekdays").toInt(), 0b0111111);
    EXPECT_EQ(schedule.value("times").toArray(), (QJsonArray{"09:00", "19:00"}));
    EXPECT_EQ(schedule.value("days").toObject(), (QJsonObject{{"6", QJsonArray{"12:00"}}}));
    EXPECT_EQ(schedule.value("pause").toString(), "kept");
    EXPECT_EQ(kept.value("avatar").toString(), "kept");
    TCommunityFile::Instance().Reset();
    EXPECT_EQ(ScheduleOf("5"), withSaturday);

    // Without a schedule the members this version does not know still stay.
    ASSERT_TRUE(KeepSchedule("5", {}));
    TCommunityFile::Instance().Reset();
    EXPECT_TRUE(ScheduleOf("5").IsEmpty());
    EXPECT_EQ(TCommunityFile::Instance().Community("5").value("schedule").toObject(),
              (QJsonObject{{"pause", "kept"}}));

    // Own times of a day that is not ticked, or of a day beyond Sunday, read as nothing.
    WriteFileBytes(path, R"({"communities": {"6": {"schedule": {"weekdays": 1,
        "times": ["09:00"], "days": {"1": ["08:00", "bad"], "2": ["10:00"], "9": ["11:00"]}}}}})");
    TCommunityFile::Instance().Reset();
    TPostingSchedule mondayOwn{0b1, {QTime(9, 0)}};
    mondayOwn.dayTimes[0] = {QTime(8, 0)};
    EXPECT_EQ(ScheduleOf("6"), mondayOwn);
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
