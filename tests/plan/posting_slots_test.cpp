#include "plan/posting_slots.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <array>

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

namespace {

// Monday to Saturday at 09:00 and 19:00, but Wednesday at 11:00 only and Saturday at 12:00.
TPostingSchedule WithOwnDays() {
    TPostingSchedule schedule{0b0111111, {QTime(9, 0), QTime(19, 0)}};
    schedule.dayTimes[2] = {QTime(11, 0)};
    schedule.dayTimes[5] = {QTime(12, 0)};
    return schedule;
}

std::array<QString, 7> Lines(std::initializer_list<std::pair<int, QString>> days) {
    std::array<QString, 7> lines;
    for (const auto& [day, text] : days) lines[size_t(day - 1)] = text;
    return lines;
}

}  // namespace

TEST(PostingSlotsTest, SchedulesWithTimesPerWeekdayReadFromTheDialogsLines) {
    struct Case {
        const char* what;
        unsigned weekdays;
        QString times;
        std::array<QString, 7> days;
        TPostingSchedule expected;
        QString error;  // a part of the error; empty: none
    };
    TPostingSchedule ownSaturday{0b0100001, {QTime(9, 0)}};
    ownSaturday.dayTimes[5] = {QTime(12, 0), QTime(18, 30)};
    TPostingSchedule onlyOwn{0b0000011, {}};
    onlyOwn.dayTimes[0] = {QTime(8, 0)};
    onlyOwn.dayTimes[1] = {QTime(10, 0)};
    const Case cases[] = {
        {"one line for the ticked days, as before",
         0b0011111,
         " 19:00, 9:00;13.30 ",
         {},
         {0b0011111, {QTime(9, 0), QTime(13, 30), QTime(19, 0)}},
         {}},
        {"a day of its own", 0b0100001, "9:00", Lines({{6, "18.30 12:00"}}), ownSaturday, {}},
        {"days with their own times only",
         0b0000011,
         "",
         Lines({{1, "8:00"}, {2, "10:00"}}),
         onlyOwn,
         {}},
        {"a day that is not ticked takes nothing of its line",
         0b0000001,
         "9:00",
         Lines({{7, "12:00"}}),
         {0b0000001, {QTime(9, 0)}},
         {}},
        {"a day's own times equal to the common ones are the common ones",
         0b0000011,
         "9:00",
         Lines({{2, "09:00"}}),
         {0b0000011, {QTime(9, 0)}},
         {}},
        {"a bad time of a day names the day",
         0b0100000,
         "9:00",
         Lines({{6, "12:00 25:00"}}),
         {},
         "Сб: не понятно время: 25:00"},
        {"a bad common time", 0b0100000, "утро", {}, {}, "Не понятно время: утро"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const TPostingSchedule schedule = ParseSchedule(c.weekdays, c.times, c.days, &error);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(schedule, c.expected);
    }
}

TEST(PostingSlotsTest, FreeSlotsAndStepsTakeEachWeekdaysOwnTimes) {
    const TPostingSchedule schedule = WithOwnDays();
    const QDate wednesday = kMonday.addDays(2);
    const QDate saturday = kMonday.addDays(5);
    struct Case {
        const char* what;
        QDateTime now;
        TTakenMinutes taken;
        std::vector<QDateTime> expected;
    };
    const Case cases[] = {
        {"Tuesday evening goes to Wednesday's own time",
         QDateTime(kMonday.addDays(1), QTime(18, 0)),
         {},
         {QDateTime(kMonday.addDays(1), QTime(19, 0)), QDateTime(wednesday, QTime(11, 0)),
          QDateTime(kMonday.addDays(3), QTime(9, 0))}},
        {"the common times are not Wednesday's",
         QDateTime(wednesday, QTime(7, 0)),
         {MinuteKey(wednesday, QTime(11, 0))},
         {QDateTime(kMonday.addDays(3), QTime(9, 0)), QDateTime(kMonday.addDays(3), QTime(19, 0)),
          QDateTime(kMonday.addDays(4), QTime(9, 0))}},
        {"Friday evening: Saturday's noon, then Monday",
         QDateTime(kMonday.addDays(4), QTime(20, 0)),
         {},
         {QDateTime(saturday, QTime(12, 0)), QDateTime(kMonday.addDays(7), QTime(9, 0)),
          QDateTime(kMonday.addDays(7), QTime(19, 0))}},
        {"a taken Saturday noon is skipped",
         QDateTime(kMonday.addDays(4), QTime(20, 0)),
         {MinuteKey(saturday, QTime(12, 0))},
         {QDateTime(kMonday.addDays(7), QTime(9, 0)), QDateTime(kMonday.addDays(7), QTime(19, 0)),
          QDateTime(kMonday.addDays(8), QTime(9, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FreeSlots(schedule, c.taken, c.now, 3), c.expected);
    }
    // The week shows the same slots, and Alt+arrows step over them.
    std::vector<QDateTime> open;
    for (const TOpenSlot& slot :
         OpenSlots(schedule, "1", {}, wednesday, 1, QDateTime(kMonday, QTime(0, 0))))
        open.push_back(QDateTime(slot.day, slot.time));
    EXPECT_EQ(open, std::vector<QDateTime>{QDateTime(wednesday, QTime(11, 0))});
    EXPECT_EQ(SlotAfter(schedule, QDateTime(kMonday.addDays(1), QTime(19, 0))),
              QDateTime(wednesday, QTime(11, 0)));
    EXPECT_EQ(SlotBefore(schedule, QDateTime(kMonday.addDays(7), QTime(9, 0))),
              QDateTime(saturday, QTime(12, 0)));
    // A schedule whose ticked days all have no times offers nothing.
    EXPECT_TRUE((TPostingSchedule{0b1, {}}).IsEmpty());
    TPostingSchedule mondayOnly{0b1, {}};
    mondayOnly.dayTimes[0] = {QTime(8, 0)};
    EXPECT_FALSE(mondayOnly.IsEmpty());
    EXPECT_EQ(NextFreeSlot(mondayOnly, {}, QDateTime(kMonday, QTime(0, 0))),
              QDateTime(kMonday, QTime(8, 0)));
    // Days with the same times read together, the days that differ after them.
    EXPECT_EQ(ScheduleText(schedule),
              QStringLiteral("Пн, Вт, Чт, Пт 09:00, 19:00; Ср 11:00; Сб 12:00"));
}
