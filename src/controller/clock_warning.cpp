#include "controller/clock_warning.h"

#include <cstdlib>

QString ClockOffsetWarning(qint64 offsetSeconds) {
    const qint64 seconds = std::llabs(offsetSeconds);
    if (seconds <= kClockWarningSeconds) return {};
    const qint64 minutes = (seconds + 30) / 60;
    const QString amount = minutes < 60 ? QStringLiteral("%1 мин").arg(minutes)
                           : minutes % 60 == 0
                               ? QStringLiteral("%1 ч").arg(minutes / 60)
                               : QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
    const QString clocks =
        offsetSeconds > 0
            ? QStringLiteral("Часы компьютера отстают от часов ВКонтакте на %1").arg(amount)
            : QStringLiteral("Часы компьютера спешат на %1 по сравнению с часами ВКонтакте")
                  .arg(amount);
    return clocks +
           QStringLiteral(". Записи выходят в выбранное время по часам ВКонтакте, а не компьютера");
}
