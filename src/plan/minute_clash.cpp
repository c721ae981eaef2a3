/*
 * Finds the post that stands at a given minute of a community and words the question about it. One
 * predicate picks the posts that count, then the search compares minute keys and stops at the
 * first match in queue order.
 */
#include "plan/minute_clash.h"

#include "common/community_names.h"
#include "common/regional_format.h"
#include "plan/posting_slots.h"
#include "queue/post_history.h"
#include "queue/post_naming.h"

namespace plan {

bool HoldsMinuteOf(const TMyVKItems& item, const QString& clubId, const QString& except) {
    return item.ClubID == clubId && item.UserDate.isValid() &&
           (except.isEmpty() || item.IDx != except);
}

const TMyVKItems* PostHoldingMinute(const TMyPostHistory& queue, const QString& clubId, QDate day,
                                    QTime time, const QString& except) {
    // MinuteKey counts an invalid time as midnight, so without this check such a time would match
    // a post at 00:00.
    if (clubId.isEmpty() || !day.isValid() || !time.isValid()) return nullptr;
    const qint64 minute = MinuteKey(day, time);
    for (const TMyVKItems& item : queue.Items()) {
        if (!HoldsMinuteOf(item, clubId, except)) continue;
        // A published post holds the minute it went out, as in the posting slots.
        const TShownMoment at = ShownMoment(item);
        if (MinuteKey(at.day, at.time) == minute) return &item;
    }
    return nullptr;
}

QString ClashQuestion(const TMyVKItems& holder) {
    return QStringLiteral("В это время уже стоит запись этого сообщества:\n\n") +
           PostSummaryLines(holder) +
           QStringLiteral("\n\nПоставить вторую запись на ту же минуту?");
}

}  // namespace plan
