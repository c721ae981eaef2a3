#pragma once

#include <QString>

// The computer's clock this far from VK's is said to the user: the posts go out by VK's
// clock, so the window's times are off by as much from what the computer shows.
inline constexpr qint64 kClockWarningSeconds = 3 * 60;

// What the user is told when VK's clock is `offsetSeconds` ahead of the computer's (negative:
// behind); empty while the clocks are within kClockWarningSeconds.
QString ClockOffsetWarning(qint64 offsetSeconds);
