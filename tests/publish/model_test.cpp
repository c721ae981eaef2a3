// The post's life under long random runs: user commands, VK's own doings, faults at every
// step, kills and restarts, against the stand-in with the real engine and VK client. After
// every step no post is on a wall more often than asked or in a version nobody wrote, no call
// touches a VK post the program did not make, and no post is lost; at the end, once settled,
// the saved queue equals what VK holds. A failing seed is cut down to the shortest list of
// steps that still fails, which MODEL_REPLAY runs again.
//
//   MODEL_SEED=7 MODEL_STEPS=2000   one seed, that many steps (scripts/model-test.sh)
//   MODEL_REPLAY="Add(1,2) Tick(0,0) ..."   exactly these steps
//   MODEL_TRACE=1   each entry's state after each step, on the error output

#include "publish/model_world.h"
#include "publish/post_lifecycle.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdlib>
#include <iostream>

// GCC says so with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define SKEDLO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKEDLO_UNDER_ASAN 1
#endif
#endif
#ifndef SKEDLO_UNDER_ASAN
#define SKEDLO_UNDER_ASAN 0
#endif

namespace {

struct TRunOutcome {
    int failedAt = -1;  // the step after which an invariant broke; the step count: at the end
    QString broken;
};

TRunOutcome RunSteps(const QString& folder, const std::vector<TModelStep>& steps) {
    TModelWorld world(folder);
    if (!world.Started()) return {0, QStringLiteral("the stand-in did not start")};
    const bool trace = qEnvironmentVariableIsSet("MODEL_TRACE");
    for (size_t i = 0; i < steps.size(); ++i) {
        if (trace) std::cerr << "step " << i + 1 << ": " << Describe(steps[i]) << "\n";
        world.Do(steps[i]);
        const QString broken = world.Check();
        if (!broken.isEmpty()) return {int(i), broken};
    }
    const QString broken = world.SettleAndCompare();
    if (!broken.isEmpty()) return {int(steps.size()), broken};
    return {};
}

// Drops ever smaller runs of steps while the list still fails, within a budget of runs.
std::vector<TModelStep> Shrink(const QString& folder, std::vector<TModelStep> steps,
                               int failedAt) {
    if (failedAt + 1 < int(steps.size())) steps.resize(size_t(failedAt + 1));
    int runs = 0;
    const int budget = 80;
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1 && runs < budget;) {
        bool dropped = false;
        for (size_t start = 0; start + chunk <= steps.size() && runs < budget;) {
            std::vector<TModelStep> candidate = steps;
            candidate.erase(candidate.begin() + long(start), candidate.begin() + long(start + chunk));
            const TRunOutcome outcome =
                RunSteps(folder + QString("/shrink%1").arg(++runs), candidate);
            if (outcome.failedAt >= 0) {
                steps = candidate;
                if (outcome.failedAt + 1 < int(steps.size())) steps.resize(size_t(outcome.failedAt + 1));
                dropped = true;
            } else {
                start += chunk;
            }
        }
        if (!dropped) {
            if (chunk == 1) break;
            chunk /= 2;
        }
    }
    return steps;
}

std::string Listing(const std::vector<TModelStep>& steps) {
    std::string text;
    for (const TModelStep& step : steps) text += Describe(step) + " ";
    return text;
}

std::vector<TModelStep> Parse(const QString& listing) {
    static const QRegularExpression stepText(QStringLiteral("(\\w+)\\((\\d+),(\\d+)\\)"));
    std::vector<TModelStep> steps;
    auto it = stepText.globalMatch(listing);
    while (it.hasNext()) {
        const auto match = it.next();
        for (int kind = 0; kind < TModelStep::kKindCount; ++kind) {
            TModelStep step{TModelStep::Kind(kind), 0, 0};
            if (Describe(step).rfind(match.captured(1).toStdString() + "(", 0) != 0) continue;
            step.a = match.captured(2).toUInt();
            step.b = match.captured(3).toUInt();
            steps.push_back(step);
            break;
        }
    }
    return steps;
}

