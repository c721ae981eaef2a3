#include "vkapi/api_pace.h"

#include "common/product_config.h"

#include <algorithm>
#include <thread>

namespace {

// The pace after an error 6, for this long.
constexpr double kSlowCallsPerSecond = 2;
constexpr auto kSlowFor = std::chrono::minutes(1);
// Calls are spaced a little wider than the pace itself (at three a second, 358 ms instead of
// 333): a call reaches VK some milliseconds after its turn (a connection, a TLS handshake),
// and calls that arrive unevenly must still not put four into one second at VK.
constexpr double kMargin = 1.075;
// How often a wait looks at the cancel flag.
constexpr auto kCancelCheck = std::chrono::milliseconds(20);

}  // namespace

TApiPace& TApiPace::Instance() {
    static TApiPace pace;
    return pace;
}

TApiPace::Clock::duration TApiPace::Spacing(Clock::time_point now) const {
    const double perSecond =
        now < slowUntil_ ? std::min(callsPerSecond_, kSlowCallsPerSecond) : callsPerSecond_;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kMargin / perSecond));
}

std::chrono::milliseconds TApiPace::WaitForTurn(const std::atomic<bool>* cancel) {
    Clock::time_point turn;
    {
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        turn = std::max(now, next_);
        next_ = turn + Spacing(turn);
    }
    const Clock::time_point start = Clock::now();
    while (Clock::now() < turn) {
        if (cancel != nullptr && cancel->load()) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(turn - Clock::now(), kCancelCheck));
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::lock_guard lock(mutex_);
    longestWait_ = std::max(longestWait_, waited);
    return waited;
}

void TApiPace::TooManyRequests() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    slowUntil_ = now + kSlowFor;
    // The next call already waits the slower spacing.
    next_ = std::max(next_, now + Spacing(now));
}

void TApiPace::SetCallsPerSecond(double callsPerSecond) {
    std::lock_guard lock(mutex_);
    callsPerSecond_ = callsPerSecond > 0 ? callsPerSecond : 3;
}

std::chrono::milliseconds TApiPace::LongestWait() const {
    std::lock_guard lock(mutex_);
    return longestWait_;
}

void TApiPace::ResetForTesting() {
    std::lock_guard lock(mutex_);
    next_ = {};
    slowUntil_ = {};
    longestWait_ = std::chrono::milliseconds(0);
}

void ApplyConfiguredApiPace() {
    bool ok = false;
    const double perSecond =
        ProductSetting(QStringLiteral("VKApiCallsPerSecond")).trimmed().toDouble(&ok);
    // A mistyped value never holds the program's calls for long: at least one a second.
    TApiPace::Instance().SetCallsPerSecond(ok && perSecond >= 1 ? perSecond : 3);
}
