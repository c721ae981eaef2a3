#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

// One pace for every call to VK's API host, from every thread of the program: VK takes about
// three calls a second from one user and answers error 6 ("too many requests") beyond. Calls
// are spaced evenly, so that no second holds more than the pace allows however the engine's
// jobs, the community checks and the renewals meet. The program has one signed-in user at a
// time, so one pace serves the run; a new token of the same user (a renewal) keeps it.
// Uploads and the token endpoint are not API calls and do not wait here.
class TApiPace {
public:
    using Clock = std::chrono::steady_clock;

    static TApiPace& Instance();

    // Waits until the next call may go and takes its turn; returns how long it waited. A
    // cancel (the program is ending) ends the wait at once.
    std::chrono::milliseconds WaitForTurn(const std::atomic<bool>* cancel = nullptr);
    // VK answered error 6: for a minute the pace slows to two calls a second.
    void TooManyRequests();

    // Calls a second (the product setting VKApiCallsPerSecond; 3 when it says nothing usable).
    void SetCallsPerSecond(double callsPerSecond);
    // The longest any call waited since the last reset, for the benchmark.
    std::chrono::milliseconds LongestWait() const;
    void ResetForTesting();

private:
    Clock::duration Spacing(Clock::time_point now) const;

    mutable std::mutex mutex_;
    double callsPerSecond_ = 3;
    Clock::time_point next_{};       // the earliest moment the next call may go
    Clock::time_point slowUntil_{};  // after an error 6
    std::chrono::milliseconds longestWait_{0};
};

// Reads VKApiCallsPerSecond into the pace; called before each call, so a changed setting
// counts from the next call.
void ApplyConfiguredApiPace();
