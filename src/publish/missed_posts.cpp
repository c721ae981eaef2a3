#include "publish/missed_posts.h"

#include <algorithm>

QStringList FindMissedPosts(const TMyPostHistory& queue, const QDateTime& now,
                            int toleranceMinutes) {
    const QDateTime limit = now.addSecs(-qint64(toleranceMinutes) * 60);
    // A post planned for a day after the limit's cannot be missed, whatever the zone's
    // shifts; only the others need their local time, which costs far more than the date's
    // comparison (a queue planned months ahead spent most of the start computing it).
    const QDate lastPossibleDay = limit.toLocalTime().date().addDays(1);
    QList<const TMyVKItems*> missed;
    for (const TMyVKItems& item : queue.Items()) {
        // Only what the program itself would publish: VK publishes the posts it holds, and a
        // post whose wall.post may have gone out is looked for, not sent.
        if (item.State != TPostState::Pending || item.Send) continue;
        if (item.UserDate.isValid() && item.UserDate > lastPossibleDay) continue;
        if (PlannedTime(item) < limit) missed << &item;
    }
    std::stable_sort(missed.begin(), missed.end(), [](const TMyVKItems* a, const TMyVKItems* b) {
        return PlannedTime(*a) < PlannedTime(*b);
    });
    QStringList keys;
    for (const TMyVKItems* item : missed) keys << item->IDx;
    return keys;
}

bool ClockJumpedForward(const QDateTime& lastTick, const QDateTime& now, int toleranceMinutes) {
    return lastTick.isValid() && lastTick.secsTo(now) > qint64(toleranceMinutes) * 60;
}

QList<QDateTime> SpreadTimes(const QDateTime& first, int spacingMinutes, int count) {
    QList<QDateTime> times;
    for (int i = 0; i < count; ++i) times << first.addSecs(qint64(i) * spacingMinutes * 60);
    return times;
}

QString LatenessText(const QDateTime& planned, const QDateTime& published) {
    const qint64 minutes = planned.secsTo(published) / 60;
    if (minutes < 1) return {};
    if (minutes < 60) return QStringLiteral("позже на %1 мин").arg(minutes);
    if (minutes < 24 * 60) {
        const qint64 rest = minutes % 60;
        return rest == 0 ? QStringLiteral("позже на %1 ч").arg(minutes / 60)
                         : QStringLiteral("позже на %1 ч %2 мин").arg(minutes / 60).arg(rest);
    }
    return QStringLiteral("позже на %1 дн").arg(minutes / (24 * 60));
}
