#include "publish/scheduler.h"
#include "common/clock.h"
#include "support/temp_home.h"

namespace {

QDateTime At(int day, int h, int m, int s = 0) {
    return QDateTime(QDate(2026, 5, day), QTime(h, m, s));
}

class ProposalTest : public TempHomeTest {
protected:
    void SetUp() override {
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
    options.OPT_UseDays = false;
    EXPECT_EQ(ProposeDTForSend(options, At(5, 10, 15, 30)), At(5, 11, 15, 30));
    EXPECT_EQ(ProposeDTForSend(options, At(5, 23, 30)), At(6, 0, 30));
    options.OPT_AddOneHour = false;
    EXPECT_EQ(ProposeDTForSend(options, At(5, 10, 15)), skedlo::Now());
}

TEST_F(ProposalTest, DateAndTimeAreJoinedOrNowWhenImpossible) {
    EXPECT_EQ(GetDateTime_fromDateAndTime(QDate(2026, 5, 5), QTime(9, 5, 7, 999)), At(5, 9, 5, 7));
    EXPECT_EQ(GetDateTime_fromDateAndTime(QDate(), QTime(9, 0)), skedlo::Now());
    EXPECT_TRUE(IsLaterTimeOfDay(QTime(9, 1), QTime(9, 0, 59)));
    EXPECT_FALSE(IsLaterTimeOfDay(QTime(9, 0, 59), QTime(9, 0)));
    EXPECT_FALSE(IsLaterTimeOfDay(QTime(8, 59), QTime(9, 0)));
}

TEST(EditorStartTimeTest, WholeMinutesAndNeverWithinTenMinutes) {
    const QDate day(2026, 12, 14);
    struct Case {
        QTime proposed, now, start;
    };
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
    int expected[] = {5, 10, 20, 40, 80, 160, 300, 300};
    QDateTime now = t0;
    for (int pause : expected) {
        backoff.Failed("a", now);
        EXPECT_EQ(backoff.PauseSeconds("a"), pause);
        EXPECT_FALSE(backoff.MayTry("a", now.addSecs(pause - 1)));
        EXPECT_TRUE(backoff.MayTry("a", now.addSecs(pause)));
        EXPECT_TRUE(backoff.MayTry("b", now));
        now = now.addSecs(pause);
    }
    backoff.Reset("a");
    EXPECT_TRUE(backoff.MayTry("a", now));
    EXPECT_EQ(backoff.PauseSeconds("a"), 0);
}

}  // namespace
