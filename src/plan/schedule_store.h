#pragma once

#include "plan/posting_slots.h"

#include <QString>
#include <QStringList>

class TMyPostHistory;

// The posting schedules, kept with their communities in "communities.json" (TCommunityFile),
// and the minutes a community's posts already hold.
namespace plan {

TPostingSchedule ScheduleOf(const QString& clubId);
// An empty schedule removes the community's (members of the entry this version does not know
// stay); false when the file could not be written.
bool KeepSchedule(const QString& clubId, const TPostingSchedule& schedule);
// The communities that have a schedule.
QStringList ScheduledCommunities();

// The minutes the community's posts hold in the queue, whatever their state (pending, handed
// to VK, published or failed); a published post holds the minute it went out, not the one it
// was planned for. The post `except` (being edited) does not count.
TTakenMinutes TakenMinutesOf(const TMyPostHistory& queue, const QString& clubId,
                             const QString& except = {});

// The open slots of every community with a schedule on `days` days from `from`, in time order.
std::vector<TOpenSlot> OpenSlotsOfAll(const TMyPostHistory& queue, QDate from, int days,
                                      const QDateTime& now);

}  // namespace plan
