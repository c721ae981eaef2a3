#include "plan/minute_clash.h"
#include "common/community_names.h"
#include "common/options.h"
#include "plan/schedule_store.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using namespace plan;

namespace {

class MinuteClashTest : public TempHomeTest {
protected:
    void Add(const QString& club, QDate day, QTime time, TPostState state, const QString& text) {
        TMyVKItems item;
        item.ClubID = club;
        item.UserDate = day;
        item.UserTime = time;
        item.State = state;
        item.UserMSG = text;
        queue.AddHistoryItem(item);
    }
    TOptions options;
    TMyPostHistory queue{options};
    const QDate day{2026, 12, 15};
};

TEST_F(MinuteClashTest, APostOfTheSameCommunityAtTheSameMinuteHoldsItWhateverItsState) {
    Add("123", day, QTime(9, 0, 30), TPostState::Pending, "morning");         // key "0"
    Add("123", day, QTime(13, 0), TPostState::Published, "published");        // "1"
    Add("123", day, QTime(19, 0), TPostState::Failed, "failed");              // "2"
    Add("123", day, QTime(21, 0), TPostState::Postponed, "handed off");       // "3"
    Add("456", day, QTime(10, 0), TPostState::Pending, "another community");  // "4"
    struct Case {
        const char* what;
        QString club;
        QDate day;
        QTime time;
        QString except;
        QString holder;  // empty: the minute is free
    };
    const Case cases[] = {
        {"the seconds do not count", "123", day, QTime(9, 0), {}, "0"},
        {"nor do the target's seconds", "123", day, QTime(9, 0, 59), {}, "0"},
        {"a published post", "123", day, QTime(13, 0), {}, "1"},
        {"a failed post", "123", day, QTime(19, 0), {}, "2"},
        {"a post VK holds", "123", day, QTime(21, 0), {}, "3"},
        {"the next minute is free", "123", day, QTime(9, 1), {}, {}},
        {"another day is free", "123", day.addDays(1), QTime(9, 0), {}, {}},
        {"another community's post leaves it free", "123", day, QTime(10, 0), {}, {}},
        {"and holds its own", "456", day, QTime(10, 0), {}, "4"},
        {"the post being moved does not hold its own minute", "123", day, QTime(9, 0), "0", {}},
        {"another post being moved does", "123", day, QTime(9, 0), "1", "0"},
        {"no time, no clash", "123", day, QTime(), {}, {}},
        {"no day, no clash", "123", QDate(), QTime(9, 0), {}, {}},
        {"no community, no clash", "", day, QTime(9, 0), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TMyVKItems* holder = PostHoldingMinute(queue, c.club, c.day, c.time, c.except);
        EXPECT_EQ(holder ? holder->IDx : QString(), c.holder);
        // The free slots follow the same rule: a minute with a holder is taken.
        if (c.day.isValid() && c.time.isValid()) {
            EXPECT_EQ(TakenMinutesOf(queue, c.club, c.except).contains(MinuteKey(c.day, c.time)),
                      holder != nullptr);
        }
    }
}

TEST_F(MinuteClashTest, TheNextFreeSlotNeverTakesAMinuteAPostHolds) {
    // A post at 09:00:30 and one at 13:00: the first slot free is 19:00.
    Add("123", day, QTime(9, 0, 30), TPostState::Pending, "a");
    Add("123", day, QTime(13, 0), TPostState::Published, "b");
    const TPostingSchedule schedule{0b1111111, {QTime(9, 0), QTime(13, 0), QTime(19, 0)}};
    const std::optional<QDateTime> next =
        NextFreeSlot(schedule, TakenMinutesOf(queue, "123"), QDateTime(day, QTime(0, 0)));
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, QDateTime(day, QTime(19, 0)));
    EXPECT_EQ(PostHoldingMinute(queue, "123", next->date(), next->time()), nullptr);
    // Editing the post at 09:00, its own minute is free to it.
    EXPECT_EQ(NextFreeSlot(schedule, TakenMinutesOf(queue, "123", queue.Item(0).IDx),
                           QDateTime(day, QTime(0, 0))),
              QDateTime(day, QTime(9, 0)));
}

TEST_F(MinuteClashTest, TheQuestionNamesThePostThatHoldsTheMinute) {
    Add("123", day, QTime(9, 0, 30), TPostState::Pending, "  Утренние   новости\nвторая строка");
    TCommunityNames::Instance().Remember("123", "Городские новости");
    const QString question = ClashQuestion(queue.Item(0));
    EXPECT_TRUE(question.contains("Сообщество: Городские новости\n")) << question.toStdString();
    EXPECT_TRUE(question.contains("«Утренние новости вторая строка»")) << question.toStdString();
    EXPECT_TRUE(question.contains("09:00")) << question.toStdString();
    EXPECT_TRUE(question.endsWith('?'));
}

}  // namespace
