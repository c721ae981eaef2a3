// How the task list orders, groups, names and narrows the queue's posts.

#include "ui/common/task_list_rows.h"
#include "queue/post_history.h"

#include <gtest/gtest.h>

namespace {

// The fields are filled by position, so a case gives the first four and stops where the defaults
// suit it; a new field belongs at the end.
struct Planned {
    const char* club;
    QDate date;
    QTime time;
    const char* text;
    TPostState state = TPostState::Pending;
    bool retrying = false;
    QDateTime wentOut = {};  // a published post: when it went out, as the program learned it
};

// The rows as "# 2026-12-15" for a header and the post's text for a post.
QStringList Rows(const std::vector<Planned>& posts, const TTaskFilter& filter = {}) {
    TOptions options;
    TMyPostHistory queue(options);
    // Posts enter the queue in the given order, which settles ties between equal times.
    for (const Planned& p : posts) {
        TMyVKItems item;
        item.ClubID = QString::fromUtf8(p.club);
        item.UserDate = p.date;
        item.UserTime = p.time;
        item.UserMSG = QString::fromUtf8(p.text);
        item.State = p.state;
        item.Send = p.state == TPostState::Published;
        // An invalid wentOut leaves PublishedAt untouched, which is how a published post with no
        // known time is made.
        if (p.wentOut.isValid()) item.PublishedAt = p.wentOut.toSecsSinceEpoch();
        // A retrying post stays Pending and differs from a fresh one just by this transient
        // failure.
        if (p.retrying) item.Failure = {TFailureKind::Transient, 0, "нет ответа", ""};
        if (p.state == TPostState::Failed)
            item.Failure = {TFailureKind::Permanent, 214, "запрещено", ""};
        queue.AddHistoryItem(item);
    }
    // An empty answer means no name is known, so only club 77 can be found by its name; the others
    // are found by id.
    const auto names = [](const QString& club) {
        return club == "77" ? QStringLiteral("Кофейня на Ленина") : QString();
    };
    QStringList rows;
    for (const TTaskRow& row : BuildTaskRows(queue, filter, names)) {
        rows << (row.header ? "# " + row.day.toString(Qt::ISODate)
                            : queue.Item(row.queueIndex).UserMSG);
    }
    return rows;
}

const QDate kMon(2026, 12, 14);

// Five posts on three days make eight rows. The empty days between the 11th and the 14th get no
// header, and an empty queue gives no rows at all.
TEST(TaskRowsTest, PostsAreOrderedByTimeUnderADayHeaderEach) {
    const QStringList rows = Rows({
        {"1", kMon.addDays(1), QTime(9, 0), "tue 9:00"},
        {"1", kMon, QTime(18, 30), "mon 18:30"},
        {"1", kMon.addDays(1), QTime(8, 0), "tue 8:00"},
        {"1", kMon, QTime(18, 30), "mon 18:30 added later"},  // same second: queue order
        {"1", kMon.addDays(-3), QTime(23, 59), "fri"},
    });
    EXPECT_EQ(rows, QStringList({"# 2026-12-11", "fri", "# 2026-12-14", "mon 18:30",
                                 "mon 18:30 added later", "# 2026-12-15", "tue 8:00", "tue 9:00"}));
    EXPECT_TRUE(Rows({}).isEmpty());
}

// A published post stands where it went out ("publish now" a day early, or late); an older
// file that does not say when keeps it at its planned time.
TEST(TaskRowsTest, APublishedPostStandsWhereItWentOut) {
    // A published post sorts by the time it went out, where that is known. Monday thus runs 9:00,
    // 10:00, 12:00, 13:00, though the last two were planned for Tuesday 9:00 and Monday 8:00. The
    // final post also has such a time but is Pending, so it stays at its planned Tuesday.
    const QStringList rows = Rows({
        {"1", kMon.addDays(1), QTime(9, 0), "planned tue, out mon 12:00", TPostState::Published,
         false, QDateTime(kMon, QTime(12, 0))},
        {"1", kMon, QTime(10, 0), "mon 10:00"},
        {"1", kMon, QTime(8, 0), "planned 8:00, out 13:00", TPostState::Published, false,
         QDateTime(kMon, QTime(13, 0))},
        {"1", kMon, QTime(9, 0), "published, time unknown", TPostState::Published},
        {"1", kMon.addDays(1), QTime(8, 0), "tue 8:00, not published", TPostState::Pending, false,
         QDateTime(kMon, QTime(7, 0))},
    });
    EXPECT_EQ(rows, QStringList({"# 2026-12-14", "published, time unknown", "mon 10:00",
                                 "planned tue, out mon 12:00", "planned 8:00, out 13:00",
                                 "# 2026-12-15", "tue 8:00, not published"}));
}

TEST(TaskRowsTest, TheFilterLooksInTextAndCommunityAndByState) {
    const std::vector<Planned> posts = {
        {"77", kMon, QTime(10, 0), "Утренний Кофе"},
        {"12", kMon, QTime(11, 0), "Скидки на кофе", TPostState::Published},
        {"12", kMon.addDays(1), QTime(9, 0), "Новости дня", TPostState::Failed},
        {"34", kMon.addDays(1), QTime(10, 0), "Анонс", TPostState::Pending, true},
        {"34", kMon.addDays(2), QTime(10, 0), "В VK отложена", TPostState::Postponed},
    };
    struct Case {
        TTaskFilter filter;
        QStringList rows;
    };
    // Case is ignored and each word must be found, though not in the same place: "12" is an id,
    // "новости" is in the text. A day with no match loses its header. The retrying post shows
    // under both Pending and Failed, and a Postponed one counts as Pending.
    const Case cases[] = {
        {{"кофе", TStateFilter::All, {}}, {"# 2026-12-14", "Утренний Кофе", "Скидки на кофе"}},
        {{"  ЛЕНИНА  ", TStateFilter::All, {}}, {"# 2026-12-14", "Утренний Кофе"}},  // the name
        {{"12 новости", TStateFilter::All, {}}, {"# 2026-12-15", "Новости дня"}},    // id + text
        {{"кофе анонс", TStateFilter::All, {}}, {}},
        {{"", TStateFilter::Pending, {}},
         {"# 2026-12-14", "Утренний Кофе", "# 2026-12-15", "Анонс", "# 2026-12-16",
          "В VK отложена"}},
        {{"", TStateFilter::Failed, {}}, {"# 2026-12-15", "Новости дня", "Анонс"}},
        {{"", TStateFilter::Published, {}}, {"# 2026-12-14", "Скидки на кофе"}},
        {{"кофе", TStateFilter::Published, {}}, {"# 2026-12-14", "Скидки на кофе"}},
        // One community: the others' posts do not show, whatever their words.
        {{"", TStateFilter::All, "34"}, {"# 2026-12-15", "Анонс", "# 2026-12-16", "В VK отложена"}},
        {{"кофе", TStateFilter::All, "12"}, {"# 2026-12-14", "Скидки на кофе"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rows(posts, c.filter), c.rows) << c.filter.text.toStdString();
    }
}

// Today is passed in, so the names do not depend on the clock. Only the neighbouring days and
// today have a word of their own; other days give weekday and date, with the year when it is not
// today's: January 2027 shows it, May 2026 does not.
TEST(TaskRowsTest, DayHeadersAreNamedForPeople) {
    struct Case {
        QDate day;
        const char* text;
    };
    const Case cases[] = {
        {kMon, "Сегодня"},
        {kMon.addDays(1), "Завтра"},
        {kMon.addDays(-1), "Вчера"},
        {QDate(2026, 12, 18), "пятница, 18 декабря"},
        {QDate(2026, 12, 20), "воскресенье, 20 декабря"},
        {QDate(2027, 1, 4), "понедельник, 4 января 2027"},
        {QDate(2026, 5, 1), "пятница, 1 мая"},
        {QDate(), "Без даты"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayHeaderText(c.day, kMon), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(TaskRowsTest, TheFirstLineThatHoldsMoreThanBlanks) {
    // A lone \r, a lone \n and the pair each end a line. In the second case three blank lines are
    // skipped and the spaces around the fourth are cut; text of blanks alone gives an empty
    // string.
    const std::pair<const char*, const char*> cases[] = {
        {"Один\nдва", "Один"},
        {"\r\n\n   \t\r\n  Текст после пустых строк  \nещё", "Текст после пустых строк"},
        {"\rMac\rline", "Mac"},
        {"", ""},
        {" \n \n", ""},
        {"без перевода", "без перевода"},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(FirstNonBlankLine(QString::fromUtf8(text)), QString::fromUtf8(line)) << text;
    }
}

}  // namespace
