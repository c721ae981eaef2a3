/*
 * Builds the rows of the task list from the queue and supplies short texts for them. BuildTaskRows
 * works on indexes: it filters them, sorts them by the moment shown and puts in a header wherever
 * the day changes. The queue is only read, but rows refer to posts by index, so they must be
 * rebuilt once it changes.
 */
#include "ui/common/task_list_rows.h"

#include "queue/post_history.h"

#include <QStringList>

#include <algorithm>

namespace {

// Words match in any order, as parts of longer words and in either case; an empty list of words
// matches everything.
bool MatchesWords(const QString& haystack, const QString& words) {
    const QStringList parts = words.split(QChar(' '), Qt::SkipEmptyParts);
    return std::all_of(parts.begin(), parts.end(), [&](const QString& word) {
        return haystack.contains(word, Qt::CaseInsensitive);
    });
}

bool PassesState(const TMyVKItems& item, TStateFilter state) {
    switch (state) {
        case TStateFilter::All:
            return true;
        case TStateFilter::Pending:
            return item.State == TPostState::Pending || item.State == TPostState::Publishing ||
                   item.State == TPostState::Postponed;
        case TStateFilter::Failed:
            // The filters overlap: a pending post with a recorded failure passes both Pending and
            // Failed. A published post with a failure, such as a refused deletion, passes only
            // Published.
            return item.State == TPostState::Failed ||
                   (item.State != TPostState::Published && !item.Failure.IsNone());
        case TStateFilter::Published:
            return item.State == TPostState::Published;
    }
    return true;
}

}  // namespace

bool PassesFilter(const TMyVKItems& item, const TTaskFilter& filter, const QString& communityName) {
    if (!PassesState(item, filter.state)) return false;
    if (!filter.clubId.isEmpty() && item.ClubID != filter.clubId) return false;
    // Turns tabs and line breaks into single spaces, the only separator MatchesWords splits on.
    const QString words = filter.text.simplified();
    if (words.isEmpty()) return true;
    // Words may be spread over the text and the community ("новости 123").
    return MatchesWords(item.UserMSG + QChar('\n') + item.ClubID + QChar('\n') + communityName,
                        words);
}

std::vector<TTaskRow> BuildTaskRows(const TMyPostHistory& queue, const TTaskFilter& filter,
                                    const TCommunityNameOf& nameOf) {
    std::vector<int> shown;
    shown.reserve(queue.Count());
    const bool everything = filter.IsEmpty();
    for (int i = 0; i < queue.Count(); ++i) {
        const TMyVKItems& item = queue.Item(i);
        if (everything || PassesFilter(item, filter, nameOf ? nameOf(item.ClubID) : QString()))
            shown.push_back(i);
    }
    // A published post stands where it went out, which "publish now" may have moved.
    std::vector<TShownMoment> at(size_t(queue.Count()));
    // Worked out once per post rather than in each comparison. The slots follow queue indexes, so
    // those of hidden posts stay unused.
    for (int index : shown) at[size_t(index)] = ShownMoment(queue.Item(index));
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
        const TShownMoment& x = at[size_t(a)];
        const TShownMoment& y = at[size_t(b)];
        if (x.day != y.day) return x.day < y.day;
        return x.time < y.time;
    });

    std::vector<TTaskRow> rows;
    // Room for the posts plus a guess of one header per four of them; more headers only cost a
    // reallocation.
    rows.reserve(shown.size() + shown.size() / 4 + 1);
    QDate day;
    for (int index : shown) {
        const QDate date = at[size_t(index)].day;
        // The check for no rows matters for posts without a date: their invalid day equals the
        // initial one, and they would get no header.
        if (rows.empty() || date != day) {
            day = date;
            rows.push_back({true, day, -1});
        }
        rows.push_back({false, day, index});
    }
    return rows;
}

QString DayHeaderText(QDate day, QDate today) {
    static const char* const kWeekdays[] = {"понедельник", "вторник", "среда",      "четверг",
                                            "пятница",     "суббота", "воскресенье"};
    static const char* const kMonths[] = {"января",   "февраля", "марта",  "апреля",
                                          "мая",      "июня",    "июля",   "августа",
                                          "сентября", "октября", "ноября", "декабря"};
    // Must come before the tables: an invalid date has weekday 0 and would index before the first
    // name.
    if (!day.isValid()) return QStringLiteral("Без даты");
    const qint64 offset = today.daysTo(day);
    if (offset == 0) return QStringLiteral("Сегодня");
    if (offset == 1) return QStringLiteral("Завтра");
    if (offset == -1) return QStringLiteral("Вчера");
    QString text = QStringLiteral("%1, %2 %3")
                       .arg(QString::fromUtf8(kWeekdays[day.dayOfWeek() - 1]))
                       .arg(day.day())
                       .arg(QString::fromUtf8(kMonths[day.month() - 1]));
    if (day.year() != today.year()) text += QStringLiteral(" %1").arg(day.year());
    return text;
}

QString FirstNonBlankLine(const QString& text) {
    qsizetype start = 0;
    // A line break of two characters gives an extra empty line, which is skipped. For "\r\nHi" the
    // starts are 0, 1 and 2, and the third line is returned.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QChar('\n') && text[end] != QChar('\r')) ++end;
        const QString line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty()) return line;
        start = end + 1;
    }
    return {};
}

// Counts every photo, including those only on VK, which the upload progress in a row's status
// leaves out.
int PhotoCount(const TMyVKItems& item) {
    return int(std::count_if(item.UserAttach.begin(), item.UserAttach.end(),
                             [](const TVKAttaches& a) { return a.AttachType == "photo"; }));
}
