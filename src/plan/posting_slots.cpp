#include "plan/posting_slots.h"

#include "common/local_time.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace plan {

namespace {

// Slots are looked for this far ahead at most.
constexpr int kHorizonDays = 366;

const char16_t* const kWeekdayShort[] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};

QDateTime SlotAt(QDate day, QTime time) {
    return LocalMoment(day, time);
}

// "Пн–Пт, Вс": runs of three or more weekdays of the mask read as a range.
QString DaysText(unsigned mask) {
    auto on = [mask](int d) { return d >= 1 && d <= 7 && ((mask >> (d - 1)) & 1u); };
    QStringList days;
    for (int d = 1; d <= 7;) {
        if (!on(d)) {
            ++d;
            continue;
        }
        int last = d;
        while (last < 7 && on(last + 1)) ++last;
        if (last - d >= 2) {
            days << QString::fromUtf16(kWeekdayShort[d - 1]) + u'–' +
                        QString::fromUtf16(kWeekdayShort[last - 1]);
        } else {
            for (int i = d; i <= last; ++i) days << QString::fromUtf16(kWeekdayShort[i - 1]);
        }
        d = last + 1;
    }
    return days.join(QStringLiteral(", "));
}

}  // namespace

const std::vector<QTime>& TPostingSchedule::TimesOn(int dayOfWeek) const {
    static const std::vector<QTime> none;
    if (!OnWeekday(dayOfWeek)) return none;
    const std::vector<QTime>& own = dayTimes[size_t(dayOfWeek - 1)];
    return own.empty() ? times : own;
}

bool TPostingSchedule::IsEmpty() const {
    for (int d = 1; d <= 7; ++d)
        if (!TimesOn(d).empty()) return false;
    return true;
}

TPostingSchedule Tidied(TPostingSchedule schedule) {
    schedule.weekdays &= 0x7fu;
    for (int d = 1; d <= 7; ++d) {
        std::vector<QTime>& own = schedule.dayTimes[size_t(d - 1)];
        if (!schedule.OnWeekday(d) || own == schedule.times) own.clear();
    }
    return schedule;
}

qint64 MinuteKey(QDate day, QTime time) {
    return day.toJulianDay() * 24 * 60 + (time.isValid() ? time.hour() * 60 + time.minute() : 0);
}

std::vector<QDateTime> FreeSlots(const TPostingSchedule& schedule, const TTakenMinutes& taken,
                                 const QDateTime& now, int count, int leadMinutes) {
    std::vector<QDateTime> found;
    if (schedule.IsEmpty() || count <= 0) return found;
    const QDateTime earliest = now.addSecs(qint64(leadMinutes) * 60);
    const QDate first = earliest.date().addDays(-1);  // a day of the clock change may start earlier
    for (int d = 0; d <= kHorizonDays && int(found.size()) < count; ++d) {
        const QDate day = first.addDays(d);
        for (const QTime& time : schedule.TimesOn(day.dayOfWeek())) {
            // On the day the clocks go forward a slot in the skipped hour does not come.
            if (!LocalClockShows(day, time)) continue;
            const QDateTime slot = SlotAt(day, time);
            if (slot < earliest || taken.contains(MinuteKey(day, time))) continue;
            found.push_back(slot);
            if (int(found.size()) == count) break;
        }
    }
    return found;
}

