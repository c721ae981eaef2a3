#include "plan/schedule_store.h"

#include "common/community_file.h"
#include "queue/post_history.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace plan {

namespace {

const QString kSchedule = QStringLiteral("schedule");

}  // namespace

TPostingSchedule ScheduleOf(const QString& clubId) {
    const QJsonObject kept =
        TCommunityFile::Instance().Community(clubId).value(kSchedule).toObject();
    TPostingSchedule schedule;
    // Whatever the file holds, only weekdays 1-7 and whole minutes of a day come out.
    schedule.weekdays = unsigned(kept.value(QStringLiteral("weekdays")).toInt()) & 0x7fu;
    for (const QJsonValue& value : kept.value(QStringLiteral("times")).toArray()) {
        const QTime time = QTime::fromString(value.toString(), QStringLiteral("HH:mm"));
        if (time.isValid()) schedule.times.push_back(time);
    }
    std::sort(schedule.times.begin(), schedule.times.end());
    schedule.times.erase(std::unique(schedule.times.begin(), schedule.times.end()),
                         schedule.times.end());
    return schedule;
}

bool KeepSchedule(const QString& clubId, const TPostingSchedule& schedule) {
    if (schedule.IsEmpty())
        return TCommunityFile::Instance().Set(clubId, kSchedule, QJsonValue(QJsonValue::Undefined));
    QJsonArray times;
    for (const QTime& time : schedule.times) times.append(time.toString(QStringLiteral("HH:mm")));
    return TCommunityFile::Instance().Set(
        clubId, kSchedule,
        QJsonObject{{QStringLiteral("weekdays"), int(schedule.weekdays)},
                    {QStringLiteral("times"), times}});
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
        if (item.ClubID != clubId || (!except.isEmpty() && item.IDx == except)) continue;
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
