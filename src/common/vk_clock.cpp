#include "common/vk_clock.h"

#include "common/clock.h"

#include <atomic>
#include <cstdlib>

namespace skedlo {
namespace {
std::atomic<qint64> offsetSeconds{0};
std::atomic<bool> known{false};
}  // namespace

qint64 VKClockOffset() { return offsetSeconds.load(); }
bool VKClockKnown() { return known.load(); }

QDateTime VKNow() { return Now().addSecs(VKClockOffset()); }
qint64 VKNowSecs() { return VKNow().toSecsSinceEpoch(); }

bool NoteVKTime(qint64 vkUnixSeconds, qint64 localUnixSeconds) {
    const qint64 measured = vkUnixSeconds - localUnixSeconds;
    if (std::llabs(measured) > kVKClockBelievedSeconds) return false;
    // A Date header says whole seconds and the answer took its way back: a reading within
    // that of the offset held says nothing new, and the offset does not flap.
    if (known.load() && std::llabs(measured - offsetSeconds.load()) <= kVKClockJitterSeconds)
        return true;
    offsetSeconds.store(measured);
    known.store(true);
    return true;
}

void ResetVKClock() {
    offsetSeconds.store(0);
    known.store(false);
}

}  // namespace skedlo
