#include "plan/posting_slots.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

using namespace plan;

namespace {

constexpr unsigned kWeekdays = 0b0011111;  // Monday to Friday

TPostingSchedule WorkDays(std::vector<QTime> times) {
    return {kWeekdays, std::move(times)};
}

const QDate kMonday(2026, 12, 14);

}  // namespace

TEST(PostingSlotsTest, FreeSlotsFollowTheScheduleSkipTakenOnesAndKeepTenMinutesAhead) {
    const TPostingSchedule schedule = WorkDays({QTime(9, 0), QTime(13, 0), QTime(19, 0)});
    struct Case {
        const char* what;
        QDateTime now;
        TTakenMinutes taken;
        std::vector<QDateTime> expected;
    };
    const Case cases[] = {
        {"morning",
         QDateTime(kMonday, QTime(7, 0)),
         {},
         {QDateTime(kMonday, QTime(9, 0)), QDateTime(kMonday, QTime(13, 0))}},
        {"nine minutes before a slot",
         QDateTime(kMonday, QTime(8, 51)),
         {},
         {QDateTime(kMonday, QTime(13, 0)), QDateTime(kMonday, QTime(19, 0))}},
        {"exactly ten minutes before",
         QDateTime(kMonday, QTime(8, 50)),
         {},
         {QDateTime(kMonday, QTime(9, 0)), QDateTime(kMonday, QTime(13, 0))}},
        {"taken slots are skipped",
         QDateTime(kMonday, QTime(7, 0)),
         {MinuteKey(kMonday, QTime(9, 0)), MinuteKey(kMonday, QTime(13, 0))},
         {QDateTime(kMonday, QTime(19, 0)), QDateTime(kMonday.addDays(1), QTime(9, 0))}},
        {"Friday evening goes on to Monday",
         QDateTime(kMonday.addDays(4), QTime(18, 55)),
         {},
         {QDateTime(kMonday.addDays(7), QTime(9, 0)), QDateTime(kMonday.addDays(7), QTime(13, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FreeSlots(schedule, c.taken, c.now, 2), c.expected);
    }
}

TEST(PostingSlotsTest, AFullWeekMovesOnAndAnEmptyScheduleOffersNothing) {
    const TPostingSchedule schedule = WorkDays({QTime(10, 0)});
    TTakenMinutes taken;
    for (int d = 0; d < 5; ++d) taken.insert(MinuteKey(kMonday.addDays(d), QTime(10, 0)));
    EXPECT_EQ(NextFreeSlot(schedule, taken, QDateTime(kMonday, QTime(0, 0))),
              QDateTime(kMonday.addDays(7), QTime(10, 0)));
    EXPECT_EQ(FreeSlots(schedule, taken, QDateTime(kMonday, QTime(0, 0)), 20).size(), 20u);
    EXPECT_FALSE(NextFreeSlot({}, {}, QDateTime(kMonday, QTime(0, 0))));
    EXPECT_FALSE(NextFreeSlot({kWeekdays, {}}, {}, QDateTime(kMonday, QTime(0, 0))));
    EXPECT_FALSE(NextFreeSlot({0, {QTime(10, 0)}}, {}, QDateTime(kMonday, QTime(0, 0))));
}

TEST(PostingSlotsTest, ASlotInTheHourTheClocksSkipDoesNotCome) {
    ScopedTimeZone berlin("Europe/Berlin");
    const TPostingSchedule nightly{0b1111111, {QTime(2, 30)}};
    const QDate spring(2026, 3, 29);
    EXPECT_EQ(NextFreeSlot(nightly, {}, QDateTime(spring, QTime(0, 0))),
              QDateTime(spring.addDays(1), QTime(2, 30)));
}

TEST(PostingSlotsTest, StepsGoToTheNeighbouringSlotFreeOrNot) {
    const TPostingSchedule schedule = WorkDays({QTime(9, 0), QTime(13, 0)});
    EXPECT_EQ(SlotAfter(schedule, QDateTime(kMonday, QTime(9, 0))),
              QDateTime(kMonday, QTime(13, 0)));
    EXPECT_EQ(SlotAfter(schedule, QDateTime(kMonday.addDays(4), QTime(13, 0))),
              QDateTime(kMonday.addDays(7), QTime(9, 0)));
    EXPECT_EQ(SlotBefore(schedule, QDateTime(kMonday, QTime(9, 0))),
              QDateTime(kMonday.addDays(-3), QTime(13, 0)));
    EXPECT_EQ(SlotBefore(schedule, QDateTime(kMonday, QTime(12, 0))),
              QDateTime(kMonday, QTime(9, 0)));
    EXPECT_FALSE(SlotAfter({}, QDateTime(kMonday, QTime(9, 0))));
    EXPECT_FALSE(SlotBefore(schedule, QDateTime(QDate(), QTime(9, 0))));  // no date, no slot
}

TEST(PostingSlotsTest, OpenSlotsOfAWeekAreTheFreeOnesStillAhead) {
    const TPostingSchedule schedule = WorkDays({QTime(9, 0), QTime(13, 0)});
    const TTakenMinutes taken = {MinuteKey(kMonday.addDays(1), QTime(9, 0))};
    const std::vector<TOpenSlot> open =
        OpenSlots(schedule, "123", taken, kMonday, 7, QDateTime(kMonday, QTime(12, 0)));
    std::vector<QDateTime> when;
    for (const TOpenSlot& slot : open) {
        EXPECT_EQ(slot.clubId, "123");
        when.push_back(QDateTime(slot.day, slot.time));
    }
    // Monday 9:00 has passed, Tuesday 9:00 is taken, the weekend has none.
    ASSERT_EQ(when.size(), 8u);
    EXPECT_EQ(when.front(), QDateTime(kMonday, QTime(13, 0)));
    EXPECT_EQ(when[1], QDateTime(kMonday.addDays(1), QTime(13, 0)));
    EXPECT_EQ(when.back(), QDateTime(kMonday.addDays(4), QTime(13, 0)));
}

TEST(PostingSlotsTest, SchedulesReadAndShowAsPeopleWriteThem) {
    EXPECT_EQ(ScheduleText(WorkDays({QTime(9, 0), QTime(13, 0), QTime(19, 0)})),
              QStringLiteral("Пн–Пт 09:00, 13:00, 19:00"));
    EXPECT_EQ(ScheduleText({0b1010101, {QTime(8, 5)}}), QStringLiteral("Пн, Ср, Пт, Вс 08:05"));
    EXPECT_EQ(ScheduleText({0b1100000, {QTime(12, 0)}}), QStringLiteral("Сб, Вс 12:00"));
    EXPECT_EQ(ScheduleText({}), QString());

    QString error;
    EXPECT_EQ(ParseSlotTimes(QStringLiteral(" 19:00, 9:00;13.30 9:00 "), &error),
              (std::vector<QTime>{QTime(9, 0), QTime(13, 30), QTime(19, 0)}));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(ParseSlotTimes(QStringLiteral("9:00, 25:00, утро"), &error),
              std::vector<QTime>{QTime(9, 0)});
    EXPECT_TRUE(error.contains(QStringLiteral("25:00, утро"))) << error.toStdString();
}
