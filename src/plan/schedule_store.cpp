#include "plan/schedule_store.h"

#include "common/community_file.h"
#include "plan/minute_clash.h"
#include "queue/post_history.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace plan {

namespace {

// {"weekdays": 31, "times": ["09:00", "19:00"], "days": {"6": ["12:00"]}}: "days" holds the
// ticked weekdays (1 is Monday) with times of their own. A file without it (written before
// days could differ) reads as before.
const QString kSchedule = QStringLiteral("schedule");
const QString kWeekdays = QStringLiteral("weekdays");
const QString kTimes = QStringLiteral("times");
const QString kDays = QStringLiteral("days");

// Whatever the file holds, only whole minutes of a day come out, ascending, once each.
std::vector<QTime> TimesFrom(const QJsonValue& kept) {
    std::vector<QTime> times;
    for (const QJsonValue& value : kept.toArray()) {
        const QTime time = QTime::fromString(value.toString(), QStringLiteral("HH:mm"));
        if (time.isValid()) times.push_back(time);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

QJsonArray TimesJson(const std::vector<QTime>& times) {
    QJsonArray json;
    for (const QTime& time : times) json.append(time.toString(QStringLiteral("HH:mm")));
    return json;
}

}  // namespace

TPostingSchedule ScheduleOf(const QString& clubId) {
    const QJsonObject kept =
        TCommunityFile::Instance().Community(clubId).value(kSchedule).toObject();
    TPostingSchedule schedule;
    schedule.weekdays = unsigned(kept.value(kWeekdays).toInt());
    schedule.times = TimesFrom(kept.value(kTimes));
    const QJsonObject days = kept.value(kDays).toObject();
    for (int d = 1; d <= 7; ++d)
        schedule.dayTimes[size_t(d - 1)] = TimesFrom(days.value(QString::number(d)));
    return Tidied(schedule);
}

bool KeepSchedule(const QString& clubId, const TPostingSchedule& given) {
    const TPostingSchedule schedule = Tidied(given);
    // What else the entry's schedule holds (written by a newer version) stays.
    QJsonObject kept = TCommunityFile::Instance().Community(clubId).value(kSchedule).toObject();
    kept.remove(kWeekdays);
    kept.remove(kTimes);
    kept.remove(kDays);
    if (!schedule.IsEmpty()) {
        kept.insert(kWeekdays, int(schedule.weekdays));
        kept.insert(kTimes, TimesJson(schedule.times));
        QJsonObject days;
        for (int d = 1; d <= 7; ++d)
            if (schedule.HasOwnTimes(d))
                days.insert(QString::number(d), TimesJson(schedule.dayTimes[size_t(d - 1)]));
        if (!days.isEmpty()) kept.insert(kDays, days);
    }
    return TCommunityFile::Instance().Set(
        clubId, kSchedule, kept.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(kept));
}

QStringList ScheduledCommunities() {
    QStringList ids;
    for (const QString& id : TCommunityFile::Instance().Ids())
        if (!ScheduleOf(id).IsEmpty()) ids << id;
    return ids;
}

TTakenMinutes TakenMinutesOf(const TMyPostHistory& queue, const QString& clubId,
                             const QString& except) {
    TTakenMinutes taken;
    for (const TMyVKItems& item : queue.Items()) {
        if (!HoldsMinuteOf(item, clubId, except)) continue;
        // A published post holds the minute it went out: "publish now" frees its slot.
        const TShownMoment at = ShownMoment(item);
        taken.insert(MinuteKey(at.day, at.time));
    }
    return taken;
}

std::vector<TOpenSlot> OpenSlotsOfAll(const TMyPostHistory& queue, QDate from, int days,
                                      const QDateTime& now) {
    std::vector<TOpenSlot> open;
    for (const QString& club : ScheduledCommunities()) {
        const std::vector<TOpenSlot> more =
            OpenSlots(ScheduleOf(club), club, TakenMinutesOf(queue, club), from, days, now);
        open.insert(open.end(), more.begin(), more.end());
    }
    std::stable_sort(open.begin(), open.end(), [](const TOpenSlot& a, const TOpenSlot& b) {
        return std::pair(a.day, a.time) < std::pair(b.day, b.time);
    });
    return open;
}

}  // namespace plan
