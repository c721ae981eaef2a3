#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A post is planned in the user's local date and time of day; VK is told a moment, and the
// program publishes at a moment. Both come from here, so they never differ when the clocks
// change.

// The first moment the local clock shows this date and time of day or a later one. A reading
// the clock shows twice (the hour repeated when the clocks go back) is its first showing; a
// reading the clock skips (the hour lost when they go forward) is the moment of the jump,
// when the clock first shows a later time. A missing time of day counts as midnight; invalid
// when the date is.
QDateTime LocalMoment(const QDate& date, const QTime& time);

// Whether the local clock shows this time of day on this date at all: not in the hour skipped
// when the clocks go forward.
bool LocalClockShows(const QDate& date, const QTime& time);
