#include "publish/scheduler.h"

#include "common/clock.h"
#include "common/local_time.h"

#include <algorithm>

QDateTime GetDateTime_fromDateAndTime(const QDate& EDate, const QTime& ETime) {
    const QTime time(ETime.hour(), ETime.minute(), ETime.second());
    const QDateTime result = LocalMoment(EDate, time);
    return EDate.isValid() && ETime.isValid() && result.isValid() ? result : skedlo::Now();
}

bool IsLaterTimeOfDay(const QTime& A, const QTime& B) {
    return A.hour() > B.hour() || (A.hour() == B.hour() && A.minute() > B.minute());
}

QDateTime ProposeDTForSend(const TOptions& options, const QDateTime& LastPostDT) {
    if (!options.OPT_AddOneHour) return skedlo::Now();
    const QDateTime c = LastPostDT.addSecs(3600);
    if (!options.OPT_UseDays) return c;
    if (IsLaterTimeOfDay(c.time(), options.OPT_DayEnd)) {
        return GetDateTime_fromDateAndTime(LastPostDT.date().addDays(1), options.OPT_DayStart);
    }
    if (IsLaterTimeOfDay(c.time(), options.OPT_DayStart)) return c;
    // Before the day's start: that day's start. The day is C's, so an hour after a late
    // post never lands before it (23:30 proposes 09:00 of the next day).
    return GetDateTime_fromDateAndTime(c.date(), options.OPT_DayStart);
}

bool TPublishBackoff::MayTry(const QString& key, const QDateTime& now) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() || it->lastFailure.secsTo(now) >= it->pauseSeconds;
}

void TPublishBackoff::Failed(const QString& key, const QDateTime& now) {
    Entry& entry = entries_[key];
    entry.lastFailure = now;
    entry.pauseSeconds = entry.pauseSeconds == 0 ? 5 : std::min(entry.pauseSeconds * 2, 300);
    ++entry.attempts;
}

QDateTime TPublishBackoff::NextTry(const QString& key) const {
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? QDateTime() : it->lastFailure.addSecs(it->pauseSeconds);
}

int TPublishBackoff::PauseSeconds(const QString& key) const {
    return entries_.value(key).pauseSeconds;
}

QDateTime TomorrowAtItsTime(const QTime& postTime, const QDateTime& now,
                            const QDateTime& stoppedAt) {
    const QTime time = postTime.isValid() ? QTime(postTime.hour(), postTime.minute()) : QTime(0, 0);
    const QDate stopped = stoppedAt.isValid() && stoppedAt <= now ? stoppedAt.date() : now.date();
    const QDateTime next(stopped.addDays(1), time);
    if (next > now) return next;
    const QDateTime today(now.date(), time);
    return today > now ? today : QDateTime(now.date().addDays(1), time);
}

QDateTime DailyLimitMoveTime(const TMyVKItems& item, const QDateTime& now) {
    const QDateTime stoppedAt =
        item.AttemptTime > 0 ? QDateTime::fromSecsSinceEpoch(item.AttemptTime) : QDateTime();
    return TomorrowAtItsTime(item.UserTime, now, stoppedAt);
}

QDateTime EditorStartTime(const QDateTime& proposed, const QDateTime& now) {
    auto upToMinute = [](const QDateTime& t) {
        const QTime time = t.time();
        const QDateTime whole(t.date(), QTime(time.hour(), time.minute()));
        return whole < t ? whole.addSecs(60) : whole;
    };
    // Ten minutes ahead, then up to the next five: 12:03:20 gives 12:15.
    const QDateTime lead = upToMinute(now.addSecs(kProposalLeadSeconds));
    const int past5 = lead.time().minute() % 5;
    const QDateTime earliest = past5 == 0 ? lead : lead.addSecs((5 - past5) * 60);
    const QDateTime start = upToMinute(proposed);
    return start < lead ? earliest : start;
}
