#pragma once

#include <QDateTime>

namespace skedlo {

// VK's clock as the program knows it. VK dates every post (its `date`, a hand-off's
// `publish_date`, the hour its guid refuses a duplicate) by its own clock, and the computer's
// may be minutes off: every comparison with VK's dates uses VKNow(), the computer's clock
// (skedlo::Now(), which tests set) moved by the offset learned from VK's answers.

// The computer's clock moved by the offset VK's answers taught; the computer's own until one
// came.
QDateTime VKNow();
qint64 VKNowSecs();
// VK's time minus the computer's, in seconds; 0 until an answer brought VK's time.
qint64 VKClockOffset();
// Whether an answer brought VK's time in this run.
bool VKClockKnown();

// An answer said VK's time was `vkUnixSeconds` when the computer's clock showed `localUnixSeconds`
// (the answer's arrival). Any thread.
void NoteVKTime(qint64 vkUnixSeconds, qint64 localUnixSeconds);
// Forgets what was learned: the offset is 0 again (tests, a new stand-in).
void ResetVKClock();

}  // namespace skedlo
