/*
 * Pins down the time rules of publishing with fixed instants, so nothing here depends on the
 * machine's clock. The cases follow a post's time from the proposal for a new one, through the
 * start time offered in the editor and the growing pause after failures, to the decision that a
 * post was missed. Most checks are tables whose rows sit on either side of a limit, so a change
 * from "later than" to "not earlier than" fails a row. The missed-post tests fill a real queue and
 * compare keys in order, not just their number.
 */
#include "publish/scheduler.h"

#include "common/clock.h"
#include "publish/missed_posts.h"
#include "support/scoped_time_zone.h"
#include "support/temp_home.h"

#include <algorithm>

namespace {

// These times lie in May while the fixture's clock stands in December, so a result that fell back
// to the current time cannot pass for a computed one.
QDateTime At(int day, int h, int m, int s = 0) {
    return QDateTime(QDate(2026, 5, day), QTime(h, m, s));
}

class ProposalTest : public TempHomeTest {
protected:
    void SetUp() override {
        // Two tests expect exactly the current time, which can only be compared when the clock
        // stands still.
        skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(15, 0, 0)); });
        options.OPT_AddOneHour = true;
        options.OPT_UseDays = true;
        options.OPT_DayStart = QTime(9, 0, 0);
        options.OPT_DayEnd = QTime(21, 0, 0);
    }
    TOptions options;
};

TEST_F(ProposalTest, ProposesAnHourLaterWithinThePublishingDay) {
    struct Case {
        QDateTime last;
        QDateTime expected;
    };
    // An hour is added first and the day's limits are applied to the sum: 20:30 gives 21:30, past
    // 21:00, so 9:00 on the 6th. The limits are compared by hour and minute, which is why 20:00:59
    // may become 21:00:59 and still count as within the day.
    const Case cases[] = {
        {At(5, 20, 0), At(5, 21, 0)},        // 21:00 is not later than the day end
        {At(5, 20, 30), At(6, 9, 0)},        // 21:30 is: the next day's start
        {At(5, 7, 0), At(5, 9, 0)},          // 08:00 is before the start
        {At(5, 8, 0), At(5, 9, 0)},          // 09:00 equals the start by hour and minute
        {At(5, 8, 5, 59), At(5, 9, 5, 59)},  // seconds kept
        {At(5, 20, 0, 59), At(5, 21, 0, 59)},
        {At(5, 23, 30), At(6, 9, 0)},  // 00:30 of the next day: that day's start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProposeDTForSend(options, c.last), c.expected) << c.last.toString().toStdString();
    }
}

TEST_F(ProposalTest, WithoutTheOptionsTheProposalIsNowOrAnHourLater) {
    // With the day's limits off, 23:30 plus an hour stays at 00:30 of the next day instead of
    // moving to 9:00.
    options.OPT_UseDays = false;
    EXPECT_EQ(ProposeDTForSend(options, At(5, 10, 15, 30)), At(5, 11, 15, 30));
    EXPECT_EQ(ProposeDTForSend(options, At(5, 23, 30)), At(6, 0, 30));
    // With both options off the last post's time plays no part.
    options.OPT_AddOneHour = false;
    EXPECT_EQ(ProposeDTForSend(options, At(5, 10, 15)), skedlo::Now());
}

TEST_F(ProposalTest, DateAndTimeAreJoinedOrNowWhenImpossible) {
    // The 999 milliseconds are dropped, not rounded up to the next second.
    EXPECT_EQ(GetDateTime_fromDateAndTime(QDate(2026, 5, 5), QTime(9, 5, 7, 999)), At(5, 9, 5, 7));
    EXPECT_EQ(GetDateTime_fromDateAndTime(QDate(), QTime(9, 0)), skedlo::Now());
    // Seconds are ignored on both sides: 9:00:59 is not later than 9:00, yet 9:01 is later than
    // 9:00:59.
    EXPECT_TRUE(IsLaterTimeOfDay(QTime(9, 1), QTime(9, 0, 59)));
    EXPECT_FALSE(IsLaterTimeOfDay(QTime(9, 0, 59), QTime(9, 0)));
    EXPECT_FALSE(IsLaterTimeOfDay(QTime(8, 59), QTime(9, 0)));
}

