#include "common/delphi_datetime.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace skedlo {
namespace {
constexpr qint64 kMsecsPerDay = 24LL * 60 * 60 * 1000;
}

QDate DateTimeNumberBaseDay() {
    return QDate(1899, 12, 30);
}

double ToDateTimeNumber(const QDateTime& value) {
    const qint64 days = DateTimeNumberBaseDay().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

bool IsDateTimeNumberInRange(double value) {
    // 0001-01-01 to 9999-12-31 23:59:59.999, the range the number stands for.
    return std::isfinite(value) && value >= -693593.0 && value < 2958466.0;
}

QDateTime FromDateTimeNumber(double value) {
    if (!IsDateTimeNumberInRange(value)) return QDateTime(DateTimeNumberBaseDay(), QTime(0, 0));
    const double wholeDays = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - wholeDays) * double(kMsecsPerDay));
    qint64 days = qint64(wholeDays);
    if (msecs >= kMsecsPerDay) {  // rounding reached midnight of the next day
        msecs -= kMsecsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(DateTimeNumberBaseDay().addDays(days),
                     QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QByteArray DateTimeNumberToBytes(double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

std::optional<double> DateTimeNumberFromBytes(const QByteArray& bytes) {
    if (bytes.size() != 8) return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace skedlo
