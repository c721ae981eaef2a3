#pragma once

#include <QDateTime>

#include <functional>

namespace skedlo {

// The one source of "now" for the whole program (local time), so that tests can set it.
QDateTime Now();

// Replaces the system clock; an empty function restores it.
void SetClockForTesting(std::function<QDateTime()> source);

}  // namespace skedlo
