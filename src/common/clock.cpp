#include "common/clock.h"

#include <mutex>

namespace skedlo {
namespace {
std::mutex clockMutex;
std::function<QDateTime()>& ClockSource() {
    static std::function<QDateTime()> source;
    return source;
}
}  // namespace

QDateTime Now() {
    std::lock_guard lock(clockMutex);
    const auto& source = ClockSource();
    return source ? source() : QDateTime::currentDateTime();
}

void SetClockForTesting(std::function<QDateTime()> source) {
    std::lock_guard lock(clockMutex);
    ClockSource() = std::move(source);
}

}  // namespace skedlo
