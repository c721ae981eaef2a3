#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace skedlo {

// Numeric date and time patterns in Qt's notation (d, dd, M, MM, yy, yyyy, H, HH, h, hh,
// m, mm, s, ss, AP, ap; other characters are literals).
struct DateTimePatterns {
    QString shortDate;
    QString longTime;
};

// The user's regional short date and long time patterns, years always with four digits.
// Patterns with month or day names, and the C locale, fall back to dd.MM.yyyy and HH:mm:ss.
DateTimePatterns PatternsForLocale(const class QLocale& locale);
const DateTimePatterns& SystemPatterns();

QString FormatDate(QDate date, const QString& pattern);
QString FormatTime(QTime time, const QString& pattern);

// Lenient readers in the manner of the old Windows builds: one or two digits for each
// day, month, hour, minute and second field; a year of one or two digits counts in this
// century. Surrounding blanks are ignored; anything else that does not fit gives nullopt.
std::optional<QDate> ParseDate(QStringView text, const QString& pattern);
std::optional<QTime> ParseTime(QStringView text, const QString& pattern);

// Stored dates and times: the regional pattern first, then dd.MM.yyyy and yyyy-MM-dd
// (dates) or HH:mm:ss and HH:mm (times).
std::optional<QDate> ReadStoredDate(QStringView text, const DateTimePatterns& patterns);
std::optional<QTime> ReadStoredTime(QStringView text, const DateTimePatterns& patterns);

// "date time" for people, the time left out when it is 00:00:00.
QString FormatDateTimeForPeople(const QDateTime& value, const DateTimePatterns& patterns);

}  // namespace skedlo
