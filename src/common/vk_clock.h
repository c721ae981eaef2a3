#pragma once

#include <QDateTime>

namespace skedlo {

// VK's clock as the program knows it. VK dates every post (its `date`, a hand-off's
// `publish_date`, the hour its guid refuses a duplicate) by its own clock, and the computer's
// may be minutes off: every comparison with VK's dates uses VKNow(), the computer's clock
// (skedlo::Now(), which tests set) moved by the offset learned from VK's answers.

// The computer's clock moved by the offset VK's answers taught; the computer's own until one
// came. What stays on the computer's clock: pauses and retries, timers, names of saved
// copies, and the look for a jump of the computer's clock (sleep, a correction); after such
// a correction the offset is wrong until the next answer, which every call to VK brings.
QDateTime VKNow();
qint64 VKNowSecs();
// VK's time minus the computer's, in seconds; 0 until an answer brought VK's time.
qint64 VKClockOffset();
// Whether an answer brought VK's time in this run.
bool VKClockKnown();

// A reading this far from the offset held is its rounding (whole seconds, the answer's way
// back), not a change: the offset stays.
inline constexpr qint64 kVKClockJitterSeconds = 2;
// A time more than this far from the computer's is not believed (a cached answer, a broken
// header): such an offset would move every post by as much.
inline constexpr qint64 kVKClockBelievedSeconds = 24 * 3600;

// An answer said VK's time was `vkUnixSeconds` when the computer's clock showed `localUnixSeconds`
// (the answer's arrival). Any thread. False when the time was not believed.
bool NoteVKTime(qint64 vkUnixSeconds, qint64 localUnixSeconds);
// Forgets what was learned: the offset is 0 again (tests, a new stand-in).
void ResetVKClock();

}  // namespace skedlo