TEST(EditorStartTimeTest, WholeMinutesAndNeverWithinTenMinutes) {
    const QDate day(2026, 12, 14);
    struct Case {
        QTime proposed, now, start;
    };
    // A proposal at least ten minutes ahead is kept, rounded up to a whole minute. A nearer one
    // gives way to now plus ten minutes, rounded up to a multiple of five: at 12:03:20 the limit
    // is 12:13:20, so 12:07 becomes 12:15 while 12:14 stays.
    const Case cases[] = {
        {QTime(15, 0, 0), QTime(12, 0, 0), QTime(15, 0, 0)},
        {QTime(15, 0, 1), QTime(12, 0, 0), QTime(15, 1, 0)},
        {QTime(11, 15, 30), QTime(12, 0, 0), QTime(12, 10, 0)},  // past
        {QTime(12, 0, 0), QTime(12, 0, 0), QTime(12, 10, 0)},    // now
        {QTime(12, 0, 40), QTime(12, 0, 20), QTime(12, 15, 0)},  // 12:10:20 up to five
        {QTime(12, 7, 0), QTime(12, 3, 20), QTime(12, 15, 0)},   // within ten minutes
        {QTime(12, 14, 0), QTime(12, 3, 20), QTime(12, 14, 0)},  // ten minutes ahead
        {QTime(12, 16, 0), QTime(12, 3, 20), QTime(12, 16, 0)},  // far enough: as proposed
        {QTime(12, 13, 0), QTime(12, 3, 0), QTime(12, 13, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorStartTime(QDateTime(day, c.proposed), QDateTime(day, c.now)),
                  QDateTime(day, c.start))
            << c.proposed.toString().toStdString() << " at " << c.now.toString().toStdString();
    }
    // Near midnight the proposal moves to the next day.
    EXPECT_EQ(EditorStartTime(QDateTime(day, QTime(23, 50)), QDateTime(day, QTime(23, 55, 10))),
              QDateTime(day.addDays(1), QTime(0, 10)));
}

TEST(PublishBackoffTest, PauseGrowsFromFiveSecondsToFiveMinutes) {
    TPublishBackoff backoff;
    const QDateTime t0(QDate(2026, 12, 14), QTime(12, 0));
    EXPECT_TRUE(backoff.MayTry("a", t0));
    // The pause doubles with each failure in a row; after 160 it would be 320 and is held at 300.
    int expected[] = {5, 10, 20, 40, 80, 160, 300, 300};
    QDateTime now = t0;
    for (int pause : expected) {
        backoff.Failed("a", now);
        EXPECT_EQ(backoff.PauseSeconds("a"), pause);
        EXPECT_FALSE(backoff.MayTry("a", now.addSecs(pause - 1)));
        // The end of the pause is inclusive: a try is allowed at exactly that second, and refused
        // one second before.
        EXPECT_TRUE(backoff.MayTry("a", now.addSecs(pause)));
        // Pauses are kept per key, so the failures of one post do not delay another.
        EXPECT_TRUE(backoff.MayTry("b", now));
        now = now.addSecs(pause);
    }
    backoff.Reset("a");
    EXPECT_TRUE(backoff.MayTry("a", now));
    EXPECT_EQ(backoff.PauseSeconds("a"), 0);
}

TEST(MissedPostsTest, OnlyLocalPostsLateBeyondTheToleranceAreMissed) {
    TOptions options;
    TMyPostHistory queue(options);
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    struct Case {
        const char* text;
        qint64 secondsBefore;
        TPostState state;
        bool missed;
    };
    const Case cases[] = {
        {"a night ago", 12 * 3600, TPostState::Pending, true},
        {"61 minutes ago", 61 * 60, TPostState::Pending, true},
        {"exactly the tolerance", 60 * 60, TPostState::Pending, false},
        {"ten minutes late", 10 * 60, TPostState::Pending, false},
        {"still ahead", -3600, TPostState::Pending, false},
        {"VK holds it", 5 * 3600, TPostState::Postponed, false},
        {"published", 5 * 3600, TPostState::Published, false},
        {"may be on the wall", 5 * 3600, TPostState::Publishing, false},
        {"stopped already", 5 * 3600, TPostState::Failed, false},
        {"two days ago", 48 * 3600, TPostState::Pending, true},
    };
    QStringList expected;
    for (const Case& c : cases) {
        TMyVKItems item;
        item.ClubID = "1";
        item.UserMSG = c.text;
        // A negative value puts the post ahead of now: -3600 gives 13:00.
        const QDateTime when = now.addSecs(-c.secondsBefore);
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.State = c.state;
        // The sent flag is derived from the state so that the two never disagree in a row.
        item.Send = IsSentState(c.state);
        const QString key = queue.AddHistoryItem(item);
        if (c.missed) expected << key;
    }
    // Earliest planned first.
    std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
        // The result is compared as an ordered list: 48 hours, 12 hours, then 61 minutes ago,
        // though the rows were added in another order.
        return PlannedTime(queue.Item(queue.GetID(a))) < PlannedTime(queue.Item(queue.GetID(b)));
    });
    EXPECT_EQ(FindMissedPosts(queue, now, 60), expected);
    // The tolerance is in minutes; three days exceed the oldest row's 48 hours, so nothing is
    // missed.
    EXPECT_EQ(FindMissedPosts(queue, now, 60 * 24 * 3).size(), 0);
}

