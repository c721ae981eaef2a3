/*
 * Turns the date text of an HTTP answer into Unix seconds. DateHeaderOf finds the Date lines among
 * raw header lines and hands each value to ParseHttpDate, which tries three anchored patterns in
 * turn and passes the captured numbers to UtcSeconds for the range checks. Text that fits no
 * pattern, or names an impossible day or time, ends as an empty optional. The weekday must be
 * spelled right but is not compared with the date.
 */
#include "vkapi/http_date.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Counts from 1 as QDate does: "Nov" is found at index 10 and gives 11. An unknown name gives -1 +
// 1 = 0, a month QDate calls invalid.
int MonthOf(const QString& name) {
    static const QStringList months = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(months.indexOf(name.toLower())) + 1;
}

std::optional<qint64> UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    const QDate date(year, month, day);
    // A leap second (60) is VK's moment just before the next minute.
    const QTime time(hour, minute, std::min(second, 59));
    // The raw second is tested as well, because the clamp above would turn 75 into a valid 59.
    if (!date.isValid() || !time.isValid() || second > 60) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
}

}  // namespace

std::optional<qint64> ParseHttpDate(const QByteArray& text) {
    const QString date = QString::fromLatin1(text).trimmed();
    static const QString week = QStringLiteral("(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun)");
    static const QString longWeek =
        QStringLiteral("(?:Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday)");
    static const QString month =
        QStringLiteral("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)");
    static const QString clock = QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)");
    const auto options = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression fixdate(
        QStringLiteral("^%1, (\\d\\d) %2 (\\d{4}) %3 GMT$").arg(week, month, clock), options);
    static const QRegularExpression rfc850(
        QStringLiteral("^%1, (\\d\\d)-%2-(\\d\\d) %3 GMT$").arg(longWeek, month, clock), options);
    static const QRegularExpression asctime(
        QStringLiteral("^%1 %2 ([ \\d]\\d) %3 (\\d{4})$").arg(week, month, clock), options);
    // The trim drops the space that pads a one-digit day in the asctime form: " 6" becomes 6.
    auto number = [](const QRegularExpressionMatch& m, int i) {
        return m.captured(i).trimmed().toInt();
    };
    if (const auto m = fixdate.match(date); m.hasMatch()) {
        return UtcSeconds(number(m, 3), MonthOf(m.captured(2)), number(m, 1), number(m, 4),
                          number(m, 5), number(m, 6));
    }
    if (const auto m = rfc850.match(date); m.hasMatch()) {
        // Two digits of the year: the latest such year not more than 50 years ahead.
        const int century = QDate::currentDate().year() / 100 * 100;
        int year = century + number(m, 3);
        // With 2025 as the current year, "94" first gives 2094, which is past 2075 and so becomes
        // 1994, while "30" stays 2030.
        if (year > QDate::currentDate().year() + 50) year -= 100;
        return UtcSeconds(year, MonthOf(m.captured(2)), number(m, 1), number(m, 4), number(m, 5),
                          number(m, 6));
    }
    if (const auto m = asctime.match(date); m.hasMatch()) {
        // The groups stand in another order here: the month comes first and the year last.
        return UtcSeconds(number(m, 6), MonthOf(m.captured(1)), number(m, 2), number(m, 3),
                          number(m, 4), number(m, 5));
    }
    return std::nullopt;
}

std::optional<qint64> DateHeaderOf(const QList<QByteArray>& headerLines) {
    std::optional<qint64> found;
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "date") continue;
        // A later date that cannot be read leaves an earlier readable one in place.
        if (const std::optional<qint64> time = ParseHttpDate(line.mid(colon + 1))) found = time;
    }
    return found;
}
