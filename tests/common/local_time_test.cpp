#include "common/local_time.h"
#include "common/clock.h"
#include "publish/post_facts.h"
#include "publish/scheduler.h"
#include "queue/post_history.h"
#include "support/scoped_time_zone.h"
#include "ui/editor/editor_logic.h"

#include <gtest/gtest.h>

namespace {

// Berlin in 2026: the clocks go forward at 02:00 on 29 March (02:00-02:59 never shows) and
// back at 03:00 on 25 October (02:00-02:59 shows twice, first in summer time).
class BerlinTimeTest : public ::testing::Test {
protected:
    void TearDown() override { skedlo::SetClockForTesting({}); }
    static QDateTime Utc(const char* text) {
        return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    }
    ScopedTimeZone berlin{"Europe/Berlin"};
};

struct MomentCase {
    QDate date;
    QTime time;
    const char* utc;  // the moment
    bool shown;       // whether the clock shows the time on that day
};

const QDate kSpring(2026, 3, 29);
const QDate kAutumn(2026, 10, 25);

const MomentCase kMoments[] = {
    {QDate(2026, 7, 1), QTime(12, 0), "2026-07-01T10:00:00Z", true},
    {QDate(2026, 1, 15), QTime(12, 0, 30), "2026-01-15T11:00:30Z", true},
    {kSpring, QTime(1, 59, 59), "2026-03-29T00:59:59Z", true},
    {kSpring, QTime(2, 0), "2026-03-29T01:00:00Z", false},  // skipped: the moment of the jump
    {kSpring, QTime(2, 30), "2026-03-29T01:00:00Z", false},
    {kSpring, QTime(3, 0), "2026-03-29T01:00:00Z", true},
    {kSpring, QTime(3, 1), "2026-03-29T01:01:00Z", true},
    {kAutumn, QTime(1, 59), "2026-10-24T23:59:00Z", true},
    {kAutumn, QTime(2, 0), "2026-10-25T00:00:00Z", true},  // shown twice: the first time
    {kAutumn, QTime(2, 30), "2026-10-25T00:30:00Z", true},
    {kAutumn, QTime(2, 59, 59), "2026-10-25T00:59:59Z", true},
    {kAutumn, QTime(3, 0), "2026-10-25T02:00:00Z", true},
};

TEST_F(BerlinTimeTest, ALocalTimeIsTheFirstMomentTheClockShowsItOrLater) {
    for (const MomentCase& c : kMoments) {
        const QString at = c.date.toString(Qt::ISODate) + ' ' + c.time.toString();
        EXPECT_EQ(LocalMoment(c.date, c.time), Utc(c.utc)) << at.toStdString();
        EXPECT_EQ(LocalClockShows(c.date, c.time), c.shown) << at.toStdString();
    }
    EXPECT_FALSE(LocalMoment(QDate(), QTime(12, 0)).isValid());
    EXPECT_EQ(LocalMoment(kSpring, QTime()), Utc("2026-03-28T23:00:00Z"));  // midnight
}

TEST_F(BerlinTimeTest, TheEditorRefusesATimeTheClockSkips) {
    TEditorInput input;
    input.clubText = "123";
    input.message = "text";
    struct Case {
        QDate date;
        QTime time;
        QString problem;
    };
    const Case cases[] = {
        {QDate(2026, 7, 1), QTime(12, 0), {}},
        {kSpring, QTime(2, 30),
         "Времени 02:30 в этот день нет: часы переводятся вперёд. Выберите другое время."},
        {kSpring, QTime(2, 0, 15),
         "Времени 02:00 в этот день нет: часы переводятся вперёд. Выберите другое время."},
        {kSpring, QTime(3, 0), {}},
        {kSpring.addDays(1), QTime(2, 30), {}},
        {kAutumn, QTime(2, 30), {}},  // shown twice: the first showing is taken
    };
    for (const Case& c : cases) {
        input.date = c.date;
        input.time = c.time;
        EXPECT_EQ(CheckEditorInput(input), c.problem) << c.time.toString().toStdString();
    }
}

// The moment VK is told (publish_date) and the moment the program publishes a due post
// itself are one and the same, also for a time the clocks skip or repeat.
TEST_F(BerlinTimeTest, VKIsToldTheMomentThePostFallsDueHere) {
    struct Case {
        QDate date;
        QTime time;
        const char* utc;
    };
    const Case cases[] = {
        {QDate(2026, 7, 1), QTime(12, 0), "2026-07-01T10:00:00Z"},
        {kSpring, QTime(2, 30), "2026-03-29T01:00:00Z"},  // a post from before a zone change
        {kAutumn, QTime(2, 30), "2026-10-25T00:30:00Z"},
    };
    TOptions options;
    for (const Case& c : cases) {
        TMyPostHistory queue(options);
        TMyVKItems post;
        post.ClubID = "123";
        post.UserDate = c.date;
        post.UserTime = c.time;
        queue.AddHistoryItem(post);
        const qint64 vk = UnixTimeOf(queue.Item(0));
        EXPECT_EQ(vk, Utc(c.utc).toSecsSinceEpoch()) << c.utc;
        EXPECT_EQ(GetDateTime_fromDateAndTime(c.date, c.time).toSecsSinceEpoch(), vk) << c.utc;
        // Due from that second on, also once the clock has gone back over the time again.
        for (const qint64 offset : {-60, -1, 0, 1, 40 * 60}) {
            skedlo::SetClockForTesting(
                [at = vk + offset] { return QDateTime::fromSecsSinceEpoch(at); });
            EXPECT_EQ(queue.GetNextPost(), offset >= 0 ? 0 : -1) << c.utc << " " << offset;
        }
    }
}

TEST(KeptTimeTest, AnUnchangedTimeKeepsItsSecondsAndAChangedOneHasNone) {
    struct Case {
        QTime shown;
        QTime before;
        QTime kept;
    };
    const Case cases[] = {
        {QTime(12, 0), QTime(12, 0, 30), QTime(12, 0, 30)},
        {QTime(12, 1), QTime(12, 0, 30), QTime(12, 1)},
        {QTime(12, 1, 30), QTime(12, 0), QTime(12, 1)},  // the field's own seconds never count
        {QTime(13, 0), QTime(12, 0, 30), QTime(13, 0)},
        {QTime(9, 0), QTime(), QTime(9, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptTime(c.shown, c.before), c.kept) << c.shown.toString().toStdString();
}

}  // namespace