// Posts days ahead are passed over without their local time; the day that decides is the
// local one, also when the time of day comes from another zone and local midnight lies
// between the limit and now.
TEST(MissedPostsTest, ThePostsJustPastLocalMidnightAreMissedToo) {
    // Set before any local date is turned into an instant, since the planned times below are read
    // in this zone.
    const ScopedTimeZone zone("Europe/Moscow");  // UTC+3
    TOptions options;
    TMyPostHistory queue(options);
    // 01:00 on the 15th in Moscow, still the 14th in UTC.
    const QDateTime now(QDate(2026, 12, 14), QTime(22, 0), Qt::UTC);
    // The state is left at its default, which has to be one that can be missed.
    auto add = [&queue](QDate day, QTime time) {
        TMyVKItems item;
        item.ClubID = "1";
        item.UserDate = day;
        item.UserTime = time;
        return queue.AddHistoryItem(item);
    };
    // Fifty minutes late at 01:00 local time, past the 30 allowed.
    const QString justPastMidnight = add(QDate(2026, 12, 15), QTime(0, 10));
    add(QDate(2026, 12, 15), QTime(0, 50));  // 10 minutes late: within the tolerance
    add(QDate(2031, 6, 1), QTime(9, 0));
    const QString lastEvening = add(QDate(2026, 12, 14), QTime(23, 0));
    // The evening post was added last but comes first: the order is by planned time.
    EXPECT_EQ(FindMissedPosts(queue, now, 30), (QStringList{lastEvening, justPastMidnight}));
}

TEST(MissedPostsTest, ClockJumpsSpacingAndLateness) {
    const QDateTime t(QDate(2026, 12, 14), QTime(12, 0));
    EXPECT_FALSE(ClockJumpedForward(t, t.addSecs(5), 60));
    EXPECT_FALSE(ClockJumpedForward(t, t.addSecs(3600), 60));
    EXPECT_TRUE(ClockJumpedForward(t, t.addSecs(3601), 60));    // a sleep of an hour and more
    EXPECT_FALSE(ClockJumpedForward(t, t.addSecs(-7200), 60));  // set back: nothing missed
    // Without an earlier reading there is nothing to measure a jump from.
    EXPECT_FALSE(ClockJumpedForward(QDateTime(), t, 60));

    // The first time is the start itself, and the step is in minutes.
    EXPECT_EQ(SpreadTimes(t, 30, 3), (QList<QDateTime>{t, t.addSecs(1800), t.addSecs(3600)}));
    EXPECT_TRUE(SpreadTimes(t, 30, 0).isEmpty());

    // Lateness is cut down to whole minutes, so 270 seconds read as 4 minutes. Less than a minute
    // late, or early, gives an empty text, and a zero minutes part is left out after the hours.
    const struct {
        qint64 seconds;
        const char* text;
    } late[] = {{0, ""},
                {59, ""},
                {-300, ""},
                {60, "позже на 1 мин"},
                {4 * 60 + 30, "позже на 4 мин"},
                {3600, "позже на 1 ч"},
                {2 * 3600 + 5 * 60, "позже на 2 ч 5 мин"},
                {3 * 86400, "позже на 3 дн"}};
    for (const auto& c : late)
        EXPECT_EQ(LatenessText(t, t.addSecs(c.seconds)), QString::fromUtf8(c.text)) << c.seconds;
}

}  // namespace
