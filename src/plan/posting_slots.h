#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

// A community's posting schedule: the weekdays and the times of day its posts go out, and the
// free slots it offers given the posts already planned there. Times are wall-clock times.
namespace plan {

struct TPostingSchedule {
    unsigned weekdays = 0;     // bit 0 is Monday, bit 6 Sunday
    std::vector<QTime> times;  // whole minutes, ascending, no repeats
    // A ticked weekday's own times ([0] is Monday), in place of `times` on that day; empty
    // where the day takes `times`. Same form as `times`.
    std::array<std::vector<QTime>, 7> dayTimes = {};

    bool OnWeekday(int dayOfWeek) const {
        return dayOfWeek >= 1 && dayOfWeek <= 7 && ((weekdays >> (dayOfWeek - 1)) & 1u);
    }
    // The times of that weekday (1 is Monday): none when it is not ticked.
    const std::vector<QTime>& TimesOn(int dayOfWeek) const;
    bool HasOwnTimes(int dayOfWeek) const {
        return OnWeekday(dayOfWeek) && !dayTimes[size_t(dayOfWeek - 1)].empty();
    }
    // No ticked weekday has a time.
    bool IsEmpty() const;
    bool operator==(const TPostingSchedule&) const = default;
};

// The same schedule without what it cannot use: own times of days that are not ticked, and
// own times equal to the common ones.
TPostingSchedule Tidied(TPostingSchedule schedule);

// A minute of wall-clock time as a number, so slots and posts compare without time zones.
qint64 MinuteKey(QDate day, QTime time);

// The minutes the community's posts hold (pending, handed off, published or failed: a slot
// with any post is not free).
using TTakenMinutes = QSet<qint64>;

// The first `count` slots at least `leadMinutes` after `now` that no post holds, in time
// order; fewer when the schedule is empty or the next year has no more.
std::vector<QDateTime> FreeSlots(const TPostingSchedule& schedule, const TTakenMinutes& taken,
                                 const QDateTime& now, int count, int leadMinutes = 10);
std::optional<QDateTime> NextFreeSlot(const TPostingSchedule& schedule, const TTakenMinutes& taken,
                                      const QDateTime& now, int leadMinutes = 10);
// The schedule's slot just after (or before) `when`, free or not: the keyboard's step from
// one slot to the next. None for an empty schedule.
std::optional<QDateTime> SlotAfter(const TPostingSchedule& schedule, const QDateTime& when);
std::optional<QDateTime> SlotBefore(const TPostingSchedule& schedule, const QDateTime& when);

// A slot of the schedule no post holds, as the week view outlines it.
struct TOpenSlot {
    QDate day;
    QTime time;
    QString clubId;
};
// The community's slots on `days` days from `from` that no post holds and that are still
// ahead of `now`.
std::vector<TOpenSlot> OpenSlots(const TPostingSchedule& schedule, const QString& clubId,
                                 const TTakenMinutes& taken, QDate from, int days,
                                 const QDateTime& now);

// "Пн–Пт 09:00, 13:00, 19:00"; "Пн, Ср, Пт …"; days with times of their own follow after a
// semicolon ("Пн–Пт 09:00; Сб 12:00"); empty for an empty schedule.
QString ScheduleText(const TPostingSchedule& schedule);
// Times as the user types them ("9:00, 13:00 19:30"): ascending, without repeats. Empty
// `error` when all of them read; else what did not.
std::vector<QTime> ParseSlotTimes(const QString& text, QString* error);
// A schedule as the dialog holds it: the ticked weekdays, the times for them, and for some of
// them times of their own (`dayTimes[0]` is Monday; blank where the day takes the common
// ones). Empty `error` when every time reads; else what did not, with its day.
TPostingSchedule ParseSchedule(unsigned weekdays, const QString& times,
                               const std::array<QString, 7>& dayTimes, QString* error);

}  // namespace plan
