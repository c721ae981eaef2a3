#include "plan/calendar_layout.h"

#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plan;

namespace {

TPlanPost Post(const char* key, QDate day, QTime time) {
    return {QString::fromLatin1(key), day, time};
}

const QDate kMonday(2026, 12, 14);

const TWeekCard* CardOf(const std::vector<TWeekCard>& cards, int post) {
    for (const TWeekCard& card : cards)
        if (card.post == post) return &card;
    return nullptr;
}

}  // namespace

TEST(CalendarLayoutTest, WeeksStartOnMondayAndMonthGridsCoverSixWeeks) {
    struct Case {
        QDate day;
        QDate weekStart;
        QDate gridStart;
    };
    const Case cases[] = {
        {QDate(2026, 12, 14), QDate(2026, 12, 14), QDate(2026, 11, 30)},  // a Monday
        {QDate(2026, 12, 20), QDate(2026, 12, 14), QDate(2026, 11, 30)},  // a Sunday
        // February 2026 starts on a Sunday: its grid begins six days before.
        {QDate(2026, 2, 1), QDate(2026, 1, 26), QDate(2026, 1, 26)},
        // A week that spans two years.
        {QDate(2027, 1, 2), QDate(2026, 12, 28), QDate(2026, 12, 28)},
        {QDate(2026, 12, 31), QDate(2026, 12, 28), QDate(2026, 11, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(WeekStart(c.day), c.weekStart);
        EXPECT_EQ(MonthGridStart(c.day), c.gridStart);
    }
}

TEST(CalendarLayoutTest, CardsThatOverlapStandSideBySideOthersTakeTheWholeDay) {
    const std::vector<TPlanPost> posts = {
        Post("a", kMonday, QTime(9, 0)),
        Post("b", kMonday, QTime(9, 0)),
        Post("c", kMonday, QTime(9, 20)),
        Post("d", kMonday, QTime(12, 0)),
        Post("e", kMonday.addDays(1), QTime(9, 0)),
        Post("old", kMonday.addDays(-1), QTime(9, 0)),  // the week before
        Post("next", kMonday.addDays(7), QTime(9, 0)),  // the week after
        Post("undated", QDate(), QTime(9, 0)),          // a date that could not be read
    };
    const std::vector<TWeekCard> cards = LayoutWeek(posts, kMonday, 30);
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(CardOf(cards, 5), nullptr);
    EXPECT_EQ(CardOf(cards, 6), nullptr);
    EXPECT_EQ(CardOf(cards, 7), nullptr);
    for (const TMonthCell& cell : LayoutMonth(posts, kMonday, 10))
        EXPECT_EQ(std::count(cell.shown.begin(), cell.shown.end(), 7), 0);
    // a and b at 9:00 and c at 9:20 overlap (cards are 30 minutes): three columns.
    EXPECT_EQ(CardOf(cards, 0)->columns, 3);
    EXPECT_EQ(CardOf(cards, 1)->columns, 3);
    EXPECT_EQ(CardOf(cards, 2)->columns, 3);
    EXPECT_NE(CardOf(cards, 0)->column, CardOf(cards, 1)->column);
    EXPECT_EQ(CardOf(cards, 2)->column, 2);
    EXPECT_EQ(CardOf(cards, 3)->columns, 1);
    EXPECT_EQ(CardOf(cards, 4)->columns, 1);
    EXPECT_EQ(CardOf(cards, 4)->day, 1);
    EXPECT_EQ(CardOf(cards, 3)->top, 12 * 60);
}

TEST(CalendarLayoutTest, AColumnFreedEarlierIsTakenAgainWithinTheGroup) {
    // a 9:00-9:30, b 9:10-9:40, c 9:30-10:00: c fits under a, so two columns are enough.
    const std::vector<TPlanPost> posts = {Post("a", kMonday, QTime(9, 0)),
                                          Post("b", kMonday, QTime(9, 10)),
                                          Post("c", kMonday, QTime(9, 30))};
    const std::vector<TWeekCard> cards = LayoutWeek(posts, kMonday, 30);
    EXPECT_EQ(CardOf(cards, 2)->column, 0);
    for (const TWeekCard& card : cards) EXPECT_EQ(card.columns, 2);
}

TEST(CalendarLayoutTest, ACardLateInTheEveningEndsByMidnightAndKeepsItsTime) {
    const std::vector<TPlanPost> posts = {Post("late", kMonday, QTime(23, 30)),
                                          Post("last", kMonday, QTime(23, 59))};
    const std::vector<TWeekCard> cards = LayoutWeek(posts, kMonday, 45);
    for (const TWeekCard& card : cards) {
        EXPECT_EQ(card.bottom, kMinutesPerDay);
        EXPECT_EQ(card.top, kMinutesPerDay - 45);
        EXPECT_EQ(card.day, 0);
    }
    EXPECT_EQ(CardOf(cards, 0)->minute, 23 * 60 + 30);
    EXPECT_EQ(CardOf(cards, 1)->minute, 23 * 60 + 59);
}

TEST(CalendarLayoutTest, FortyPostsAtOneTimeEachGetAColumnOfTheirOwn) {
    std::vector<TPlanPost> posts;
    for (int i = 0; i < 40; ++i) posts.push_back(Post("p", kMonday.addDays(3), QTime(10, 0)));
    const std::vector<TWeekCard> cards = LayoutWeek(posts, kMonday, 30);
    ASSERT_EQ(cards.size(), 40u);
    std::vector<bool> taken(40, false);
    for (const TWeekCard& card : cards) {
        EXPECT_EQ(card.columns, 40);
        ASSERT_GE(card.column, 0);
        ASSERT_LT(card.column, 40);
        EXPECT_FALSE(taken[card.column]);
        taken[card.column] = true;
    }
}

// Wall-clock placement: a day when the clocks change still has its 24 hour lines, and posts
// planned in the repeated hour stand side by side.
TEST(CalendarLayoutTest, DaysOfTwentyThreeAndTwentyFiveHoursPlacePostsByTheClock) {
    ScopedTimeZone berlin("Europe/Berlin");
    const QDate spring(2026, 3, 29);   // 02:00-02:59 never shows
    const QDate autumn(2026, 10, 25);  // 02:00-02:59 shows twice
    const std::vector<TPlanPost> posts = {
        Post("before", spring, QTime(1, 30)), Post("after", spring, QTime(3, 30)),
        Post("first", autumn, QTime(2, 30)), Post("second", autumn, QTime(2, 30)),
        Post("evening", autumn, QTime(23, 0))};
    const std::vector<TWeekCard> springWeek = LayoutWeek(posts, WeekStart(spring), 30);
    ASSERT_EQ(springWeek.size(), 2u);
    EXPECT_EQ(CardOf(springWeek, 0)->top, 90);
    EXPECT_EQ(CardOf(springWeek, 1)->top, 210);
    EXPECT_EQ(CardOf(springWeek, 1)->day, 6);
    const std::vector<TWeekCard> autumnWeek = LayoutWeek(posts, WeekStart(autumn), 30);
    ASSERT_EQ(autumnWeek.size(), 3u);
    EXPECT_EQ(CardOf(autumnWeek, 2)->top, 150);
    EXPECT_EQ(CardOf(autumnWeek, 2)->columns, 2);
    EXPECT_EQ(CardOf(autumnWeek, 4)->top, 23 * 60);

    // A move into the skipped hour is refused; the repeated hour is an ordinary time.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
    EXPECT_NE(MoveRefusal(spring, QTime(2, 30), now), QString());
    EXPECT_EQ(MoveRefusal(spring, QTime(3, 0), now), QString());
    EXPECT_EQ(MoveRefusal(autumn, QTime(2, 30), now), QString());
}

TEST(CalendarLayoutTest, AMoveGoesOnlyTenMinutesAheadOrLater) {
    const QDateTime now(kMonday, QTime(12, 0, 30));
    struct Case {
        QDate day;
        QTime time;
        bool refused;
    };
    const Case cases[] = {
        {kMonday.addDays(-1), QTime(12, 0), true},  // yesterday
        {kMonday, QTime(11, 59), true},             // a minute ago
        {kMonday, QTime(12, 5), true},              // within ten minutes
        {kMonday, QTime(12, 10), true},             // 9 minutes 30 seconds ahead
        {kMonday, QTime(12, 15), false},
        {kMonday.addDays(1), QTime(0, 0), false},
        {kMonday, QTime(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        EXPECT_EQ(!MoveRefusal(c.day, c.time, now).isEmpty(), c.refused);
    }
}

TEST(CalendarLayoutTest, DropsSnapToFiveMinutesWithinTheDay) {
    const std::pair<int, int> cases[] = {{0, 0},     {2, 0},       {3, 5},       {612, 610},
                                         {613, 615}, {1437, 1435}, {1439, 1435}, {-20, 0}};
    for (const auto& [minute, snapped] : cases) EXPECT_EQ(SnapMinute(minute), snapped) << minute;
    EXPECT_EQ(TimeOfMinute(615), QTime(10, 15));
}

TEST(CalendarLayoutTest, AMonthShowsWhatFitsAndCountsTheRest) {
    // December 2026 starts on a Tuesday: the grid starts on 30 November.
    std::vector<TPlanPost> posts;
    for (int i = 0; i < 5; ++i) posts.push_back(Post("busy", QDate(2026, 12, 15), QTime(8 + i, 0)));
    posts.push_back(Post("prev", QDate(2026, 11, 30), QTime(9, 0)));
    posts.push_back(Post("next", QDate(2027, 1, 10), QTime(9, 0)));  // last cell
    posts.push_back(Post("far", QDate(2027, 1, 11), QTime(9, 0)));   // beyond the grid
    const std::vector<TMonthCell> cells = LayoutMonth(posts, QDate(2026, 12, 1), 3);
    ASSERT_EQ(cells.size(), size_t(kMonthGridDays));
    EXPECT_EQ(cells.front().day, QDate(2026, 11, 30));
    EXPECT_FALSE(cells.front().inMonth);
    EXPECT_EQ(cells.front().shown, std::vector<int>{5});
    EXPECT_EQ(cells.back().day, QDate(2027, 1, 10));
    EXPECT_EQ(cells.back().shown, std::vector<int>{6});
    const TMonthCell& busy = cells[15];
    EXPECT_EQ(busy.day, QDate(2026, 12, 15));
    EXPECT_TRUE(busy.inMonth);
    EXPECT_EQ(busy.shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(busy.more, 3);
    // The selected post is never hidden behind "ещё N".
    const std::vector<TMonthCell> kept = LayoutMonth(posts, QDate(2026, 12, 1), 3, 4);
    EXPECT_EQ(kept[15].shown, (std::vector<int>{0, 4}));
    EXPECT_EQ(kept[15].more, 3);
    // A month that starts on a Sunday: the first in the seventh cell.
    const std::vector<TMonthCell> february = LayoutMonth({}, QDate(2026, 2, 10), 3);
    EXPECT_EQ(february[6].day, QDate(2026, 2, 1));
    EXPECT_TRUE(february[6].inMonth);
    EXPECT_FALSE(february[5].inMonth);
}

TEST(CalendarLayoutTest, KeyboardStepsReachEveryPostAndStopAtTheEnds) {
    std::vector<TPlanPost> posts = {
        Post("mon9", kMonday, QTime(9, 0)),
        Post("mon18", kMonday, QTime(18, 0)),
        Post("wed10", kMonday.addDays(2), QTime(10, 0)),
        Post("wed17", kMonday.addDays(2), QTime(17, 0)),
        Post("nextmon", kMonday.addDays(7), QTime(17, 30)),
        Post("nexttue", kMonday.addDays(8), QTime(9, 0)),
    };
    SortChronologically(posts);
    // Later walks every post from the first to the last, then stays.
    int at = NeighbourPost(posts, -1, TPlanStep::Later);
    EXPECT_EQ(at, 0);
    for (int i = 1; i < int(posts.size()); ++i) {
        at = NeighbourPost(posts, at, TPlanStep::Later);
        EXPECT_EQ(at, i);
    }
    EXPECT_EQ(NeighbourPost(posts, at, TPlanStep::Later), at);
    EXPECT_EQ(NeighbourPost(posts, 0, TPlanStep::Earlier), 0);
    // By day: the nearest day with posts, the closest time of day.
    EXPECT_EQ(NeighbourPost(posts, 1, TPlanStep::DayAfter), 3);   // mon18 -> wed17
    EXPECT_EQ(NeighbourPost(posts, 2, TPlanStep::DayBefore), 0);  // wed10 -> mon9
    EXPECT_EQ(NeighbourPost(posts, 0, TPlanStep::DayBefore), 0);
    // By week: the same weekday, or the day nearest to it.
    EXPECT_EQ(NeighbourPost(posts, 1, TPlanStep::WeekAfter), 4);   // mon18 -> nextmon
    EXPECT_EQ(NeighbourPost(posts, 5, TPlanStep::WeekBefore), 0);  // tue9 -> mon9
    EXPECT_EQ(NeighbourPost({}, -1, TPlanStep::Later), -1);
}
