// The post's life under long random runs: user commands, VK's own doings, faults at every
// step, kills and restarts, commands while a job runs, against the stand-in with the
// program's controller (the window's commands, engine, saves) and VK client. After
// every step no post is on a wall more often than asked or in a version nobody wrote, no call
// touches a VK post the program did not make, and no post is lost; at the end, once settled,
// the saved queue equals what VK holds. A failing seed is cut down to the shortest list of
// steps that still fails, which MODEL_REPLAY runs again. After the seeds, short fixed lists
// of steps lead to the cells of the post's table that random runs seldom reach.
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

// What kind of violation a message tells, without its posts, numbers and texts: a shorter list
// must break the same invariant, not just any.
QString KindOf(QString broken) {
    static const QRegularExpression quoted(QStringLiteral("«[^»]*»|\\([^)]*\\)|\\d+"));
    return broken.replace(quoted, QString());
}

// Drops ever smaller runs of steps while the list still fails the same way, within a budget of
// runs.
std::vector<TModelStep> Shrink(const QString& folder, std::vector<TModelStep> steps, int failedAt,
                               const QString& broken) {
    if (failedAt + 1 < int(steps.size())) steps.resize(size_t(failedAt + 1));
    int runs = 0;
    const int budget = 80;
    for (size_t chunk = std::max<size_t>(1, steps.size() / 2); chunk >= 1 && runs < budget;) {
        bool dropped = false;
        for (size_t start = 0; start + chunk <= steps.size() && runs < budget;) {
            std::vector<TModelStep> candidate = steps;
            candidate.erase(candidate.begin() + long(start),
                            candidate.begin() + long(start + chunk));
            const TRunOutcome outcome =
                RunSteps(folder + QString("/shrink%1").arg(++runs), candidate);
            if (outcome.failedAt >= 0 && KindOf(outcome.broken) == KindOf(broken)) {
                steps = candidate;
                if (outcome.failedAt + 1 < int(steps.size()))
                    steps.resize(size_t(outcome.failedAt + 1));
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

// Steps that lead to the cells random runs seldom reach: rare meetings of a job with a fault, a
// look with a change still waiting, a file edited by hand in mid-change. Each list runs in a
// world of its own, invariants checked as for a seed, and must reach its cell.
struct TTourStop {
    const char* cell;
    const char* steps;
};
const TTourStop kTour[] = {
    // VK changes a postponed post, or deletes it and its time passes; the user deletes one
    // from VK as well.
    {"Postponed+FoundChangedInVK", "Tick(0,0) VKEdits(0,1) Advance(2,0) Tick(0,0)"},
    {"Postponed+FoundMissingInVK", "Tick(0,0) VKDeletes(0,0) Advance(4,0) Tick(0,0)"},
    {"Deleting+DeleteOk", "Tick(0,0) DeleteFromVK(1,0) Tick(0,0)"},
    // A postponed post, an hour ahead, whose change meets a fault.
    {"EditPending+PhotosTransient", "Tick(0,0) CommandMeetsFault(0,1) Tick(0,0)"},
    {"EditPending+PhotosPermanent", "Tick(0,0) CommandMeetsFault(0,4) Tick(0,0)"},
    {"EditPending+PhotosSignIn", "Tick(0,0) CommandMeetsFault(0,5) Tick(0,0)"},
    {"EditPending+EditSignIn", "Tick(0,0) CommandMeetsFault(7,5) Tick(0,0)"},
    {"EditPending+PublishNow", "Tick(0,0) CommandMeetsFault(7,1) PublishNow(1,0) Tick(0,0)"},
    {"Deleting+DeleteSignIn", "Tick(0,0) CommandMeetsFault(21,5)"},
    {"TakingBack+DeleteSignIn", "Tick(0,0) CommandMeetsFault(28,5)"},
    {"Postponed+PublishHeldSignIn", "Tick(0,0) CommandMeetsFault(14,5)"},
    {"Postponed+PublishHeldTransient", "Tick(0,0) CommandMeetsFault(14,1)"},
    // The hand-off's answer lost, and the look-up after it refused.
    {"HandingOff+HandOffLookupPermanent", "Tick(0,0) CommandMeetsFault(42,206)"},
    {"HandingOff+HandOffLookupSignIn", "Tick(0,0) CommandMeetsFault(42,248)"},
    // The change waits; meanwhile VK publishes the post, deletes it, or publishes it and an
    // administrator deletes it from the wall.
    {"EditPending+FoundPublished", "Tick(0,0) VKActsMeanwhile(0,1)"},
    {"EditPending+FoundDeletedInVK", "Tick(0,0) VKActsMeanwhile(0,6)"},
    {"EditPending+FoundMissingInVK", "Tick(0,0) VKActsMeanwhile(0,16)"},
    {"Deleting+FoundPublished", "Tick(0,0) VKActsMeanwhile(1,1)"},
    {"Deleting+FoundDeletedInVK", "Tick(0,0) VKActsMeanwhile(1,6)"},
    {"Deleting+FoundMissingInVK", "Tick(0,0) VKActsMeanwhile(1,16)"},
    {"TakingBack+FoundMissingInVK", "Tick(0,0) VKActsMeanwhile(2,16)"},
    // The editor open while VK publishes the post, with published posts removed: the edit stays
    // an edit of the published post, never a new one.
    {"Postponed+FoundPublished", "Tick(0,0) DelOnSend(0,0) EditWhileVKActs(1,1) Tick(0,0)"},
    // A take-back VK did not answer yet: the window lets no edit cancel it.
    {"TakingBack+DeleteTransient", "Tick(0,0) CommandMeetsFault(28,1) Edit(1,1) Tick(0,0)"},
    // VK published the post without naming the postponed post it came from.
    {"Postponed+FoundPublished", "Tick(0,0) PostponedIdShown(1,0) Advance(4,0) Tick(0,0)"},
    // VK published the post, and a day's news pushed it off the wall's first page.
    {"Postponed+FoundPublished",
     "Tick(0,0) Advance(4,0) OthersPost(0,0) OthersPost(0,0) Tick(0,0)"},
    // A sign-out while a renewal of the sign-in waits for VK: nothing goes out until the user
    // signs in again.
    {"Pending+HandOffGoes", "SignOutWhileRenewing(0,1) Tick(0,0) SignIn(0,0) Tick(0,0)"},
    // The post due: its wall.post refused for good, or its answer lost and the look-up refused
    // the token or finding the post; a hand-off refused the token.
    {"Sending+PostPermanent", "Advance(4,0) FaultNow(0,4)"},
    {"Sending+LookupSignIn", "Advance(4,0) FaultNow(0,3) Fault(3,5) Advance(1,0) Tick(0,0)"},
    {"Sending+LookupFound", "Advance(4,0) FaultNow(0,2) Advance(1,0) Tick(0,0)"},
    {"HandingOff+HandOffSignIn", "FaultNow(0,5)"},
    // Cells the seeds reach once or twice at most: a fault on the first call of a job, a
    // command on a post whose change still waits for VK, a file edited by hand.
    {"Pending+PhotosSignIn", "Add(2,12) FaultNow(5,5) Tick(0,0)"},
    {"Sending+PostSignIn", "Advance(4,0) FaultNow(0,5)"},
    {"Sending+LookupTransient", "Advance(4,0) FaultNow(0,3) Fault(3,1) Advance(1,0) Tick(0,0)"},
    {"Sending+BadCommunity", "StuckThenHandEdited(0,0)"},
    {"HandingOff+HandOffTransient", "FaultNow(0,6)"},
    {"HandingOff+HandOffRefused", "FaultNow(0,4)"},
    {"HandingOff+HandOffLookupTransient", "FaultNow(0,3) Fault(3,1) Advance(1,0) Tick(0,0)"},
    {"Postponed+NotMadeHere", "Tick(0,0) FileEditedByHand(0,0)"},
    {"Postponed+PublishHeldOk", "Tick(0,0) PublishNow(1,0)"},
    {"Postponed+PublishHeldRefused", "Tick(0,0) CommandMeetsFault(14,4)"},
    {"Postponed+FoundDeletedInVK", "Tick(0,0) VKDeletes(0,0) Advance(3,0) Tick(0,0)"},
    {"EditPending+EditedInPlace", "Tick(0,0) CommandMeetsFault(7,1) Edit(1,1)"},
    {"EditPending+EditedMoved", "Tick(0,0) CommandMeetsFault(7,1) Move(1,0)"},
    {"EditPending+DeleteAsked", "Tick(0,0) CommandMeetsFault(7,1) DeleteFromVK(1,0)"},
    {"EditPending+TakeBackAsked", "Tick(0,0) CommandMeetsFault(7,1) OptionOff(0,1)"},
    {"TakingBack+NotMadeHere", "Tick(0,0) StuckThenHandEdited(2,0)"},
    {"Deleting+DeleteRefused", "Tick(0,0) CommandMeetsFault(21,4)"},
    {"Failed+PublishNow", "Advance(4,0) FaultNow(0,4) PublishNow(0,0) Tick(0,0)"},
    {"Unknown+PublishNow", "Tick(0,0) CommandMeetsFault(42,206) PublishNow(3,0)"},
    {"Pending+PhotosPermanent", "Add(2,12) FaultNow(5,4) Tick(0,0)"},
    {"Sending+PostTransient", "Advance(4,0) FaultNow(0,6)"},
    {"HandingOff+HandOffUnknown", "FaultNow(0,3)"},
    {"HandingOff+HandOffNotFound", "FaultNow(0,3) Advance(1,0) Tick(0,0)"},
    {"EditPending+EditRefused", "Tick(0,0) CommandMeetsFault(7,4) Tick(0,0)"},
    {"TakingBack+TakeBackAsked", "Tick(0,0) CommandMeetsFault(28,1) OptionOn(0,0) OptionOff(0,1)"},
    {"Published+PublishAgain", "Advance(4,0) Tick(0,0) PublishAgain(0,0)"},
    // A published post deleted from the wall too; a missed post the user keeps.
    {"Published+DeleteAsked", "Advance(4,0) Tick(0,0) DeleteFromWall(0,0) Tick(0,0)"},
    {"Pending+MissedLeft", "LeaveMissed(0,0) Tick(0,0) Advance(4,0) Tick(0,0)"},
    // A move in the calendar: one wall.edit with the new time, also when its answer is lost
    // and the program restarts; a move into the past changes nothing.
    {"Postponed+EditedInPlace", "Tick(0,0) Reschedule(0,3) Tick(0,0) Restart(0,0) Tick(0,0)"},
    {"EditPending+EditOk",
     "Tick(0,0) Fault(1,2) Reschedule(0,7) Tick(0,0) Restart(0,0) Advance(1,0) Tick(0,0) "
     "Reschedule(0,5) Tick(0,0)"},
    // VK's limit of posts a day stops the post; it goes the next day.
    {"Failed+MovedToTomorrow", "Advance(4,0) MoveToTomorrow(0,0) Tick(0,0) Advance(4,0) Tick(0,0)"},
    // The file edited by hand with the program closed, a change still to send.
    {"Deleting+NotMadeHere", "Tick(0,0) FileEditedByHand(1,4)"},
    {"Postponed+BadCommunity", "Tick(0,0) FileEditedByHand(1,5)"},
    {"Deleting+BadCommunity", "Tick(0,0) FileEditedByHand(1,1)"},
    {"EditPending+NotMadeHere", "Tick(0,0) StuckThenHandEdited(1,0)"},
    {"EditPending+BadCommunity", "Tick(0,0) StuckThenHandEdited(1,2)"},
    {"TakingBack+BadCommunity", "Tick(0,0) StuckThenHandEdited(2,2)"},
    {"HandingOff+BadCommunity", "Tick(0,0) StuckThenHandEdited(0,3)"},
    // The same post twice, the second one's answer lost, and someone else's look-alike with
    // another link on the wall: the look-up takes neither the first post nor the look-alike.
    {"Sending+LookupPermanent",
     "Add(0,0) Tick(0,0) Tick(0,0) Add(2,1) Add(4,4) OthersPost(2,0) Fault(0,3) Tick(0,0) "
     "Advance(1,0) Tick(0,0) Tick(0,0)"},
    // A hand-off whose answer was lost: VK has it among its postponed posts, or has published
    // it by the time of the look-up, or has nothing and the next mark does not reach the disk.
    {"HandingOff+HandOffFound", "Fault(0,2) Tick(0,0) Advance(2,0) Tick(0,0)"},
    {"HandingOff+HandOffFoundOnWall", "Fault(0,2) Tick(0,0) Advance(4,0) Tick(0,0)"},
    {"HandingOff+MarkNotSaved",
     "Fault(0,3) Tick(0,0) DiskFull(0,0) Advance(2,0) Tick(0,0) DiskFreed(0,0) Tick(0,0)"},
    // More postponed posts than a page lists, the changed one on the second page.
    {"Postponed+FoundChangedInVK",
     "Tick(0,0) ManyPostponed(0,0) VKEdits(0,1) Advance(2,0) Tick(0,0)"},
    // VK's clock five minutes behind the computer's, and a hand-off's answer lost.
    {"HandingOff+HandOffFound", "ClockOffset(0,301) Fault(0,2) Tick(0,0) Advance(2,0) Tick(0,0)"},
    // VK publishes the post, then answers error 10.
    {"Sending+PostUnknown", "Add(0,0) FaultAfterHandling(0,9) Advance(1,0) Tick(0,0)"},
    // Handing posts to VK switched off while a hand-off's answer is lost: the take-back waits
    // for the look, which finds VK never got it; the post stays local.
    {"HandingOff+TakeBackAsked", "FaultNow(0,3) OptionOff(0,1)"},
    {"HandingOff+HandOffWithdrawn", "FaultNow(0,3) OptionOff(0,1) Advance(1,0) Tick(0,0)"},
};
// Every stop starts from one post an hour ahead, with handing posts to VK on; most hand it
// off first.
const char* const kTourStart = "OptionOn(0,0) Add(0,12) ";

std::string CellName(lifecycle::TLife from, lifecycle::TLifeEvent event) {
    return lifecycle::NameOf(from).toStdString() + "+" + lifecycle::NameOf(event).toStdString();
}

int TimesReached(const std::string& cell) {
    for (int l = 0; l < lifecycle::kLifeCount; ++l) {
        for (int e = 0; e < lifecycle::kEventCount; ++e) {
            const auto from = lifecycle::TLife(l);
            const auto event = lifecycle::TLifeEvent(e);
            if (CellName(from, event) == cell) return lifecycle::TimesReached(from, event);
        }
    }
    return -1;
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
                unreached += " " + CellName(from, event);
            }
        }
    }
    std::cout << "Cells of the post's table reached: " << reached << " of " << cells << "\n";
    if (!unreached.empty()) std::cout << "Not reached:" << unreached << "\n";
    // How often each cell was reached, a state a line.
    for (int l = 0; l < lifecycle::kLifeCount; ++l) {
        const auto from = lifecycle::TLife(l);
        std::string line;
        for (int e = 0; e < lifecycle::kEventCount; ++e) {
            const auto event = lifecycle::TLifeEvent(e);
            if (!lifecycle::Transition(from, event)) continue;
            line += " " + lifecycle::NameOf(event).toStdString() + " " +
                    std::to_string(lifecycle::TimesReached(from, event));
        }
        if (!line.empty())
            std::cout << "  " << lifecycle::NameOf(from).toStdString() << ":" << line << "\n";
    }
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
        const std::vector<TModelStep> shortest =
            Shrink(folder, steps, outcome.failedAt, outcome.broken);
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
        EXPECT_LT(outcome.failedAt, 0)
            << "after step " << outcome.failedAt + 1 << ": " << outcome.broken.toStdString();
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
    if (!std::getenv("MODEL_SEED")) {
        int stopNumber = 0;
        for (const TTourStop& stop : kTour) {
            const int before = TimesReached(stop.cell);
            ASSERT_GE(before, 0) << stop.cell << " is not a cell of the table";
            const std::vector<TModelStep> steps = Parse(QString(kTourStart) + stop.steps);
            // A folder of its own: stops for one cell share nothing, not even the list of the
            // program's posts.
            const QString folder = home.Path() + QString("/tour/%1-").arg(++stopNumber) +
                                   QString(stop.cell).replace('+', '-');
            const TRunOutcome outcome = RunSteps(folder, steps);
            stepsRun_ += long(steps.size());
            EXPECT_LT(outcome.failedAt, 0) << stop.cell << ": after step " << outcome.failedAt + 1
                                           << ": " << outcome.broken.toStdString();
            EXPECT_GT(TimesReached(stop.cell), before)
                << stop.steps << " no longer reach " << stop.cell;
        }
    }
    const double seconds = double(timer.elapsed()) / 1000.0;
    std::cout << "Model test: " << stepsRun_ << " steps in " << seconds << " s ("
              << (seconds > 0 ? double(stepsRun_) / seconds : 0.0) << " steps/s), "
              << CommandsWhileBusy() << " commands while a job ran\n";
    // The seeds' ticks give commands while a job runs (a Tick's spare bits): they must.
    if (!std::getenv("MODEL_SEED") && !std::getenv("MODEL_REPLAY")) {
        EXPECT_GT(CommandsWhileBusy(), 0);
    }
    ReportCells();
}

}  // namespace
