// What a row of the task list says about its post's publication, and how those words fit
// the room the row has.

#include "common/clock.h"
#include "common/options.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "support/temp_home.h"
#include "ui/common/post_status.h"
#include "ui/main/status_fit.h"

#include <gtest/gtest.h>

namespace {

// Six pixels a character: the cases read in characters.
int SixEach(const QString& text) {
    // QString counts UTF-16 units, and each letter, dash and ellipsis in these cases takes one, so
    // a width of 240 holds 40 characters and one of 100 holds 16.
    return int(text.size()) * 6;
}

// The first part is the state, the rest add to it. The full text stays if it fits in one or two
// lines; otherwise the additions go and the state alone may wrap. The first text is 27 + 22 + 27 =
// 76 characters, 456 pixels: one line at 500, lines of 39 and 36 characters at 240.
TEST(StatusFitTest, TheStateShowsWholeAtEveryWidthAndItsTailWhenThereIsRoom) {
    const QStringList unknown = {"Неизвестно, дошла ли запись", ": нет ответа ВКонтакте",
                                 ". Проверка стены в 12:00:05"};
    const QStringList postponed = {"В отложенных ВКонтакте", " · изменения ещё не переданы"};
    const QStringList localOnly = {"опубликует Skedlo", " — держите программу запущенной"};
    struct Case {
        const char* what;
        QStringList parts;
        int width;
        QStringList lines;
    };
    // The break is not simply the last one that fits. At 150 pixels, 25 characters, "Неизвестно,
    // дошла ли" would fit with its 20, yet the line ends after the comma, leaving 11 and 15. At
    // 100 pixels the 17 characters of "опубликует Skedlo" need 102, so even this short state
    // wraps.
    const Case cases[] = {
        {"wide: all on one line",
         unknown,
         500,
         {"Неизвестно, дошла ли запись: нет ответа ВКонтакте. Проверка стены в 12:00:05"}},
        {"all in two lines",
         unknown,
         240,
         {"Неизвестно, дошла ли запись: нет ответа", "ВКонтакте. Проверка стены в 12:00:05"}},
        {"narrow: the tail goes, the state wraps",
         unknown,
         150,
         {"Неизвестно,", "дошла ли запись"}},
        {"wide: state and change",
         postponed,
         400,
         {"В отложенных ВКонтакте · изменения ещё не переданы"}},
        {"narrow: the state alone, never cut", postponed, 140, {"В отложенных ВКонтакте"}},
        {"wide: who publishes and what to do",
         localOnly,
         300,
         {"опубликует Skedlo — держите программу запущенной"}},
        {"what to do on a second line",
         localOnly,
         180,
         {"опубликует Skedlo — держите", "программу запущенной"}},
        {"narrow: who publishes", localOnly, 100, {"опубликует", "Skedlo"}},
        {"nothing to say", {}, 100, {}},
    };
    for (const Case& c : cases) {
        const QStringList lines = FitStatusLines(c.parts, c.width, SixEach);
        EXPECT_EQ(lines, c.lines) << c.what << ": " << lines.join(" | ").toStdString();
        // This also holds the table to its own widths: an expected line of more than width / 6
        // characters fails here even when it equals the result.
        for (const QString& line : lines) EXPECT_LE(SixEach(line), c.width) << c.what;
    }
}

// Each line holds 11 characters. "Неизвестно," fills the first; "дошла ли запись" has 15, so ten
// stay and the ellipsis takes the eleventh place. The addition is dropped before the state itself
// is cut.
TEST(StatusFitTest, OnlyAStateTooLongForTwoLinesLosesItsEnd) {
    const QStringList lines =
        FitStatusLines({"Неизвестно, дошла ли запись", ": нет ответа"}, 66, SixEach);
    EXPECT_EQ(lines, QStringList({"Неизвестно,", "дошла ли з…"}))
        << lines.join(" | ").toStdString();
}

class RowWordsTest : public TempHomeTest {
protected:
    void SetUp() override {
        // The lambda reads now on each call rather than copying it, so the clock follows the
        // member if a test changes it.
        skedlo::SetClockForTesting([this] { return now; });
    }
    // The engine gets no token, so the answers are those for a user who is not signed in. The
    // status is returned by value because the queue and the engine are gone after the return.
    TPostStatus Describe(const TMyVKItems& item) {
        TMyPostHistory queue(options);
        const QString key = queue.AddHistoryItem(item);
        PublicationEngine engine(queue, options, {});
        return DescribePost(queue.Item(queue.GetID(key)), engine, options);
    }

