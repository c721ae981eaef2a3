#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <vector>

// Where the week and month views put each post, and where a move takes it. Everything here is
// wall-clock time (the day and time the user planned), so a day of 23 or 25 hours still has
// its 24 hour lines, and posts in the repeated hour of autumn stand side by side.
namespace plan {

// One post as the calendar places it.
struct TPlanPost {
    QString key;
    QDate day;
    QTime time;
};

inline constexpr int kMinutesPerDay = 24 * 60;
inline constexpr int kDaysPerWeek = 7;
inline constexpr int kMonthGridDays = 6 * kDaysPerWeek;
// A post may be moved to a time at least this far ahead.
inline constexpr int kMoveLeadMinutes = 10;
// Drops and keyboard moves in the week land on these steps.
inline constexpr int kSnapMinutes = 5;

// Whether `a` is planned for an earlier minute than `b`.
bool ComesBefore(const TPlanPost& a, const TPlanPost& b);
// Posts ordered by day and time; posts at the same minute keep the order given.
void SortChronologically(std::vector<TPlanPost>& posts);

// The Monday of the week that holds `day`.
QDate WeekStart(QDate day);
// The Monday on or before the first of `day`'s month: the first of the month view's six weeks.
QDate MonthGridStart(QDate day);

// A post's card in the week view.
struct TWeekCard {
    int post = -1;    // index in the posts given
    int day = 0;      // 0 is Monday
    int minute = 0;   // the post's time, minutes after midnight
    int top = 0;      // where the card starts: its time, or earlier so it ends by midnight
    int bottom = 0;   // where it ends, never past midnight
    int column = 0;   // cards that overlap stand side by side...
    int columns = 1;  // ...in as many columns as their group needs
};

// Cards for the posts of the week starting `weekStart`, each `cardMinutes` tall, in day and
// time order. Posts outside the week get none.
std::vector<TWeekCard> LayoutWeek(const std::vector<TPlanPost>& posts, QDate weekStart,
                                  int cardMinutes);

// A day of the month view: the posts it shows and how many more it holds ("ещё N").
struct TMonthCell {
    QDate day;
    bool inMonth = false;
    std::vector<int> shown;  // indexes in the posts given, in time order
    int more = 0;
};

// The 42 days of the month view of `day`'s month. A day shows at most `fits` lines: when its
// posts need more, the last line says how many more there are. The post `keep` (an index, or
// -1), when it is on a day, is among those shown, so the selection is always visible.
std::vector<TMonthCell> LayoutMonth(const std::vector<TPlanPost>& posts, QDate day, int fits,
                                    int keep = -1);

// Keyboard steps between posts.
enum class TPlanStep {
    Earlier,    // the post before in time
    Later,      // the post after in time
    DayBefore,  // the nearest earlier day with posts, the post closest in time of day
    DayAfter,
    WeekBefore,  // the day a week earlier (or the nearest to it), the post closest in time
    WeekAfter,
};

// The post a step from `current` reaches in chronologically sorted `posts`; `current` when
// there is none that way, the first post when `current` is -1.
int NeighbourPost(const std::vector<TPlanPost>& posts, int current, TPlanStep step);

// A minute of the day rounded to the nearest five-minute step, kept within the day.
int SnapMinute(int minute);
// The time of day `minute` minutes after midnight.
QTime TimeOfMinute(int minute);
// Why a post cannot be moved to this day and time: the clocks skip it, or it is in the past
// or within ten minutes of `now`. Empty when it can.
QString MoveRefusal(QDate day, QTime time, const QDateTime& now);

// The hue (0-359) of a community's cards: the same for a community in every run and view.
int CommunityHue(const QString& clubId);

}  // namespace plan
