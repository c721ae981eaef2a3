/*
 * Runs tables of typed text through ReadTypedDate and ReadTypedTime and compares each result with
 * the expected value. Each row is read alone, so rows share no state. An invalid QDate or QTime in
 * a row stands for "no value".
 */
#include "ui/editor/typed_date_time.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
    const char* typed;
    const char* pattern;
    // Decides whether a short entry counts: "181226" gives nothing with false and 18 December 2026
    // with true.
    bool finished;
    QDate date;  // invalid: no value
};

// A separator closes a one-digit field, so "1.2.2026" is complete at once, while the last field of
// "2026-12-1" could still gain a digit.
TEST(TypedDateTest, DigitsInARowOrApartFillThePatternsFields) {
    const DateCase cases[] = {
        {"18122026", "dd.MM.yyyy", false, QDate(2026, 12, 18)},
        {"18.12.2026", "dd.MM.yyyy", false, QDate(2026, 12, 18)},
        {"1.2.2026", "dd.MM.yyyy", false, QDate(2026, 2, 1)},
        {"18/12/2026", "dd.MM.yyyy", false, QDate(2026, 12, 18)},  // any separator
        // Not complete while typing; read when the user leaves the field.
        {"1812202", "dd.MM.yyyy", false, {}},
        {"18.12.", "dd.MM.yyyy", false, {}},
        {"18.12.26", "dd.MM.yyyy", false, {}},
        {"18.12.26", "dd.MM.yyyy", true, QDate(2026, 12, 18)},
        {"181226", "dd.MM.yyyy", false, {}},
        {"181226", "dd.MM.yyyy", true, QDate(2026, 12, 18)},
        // Never a value.
        {"18.12.", "dd.MM.yyyy", true, {}},
        {"1812202", "dd.MM.yyyy", true, {}},
        {"31022026", "dd.MM.yyyy", true, {}},
        {"181.2.2026", "dd.MM.yyyy", true, {}},
        {"18.12.2026.1", "dd.MM.yyyy", true, {}},
        {"18a12", "dd.MM.yyyy", true, {}},
        {"", "dd.MM.yyyy", true, {}},
        // The pattern's order.
        {"12182026", "M/d/yyyy", false, QDate(2026, 12, 18)},
        {"20261218", "yyyy-MM-dd", false, QDate(2026, 12, 18)},
        {"2026-12-1", "yyyy-MM-dd", false, {}},
        {"2026-12-1", "yyyy-MM-dd", true, QDate(2026, 12, 1)},
    };
    for (const DateCase& c : cases) {
        const auto date = ReadTypedDate(c.typed, c.pattern, c.finished);
        // An empty optional becomes a null QDate, which equals the `{}` of the rows without a
        // value.
        EXPECT_EQ(date.value_or(QDate()), c.date)
            << c.typed << " " << c.pattern << " finished " << c.finished;
    }
}

struct TimeCase {
    const char* typed;
    bool finished;
    QTime time;  // invalid: no value
};

// Of three digits in a row the last two are the minutes: "930" is 9:30, but "9:3" is 9:03.
TEST(TypedTimeTest, HoursAndMinutesInARowOrApart) {
    const TimeCase cases[] = {
        {"0930", false, QTime(9, 30)},
        {"9:30", false, QTime(9, 30)},
        {"23.59", false, QTime(23, 59)},
        {"930", false, {}},
        {"930", true, QTime(9, 30)},
        {"9:3", false, {}},
        {"9:3", true, QTime(9, 3)},
        {"9", true, {}},
        {"2400", true, {}},
        {"1260", true, {}},
        {"9:30:", true, QTime(9, 30)},
    };
    for (const TimeCase& c : cases) {
        const auto time = ReadTypedTime(c.typed, "HH:mm", c.finished);
        EXPECT_EQ(time.value_or(QTime()), c.time) << c.typed << " finished " << c.finished;
    }
}

}  // namespace
