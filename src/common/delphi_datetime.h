#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace skedlo {

// Stored dates and times are local date-time numbers: whole days since 30 December 1899
// plus the time of day as a fraction (09:00:00 alone is 0.375). Values before the base
// day are negative with a positive time fraction, as older Windows builds wrote them.
double ToDateTimeNumber(const QDateTime& value);
// A number outside the years 1 to 9999 (or not finite) stands for no date: it gives the base
// day, and readers of stored values treat it as unreadable (IsDateTimeNumberInRange).
QDateTime FromDateTimeNumber(double value);
bool IsDateTimeNumberInRange(double value);

// The stored form of a date-time number: 8 bytes, little-endian IEEE 754 double.
QByteArray DateTimeNumberToBytes(double value);
std::optional<double> DateTimeNumberFromBytes(const QByteArray& bytes);

// The day that the number 0 stands for.
QDate DateTimeNumberBaseDay();

}  // namespace skedlo