std::optional<QDateTime> NextFreeSlot(const TPostingSchedule& schedule, const TTakenMinutes& taken,
                                      const QDateTime& now, int leadMinutes) {
    const std::vector<QDateTime> found = FreeSlots(schedule, taken, now, 1, leadMinutes);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<QDateTime> SlotAfter(const TPostingSchedule& schedule, const QDateTime& when) {
    if (schedule.IsEmpty() || !when.date().isValid()) return std::nullopt;
    const qint64 from = MinuteKey(when.date(), when.time());
    for (int d = 0; d <= 7; ++d) {
        const QDate day = when.date().addDays(d);
        for (const QTime& time : schedule.TimesOn(day.dayOfWeek()))
            if (MinuteKey(day, time) > from) return SlotAt(day, time);
    }
    return std::nullopt;
}

std::optional<QDateTime> SlotBefore(const TPostingSchedule& schedule, const QDateTime& when) {
    if (schedule.IsEmpty() || !when.date().isValid()) return std::nullopt;
    const qint64 from = MinuteKey(when.date(), when.time());
    for (int d = 0; d <= 7; ++d) {
        const QDate day = when.date().addDays(-d);
        const std::vector<QTime>& times = schedule.TimesOn(day.dayOfWeek());
        for (auto it = times.rbegin(); it != times.rend(); ++it)
            if (MinuteKey(day, *it) < from) return SlotAt(day, *it);
    }
    return std::nullopt;
}

std::vector<TOpenSlot> OpenSlots(const TPostingSchedule& schedule, const QString& clubId,
                                 const TTakenMinutes& taken, QDate from, int days,
                                 const QDateTime& now) {
    std::vector<TOpenSlot> open;
    if (schedule.IsEmpty()) return open;
    for (int d = 0; d < days; ++d) {
        const QDate day = from.addDays(d);
        for (const QTime& time : schedule.TimesOn(day.dayOfWeek())) {
            if (!LocalClockShows(day, time) || SlotAt(day, time) <= now ||
                taken.contains(MinuteKey(day, time)))
                continue;
            open.push_back({day, time, clubId});
        }
    }
    return open;
}

QString ScheduleText(const TPostingSchedule& schedule) {
    // Days with the same times share a part, in the order of their first day.
    std::vector<std::pair<unsigned, const std::vector<QTime>*>> parts;
    for (int d = 1; d <= 7; ++d) {
        const std::vector<QTime>& times = schedule.TimesOn(d);
        if (times.empty()) continue;
        auto part = std::find_if(parts.begin(), parts.end(),
                                 [&](const auto& p) { return *p.second == times; });
        if (part == parts.end()) part = parts.insert(parts.end(), {0u, &times});
        part->first |= 1u << (d - 1);
    }
    QStringList text;
    for (const auto& [mask, times] : parts) {
        QStringList words;
        for (const QTime& time : *times) words << time.toString(QStringLiteral("HH:mm"));
        text << DaysText(mask) + u' ' + words.join(QStringLiteral(", "));
    }
    return text.join(QStringLiteral("; "));
}

std::vector<QTime> ParseSlotTimes(const QString& text, QString* error) {
    std::vector<QTime> times;
    QStringList bad;
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = form.match(word);
        const QTime time = match.hasMatch()
                               ? QTime(match.captured(1).toInt(), match.captured(2).toInt())
                               : QTime();
        if (!time.isValid()) {
            bad << word;
            continue;
        }
        times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    if (error != nullptr) {
        *error = bad.isEmpty() ? QString()
                               : QStringLiteral(
                                     "Не понятно время: %1. Пишите часы и минуты, "
                                     "например 09:00, 13:30")
                                     .arg(bad.join(QStringLiteral(", ")));
    }
    return times;
}

TPostingSchedule ParseSchedule(unsigned weekdays, const QString& times,
                               const std::array<QString, 7>& dayTimes, QString* error) {
    TPostingSchedule schedule;
    schedule.weekdays = weekdays & 0x7fu;
    QString problem;
    schedule.times = ParseSlotTimes(times, &problem);
    for (int d = 1; d <= 7 && problem.isEmpty(); ++d) {
        // A day that is not ticked has no times, whatever its line holds.
        if (!schedule.OnWeekday(d)) continue;
        QString dayProblem;
        schedule.dayTimes[size_t(d - 1)] = ParseSlotTimes(dayTimes[size_t(d - 1)], &dayProblem);
        if (!dayProblem.isEmpty()) {
            dayProblem[0] = dayProblem[0].toLower();
            problem = QString::fromUtf16(kWeekdayShort[d - 1]) + QStringLiteral(": ") + dayProblem;
        }
    }
    if (error != nullptr) *error = problem;
    return Tidied(schedule);
}

}  // namespace plan
