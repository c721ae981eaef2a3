#include "common/local_time.h"

#include <QList>

#include <algorithm>

namespace {

constexpr qint64 kDayMSecs = 24 * 3600 * 1000;

// What the local clock shows at this moment, written as if it were UTC.
qint64 ReadingAt(qint64 moment) {
    return moment + qint64(QDateTime::fromMSecsSinceEpoch(moment).offsetFromUtc()) * 1000;
}

}  // namespace

QDateTime LocalMoment(const QDate& date, const QTime& time) {
    if (!date.isValid()) return {};
    const qint64 reading =
        QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    // A zone changes its offset at most once within a day or so, so the offsets a day either
    // side are every offset that can be in force at this reading. Qt 6.4 itself gives an
    // invalid date-time in the skipped hour and picks an occurrence of a repeated reading by
    // a hint of its own, so the moments are worked out here.
    QList<qint64> offsets;
    for (const qint64 probe : {reading - kDayMSecs, reading, reading + kDayMSecs}) {
        const qint64 offset = ReadingAt(probe) - probe;
        if (!offsets.contains(offset)) offsets << offset;
    }
    qint64 first = 0;
    bool found = false;
    for (const qint64 offset : offsets) {
        const qint64 moment = reading - offset;
        if (ReadingAt(moment) == reading && (!found || moment < first)) {
            first = moment;
            found = true;
        }
    }
    if (found) return QDateTime::fromMSecsSinceEpoch(first);
    if (offsets.size() < 2) return QDateTime(date, time);  // a zone the probes do not see
    // Skipped: with the larger offset the moment falls before the jump, with the smaller
    // after it; the jump is the first moment that reads later.
    qint64 before = reading - *std::max_element(offsets.begin(), offsets.end());
    qint64 after = reading - *std::min_element(offsets.begin(), offsets.end());
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (ReadingAt(middle) >= reading ? after : before) = middle;
    }
    return QDateTime::fromMSecsSinceEpoch(after);
}

bool LocalClockShows(const QDate& date, const QTime& time) {
    const QDateTime moment = LocalMoment(date, time);
    return moment.isValid() && moment.date() == date && moment.time() == time;
}
