// Why posts wait for the running program: what the exit question counts, post by post.

#include "publish/local_waiting.h"

#include <gtest/gtest.h>

namespace {

// Checks the count of waiting posts one post at a time against a single fixed moment, so the real
// clock plays no part. Each case builds a post at a chosen distance from that moment and names the
// one counter it should raise, or none. The loop then compares the total and the six listed
// counters.
const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));

// Date and time are stored apart and the zone of `when` is dropped; kNow and the times derived
// from it are all local.
TMyVKItems PostAt(const QDateTime& when, TPostState state, THandOff handOff = THandOff::None) {
    TMyVKItems item;
    item.ClubID = "123";
    item.UserDate = when.date();
    item.UserTime = when.time();
    item.State = state;
    item.HandOff = handOff;
    return item;
}

TEST(LocalWaitingTest, EachPostCountsForOneReason) {
    struct Case {
        const char* name;
        TMyVKItems post;
        int TLocalWaiting::*reason;  // nullptr: not a post only the program publishes
    };
    // The edges matter most: 120 s ahead still allows a hand-off, 119 s is too close, and 0 s is
    // already overdue.
    const Case cases[] = {
        {"far ahead", PostAt(kNow.addSecs(3600), TPostState::Pending),
         &TLocalWaiting::handOffPossible},
        {"just at the lead", PostAt(kNow.addSecs(120), TPostState::Pending),
         &TLocalWaiting::handOffPossible},
        {"within the lead", PostAt(kNow.addSecs(119), TPostState::Pending),
         &TLocalWaiting::tooClose},
        {"due this second", PostAt(kNow, TPostState::Pending), &TLocalWaiting::overdue},
        {"missed long ago", PostAt(kNow.addDays(-1), TPostState::Pending), &TLocalWaiting::overdue},
        {"refused by VK", PostAt(kNow.addSecs(3600), TPostState::Pending, THandOff::Refused),
         &TLocalWaiting::refused},
        {"being published", PostAt(kNow, TPostState::Publishing), &TLocalWaiting::underWay},
        {"being handed over", PostAt(kNow.addSecs(3600), TPostState::Publishing, THandOff::Sent),
         &TLocalWaiting::handingOver},
        {"held by VK", PostAt(kNow.addSecs(3600), TPostState::Postponed), nullptr},
        {"published", PostAt(kNow.addSecs(-60), TPostState::Published), nullptr},
        {"failed", PostAt(kNow.addSecs(3600), TPostState::Failed), nullptr},
    };
    for (const Case& c : cases) {
        const TLocalWaiting w = CountLocalWaiting({c.post}, kNow.toSecsSinceEpoch());
        EXPECT_EQ(w.total, c.reason == nullptr ? 0 : 1) << c.name;
        // Going through the other counters too catches a post counted under a second reason, which
        // a total of 1 would not show. With nullptr no counter matches, so each must be 0.
        for (int TLocalWaiting::*reason :
             {&TLocalWaiting::handOffPossible, &TLocalWaiting::refused, &TLocalWaiting::tooClose,
              &TLocalWaiting::overdue, &TLocalWaiting::underWay, &TLocalWaiting::handingOver})
            EXPECT_EQ(w.*reason, reason == c.reason ? 1 : 0) << c.name;
    }
}

}  // namespace
