/*
 * Wraps a queue in two callbacks that search it afresh on every call, so their answers follow
 * later changes to it. An empty question means the minute is free.
 */
#include "plan/minute_lookups.h"

#include "plan/minute_clash.h"
#include "plan/schedule_store.h"

TMinuteLookups::TMinuteLookups(const TMyPostHistory& queue) {
    taken = [&queue](const QString& clubId, const QString& except) {
        return plan::TakenMinutesOf(queue, clubId, except);
    };
    clash = [&queue](const QString& clubId, QDate day, QTime time, const QString& except) {
        const TMyVKItems* holder = plan::PostHoldingMinute(queue, clubId, day, time, except);
        return holder != nullptr ? plan::ClashQuestion(*holder) : QString();
    };
}
