#include "common/vk_clock.h"

#include "common/clock.h"

#include <atomic>

namespace skedlo {
namespace {
std::atomic<qint64> offsetSeconds{0};
std::atomic<bool> known{false};
}  // namespace

qint64 VKClockOffset() { return offsetSeconds.load(); }
bool VKClockKnown() { return known.load(); }

QDateTime VKNow() { return Now().addSecs(VKClockOffset()); }
qint64 VKNowSecs() { return VKNow().toSecsSinceEpoch(); }

void NoteVKTime(qint64 vkUnixSeconds, qint64 localUnixSeconds) {
    offsetSeconds.store(vkUnixSeconds - localUnixSeconds);
    known.store(true);
}

void ResetVKClock() {
    offsetSeconds.store(0);
    known.store(false);
}

}  // namespace skedlo