// Each cell reached, with its count: what a replayed list of steps went through.
void ReportReachedCells() {
    for (int l = 0; l < lifecycle::kLifeCount; ++l) {
        for (int e = 0; e < lifecycle::kEventCount; ++e) {
            const auto from = lifecycle::TLife(l);
            const auto event = lifecycle::TLifeEvent(e);
            if (lifecycle::TimesReached(from, event) == 0) continue;
            std::cerr << "  " << lifecycle::NameOf(from).toStdString() << "+"
                      << lifecycle::NameOf(event).toStdString() << ": "
                      << lifecycle::TimesReached(from, event) << "\n";
        }
    }
}

void ReportCells() {
    int reached = 0;
    int cells = 0;
    std::string unreached;
    for (int l = 0; l < lifecycle::kLifeCount; ++l) {
        for (int e = 0; e < lifecycle::kEventCount; ++e) {
            const auto from = lifecycle::TLife(l);
            const auto event = lifecycle::TLifeEvent(e);
            if (!lifecycle::Transition(from, event)) continue;
            ++cells;
            if (lifecycle::TimesReached(from, event) > 0) {
                ++reached;
            } else {
                unreached += " " + lifecycle::NameOf(from).toStdString() + "+" +
                             lifecycle::NameOf(event).toStdString();
            }
        }
    }
    std::cout << "Cells of the post's table reached: " << reached << " of " << cells << "\n";
    if (!unreached.empty()) std::cout << "Not reached:" << unreached << "\n";
}

class ModelTest : public TempHomeTest {
protected:
    void RunSeed(uint64_t seed, int count) {
        const std::vector<TModelStep> steps = GenerateSteps(seed, count);
        const QString folder = home.Path() + QString("/seed%1").arg(seed);
        const TRunOutcome outcome = RunSteps(folder, steps);
        stepsRun_ += outcome.failedAt >= 0 ? outcome.failedAt + 1 : count;
        if (outcome.failedAt < 0) return;
        if (std::getenv("MODEL_NO_SHRINK") != nullptr) {  // only whether a seed fails, quickly
            ADD_FAILURE() << "Seed " << seed << ": after step " << outcome.failedAt + 1 << ": "
                          << outcome.broken.toStdString();
            return;
        }
        const std::vector<TModelStep> shortest = Shrink(folder, steps, outcome.failedAt);
        const TRunOutcome again = RunSteps(folder + "/replay", shortest);
        ADD_FAILURE() << "Seed " << seed << ": after step " << outcome.failedAt + 1 << " of "
                      << count << ": " << outcome.broken.toStdString() << "\nShortest steps ("
                      << shortest.size() << "), which fail with «" << again.broken.toStdString()
                      << "»:\nMODEL_REPLAY=\"" << Listing(shortest) << "\"";
    }
    long stepsRun_ = 0;
};

TEST_F(ModelTest, RandomRunsKeepEveryPostInExactlyOnePlace) {
    QElapsedTimer timer;
    timer.start();
    if (const char* replay = std::getenv("MODEL_REPLAY")) {
        const std::vector<TModelStep> steps = Parse(QString::fromUtf8(replay));
        const TRunOutcome outcome = RunSteps(home.Path() + "/replay", steps);
        EXPECT_LT(outcome.failedAt, 0) << "after step " << outcome.failedAt + 1 << ": "
                                       << outcome.broken.toStdString();
        if (qEnvironmentVariableIsSet("MODEL_TRACE")) ReportReachedCells();
        return;
    }
    if (const char* seed = std::getenv("MODEL_SEED")) {
        const char* count = std::getenv("MODEL_STEPS");
        RunSeed(std::strtoull(seed, nullptr, 10), count ? std::atoi(count) : 1000);
    } else {
        // The seeds every test run goes through; fewer under the sanitizers, which make each
        // step several times slower.
#if SKEDLO_UNDER_ASAN
        for (uint64_t seed = 1; seed <= 3; ++seed) RunSeed(seed, 150);
#else
        for (uint64_t seed = 1; seed <= 8; ++seed) RunSeed(seed, 200);
#endif
    }
    const double seconds = double(timer.elapsed()) / 1000.0;
    std::cout << "Model test: " << stepsRun_ << " steps in " << seconds << " s ("
              << (seconds > 0 ? double(stepsRun_) / seconds : 0.0) << " steps/s)\n";
    ReportCells();
}

}  // namespace