    QDateTime now{QDate(2026, 12, 14), QTime(12, 0, 0)};
    TOptions options;
};

// A post the user meant for VK's postponed posts that stays with the program says so in
// its row: only the running program publishes it.
TEST_F(RowWordsTest, APostOnlyTheRunningProgramPublishesSaysSo) {
    const TPostFailure refused{TFailureKind::Permanent, 214, "ВКонтакте не принял запись", {}};
    struct Case {
        const char* what;
        bool vkPostponed;
        int secondsAhead;
        THandOff handOff;
        TPostFailure failure;
        TPostStatus::Look look;
        QStringList parts;
    };
    const QStringList localOnly = {"опубликует Skedlo", " — держите программу запущенной"};
    // An hour ahead leaves nothing to say; a minute ahead, or a refusal by VK, gives LocalOnly.
    // The same minute with the option off is plain Pending, since the user never asked for VK to
    // hold the post.
    const Case cases[] = {
        {"VK will hold it", true, 3600, THandOff::None, {}, TPostStatus::Pending, {}},
        {"too close to hand over", true, 60, THandOff::None, {}, TPostStatus::LocalOnly, localOnly},
        {"VK would not take it", true, 3600, THandOff::Refused, refused, TPostStatus::LocalOnly,
         localOnly},
        {"postponed posts not asked for", false, 60, THandOff::None, {}, TPostStatus::Pending, {}},
    };
    for (const Case& c : cases) {
        options.OPT_VKPostponed = c.vkPostponed;
        TMyVKItems item;
        item.ClubID = "1";
        const QDateTime when = now.addSecs(c.secondsAhead);
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.HandOff = c.handOff;
        item.Failure = c.failure;
        const TPostStatus status = Describe(item);
        EXPECT_EQ(status.look, c.look) << c.what;
        EXPECT_EQ(status.parts, c.parts) << c.what;
        EXPECT_TRUE(status.canPublishNow) << c.what;
        if (c.look == TPostStatus::LocalOnly) {
            EXPECT_TRUE(status.detail.contains("пока она запущена")) << c.what;
        }
    }
}

// Each state comes first in the row's words, what adds to it after.
TEST_F(RowWordsTest, TheStateComesFirst) {
    const TPostFailure failure{TFailureKind::Permanent, 15, "доступ запрещён", {}};
    struct Case {
        TPostState state;
        TPostFailure failure;
        QStringList parts;
        bool unsentEdit = false;  // VK published its own version; the user's edit is kept
    };
    // The same failure reads differently by state: Failed says the post is not published, while
    // Publishing says it is unknown whether it arrived and adds the wall check, here without a
    // time.
    const Case cases[] = {
        {TPostState::Failed, failure, {"Не опубликована", ": доступ запрещён"}},
        {TPostState::Publishing,
         failure,
         {"Неизвестно, дошла ли запись", ": доступ запрещён", ". Проверка стены"}},
        // Not signed in: no look at the community can run yet.
        {TPostState::Postponed, {}, {"В отложенных ВКонтакте", " · ещё не проверена"}},
        {TPostState::Published, {}, {"Опубликована"}},
        {TPostState::Published, {}, {"Опубликована", " · правка не дошла до ВКонтакте"}, true},
    };
    for (const Case& c : cases) {
        TMyVKItems item;
        item.ClubID = "1";
        item.UserDate = now.date();
        item.UserTime = now.time();
        item.State = c.state;
        item.Failure = c.failure;
        if (c.unsentEdit) {
            item.UnsentEdit.emplace();
            item.UnsentEdit->UserMSG = "Правка";
        }
        EXPECT_EQ(Describe(item).parts, c.parts) << int(c.state);
    }
}

// A post the file says VK holds: until a look at its community has compared it with VK, the
// row does not repeat what the file says.
TEST_F(RowWordsTest, APostVKHoldsIsBeingCheckedUntilTheFirstLookAtItsCommunity) {
    TMyVKItems item;
    item.ClubID = "1";
    item.UserDate = now.date();
    item.UserTime = now.time().addSecs(-600);
    item.State = TPostState::Postponed;
    item.VKPostId = "77";
    TMyPostHistory queue(options);
    const QString key = queue.AddHistoryItem(item);
    // Describe does not serve here: the token has to be set before the post is described, and the
    // same engine is asked again after its jobs stop.
    PublicationEngine engine(queue, options, {});
    engine.SetToken("token");
    const TPostStatus status = DescribePost(queue.Item(queue.GetID(key)), engine, options);
    EXPECT_EQ(status.look, TPostStatus::Postponed);
    EXPECT_EQ(status.parts, QStringList{"Проверяется во ВКонтакте…"});
    EXPECT_TRUE(status.detail.contains("пока программа не работала"))
        << status.detail.toStdString();
    // With the jobs stopped no check is under way, so the words go back to the held state, marked
    // as not yet checked.
    engine.StopAllJobs("stopped");
    EXPECT_EQ(DescribePost(queue.Item(queue.GetID(key)), engine, options).parts,
              QStringList({"В отложенных ВКонтакте", " · ещё не проверена"}));
}

}  // namespace
