#include "plan/calendar_layout.h"

#include "common/local_time.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace plan {

namespace {

int MinuteOf(QTime time) {
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

// Within one day's cards (in time order): overlapping cards share a group, and each takes the
// first column free at its top.
void PlaceSideBySide(std::vector<TWeekCard>& cards, size_t first, size_t last) {
    size_t group = first;
    int groupBottom = -1;
    std::vector<int> columnBottoms;
    auto closeGroup = [&](size_t end) {
        const int columns = std::max<int>(1, int(columnBottoms.size()));
        for (size_t i = group; i < end; ++i) cards[i].columns = columns;
        columnBottoms.clear();
    };
    for (size_t i = first; i < last; ++i) {
        TWeekCard& card = cards[i];
        if (card.top >= groupBottom) {
            closeGroup(i);
            group = i;
        }
        size_t column = 0;
        while (column < columnBottoms.size() && columnBottoms[column] > card.top) ++column;
        if (column == columnBottoms.size()) columnBottoms.push_back(0);
        columnBottoms[column] = card.bottom;
        card.column = int(column);
        groupBottom = std::max(groupBottom, card.bottom);
    }
    closeGroup(last);
}

}  // namespace

bool ComesBefore(const TPlanPost& a, const TPlanPost& b) {
    if (a.day != b.day) return a.day < b.day;
    return MinuteOf(a.time) < MinuteOf(b.time);
}

void SortChronologically(std::vector<TPlanPost>& posts) {
    std::stable_sort(posts.begin(), posts.end(), ComesBefore);
}

QDate WeekStart(QDate day) {
    return day.addDays(1 - day.dayOfWeek());
}

QDate MonthGridStart(QDate day) {
    return WeekStart(QDate(day.year(), day.month(), 1));
}

std::vector<TWeekCard> LayoutWeek(const std::vector<TPlanPost>& posts, QDate weekStart,
                                  int cardMinutes) {
    cardMinutes = std::clamp(cardMinutes, 1, kMinutesPerDay);
    std::vector<TWeekCard> cards;
    for (int i = 0; i < int(posts.size()); ++i) {
        if (!posts[i].day.isValid()) continue;  // a post without a date has no place
        const qint64 day = weekStart.daysTo(posts[i].day);
        if (day < 0 || day >= kDaysPerWeek) continue;
        TWeekCard card;
        card.post = i;
        card.day = int(day);
        card.minute = MinuteOf(posts[i].time);
        // A card late in the evening moves up so it still ends by midnight.
        card.top = std::min(card.minute, kMinutesPerDay - cardMinutes);
        card.bottom = card.top + cardMinutes;
        cards.push_back(card);
    }
    std::stable_sort(cards.begin(), cards.end(), [](const TWeekCard& a, const TWeekCard& b) {
        return a.day != b.day ? a.day < b.day : a.top < b.top;
    });
    size_t first = 0;
    while (first < cards.size()) {
        size_t last = first;
        while (last < cards.size() && cards[last].day == cards[first].day) ++last;
        PlaceSideBySide(cards, first, last);
        first = last;
    }
    return cards;
}

std::vector<TMonthCell> LayoutMonth(const std::vector<TPlanPost>& posts, QDate day, int fits,
                                    int keep) {
    const QDate gridStart = MonthGridStart(day);
    std::vector<TMonthCell> cells(kMonthGridDays);
    for (int i = 0; i < kMonthGridDays; ++i) {
        cells[i].day = gridStart.addDays(i);
        cells[i].inMonth = cells[i].day.month() == day.month();
    }
    std::vector<int> order(posts.size());
    for (int i = 0; i < int(posts.size()); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ComesBefore(posts[a], posts[b]); });
    std::vector<std::vector<int>> onDay(kMonthGridDays);
    for (int i : order) {
        if (!posts[i].day.isValid()) continue;
        const qint64 cell = gridStart.daysTo(posts[i].day);
        if (cell >= 0 && cell < kMonthGridDays) onDay[cell].push_back(i);
    }
    fits = std::max(fits, 1);
    for (int c = 0; c < kMonthGridDays; ++c) {
        std::vector<int>& all = onDay[c];
        TMonthCell& cell = cells[c];
        if (int(all.size()) <= fits) {
            cell.shown = all;
            continue;
        }
        // The last line says "ещё N"; the kept post takes the last card line when it would
        // hide behind it.
        const int lines = fits - 1;
        cell.shown.assign(all.begin(), all.begin() + lines);
        const auto kept = std::find(all.begin(), all.end(), keep);
        if (keep >= 0 && kept != all.end() && kept - all.begin() >= lines && lines > 0)
            cell.shown.back() = keep;
        cell.more = int(all.size()) - int(cell.shown.size());
    }
    return cells;
}

int NeighbourPost(const std::vector<TPlanPost>& posts, int current, TPlanStep step) {
    const int count = int(posts.size());
    if (count == 0) return -1;
    if (current < 0 || current >= count) return 0;
    const TPlanPost& from = posts[current];
    switch (step) {
        case TPlanStep::Earlier:
            return std::max(current - 1, 0);
        case TPlanStep::Later:
            return std::min(current + 1, count - 1);
        default:
            break;
    }
    const bool back = step == TPlanStep::DayBefore || step == TPlanStep::WeekBefore;
    const bool byWeek = step == TPlanStep::WeekBefore || step == TPlanStep::WeekAfter;
    const QDate target = from.day.addDays(byWeek ? (back ? -7 : 7) : 0);
    int best = current;
    qint64 bestDays = std::numeric_limits<qint64>::max();
    int bestMinutes = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const qint64 away = from.day.daysTo(posts[i].day);
        if (back ? away >= 0 : away <= 0) continue;
        // By day: the nearest day that has posts; by week: the day nearest the same weekday.
        const qint64 days = byWeek ? std::abs(target.daysTo(posts[i].day)) : std::abs(away);
        const int minutes = std::abs(MinuteOf(posts[i].time) - MinuteOf(from.time));
        if (days < bestDays || (days == bestDays && minutes < bestMinutes)) {
            best = i;
            bestDays = days;
            bestMinutes = minutes;
        }
    }
    return best;
}

int SnapMinute(int minute) {
    const int snapped = (minute + kSnapMinutes / 2) / kSnapMinutes * kSnapMinutes;
    return std::clamp(snapped, 0, kMinutesPerDay - kSnapMinutes);
}

QTime TimeOfMinute(int minute) {
    minute = std::clamp(minute, 0, kMinutesPerDay - 1);
    return QTime(minute / 60, minute % 60);
}

QString MoveRefusal(QDate day, QTime time, const QDateTime& now) {
    if (!day.isValid() || !time.isValid()) return QStringLiteral("Такого времени нет");
    if (!LocalClockShows(day, time))
        return QStringLiteral("В этот день часы переводят, и времени %1 нет: выберите другое")
            .arg(time.toString(QStringLiteral("HH:mm")));
    const QDateTime when = LocalMoment(day, time);
    if (when < now)
        return QStringLiteral("Это время уже прошло: запись можно перенести только в будущее");
    if (when < now.addSecs(kMoveLeadMinutes * 60))
        return QStringLiteral("Запись можно перенести не ближе чем на %1 минут от текущего времени")
            .arg(kMoveLeadMinutes);
    return {};
}

int CommunityHue(const QString& clubId) {
    // FNV-1a over the id's characters: Qt's own hash is seeded per run.
    quint32 hash = 2166136261u;
    for (const QChar c : clubId) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // Hues in steps of 24 degrees: neighbours differ at a glance.
    return int(hash % 15u) * 24;
}

}  // namespace plan
