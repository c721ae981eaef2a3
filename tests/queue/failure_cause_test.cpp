// A failure's cause and its words in the queue file: the file holds the words (as every
// earlier version wrote them), and the reader makes the cause from them once, at load.

#include "queue/marker_escape.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

namespace {

// Dates and times stand in the file as text, so the patterns given to load and save must match
// what FailedEntry writes: "05.05.2031" and "10:00:00".
const skedlo::DateTimePatterns kRu{"dd.MM.yyyy", "HH:mm:ss"};

class FailureCauseTest : public TempHomeTest {
protected:
    QString Path() const { return home.DataDir() + "history.dat"; }
    TOptions options;
};

// One failed post of format 2 as an earlier version wrote it.
QByteArray FailedEntry(const QString& fail) {
    // The fail text comes in raw, its line break included: EscapeAll turns the break into a
    // backslash and an n, so Fail_S stays on one line. The entry does not name its format; the
    // file needs the format entry before it, or State_S and Fail_S are not read as fields.
    return "---item_start---\r\nClubID_S:123:ClubID_E\r\nUserDate_S:05.05.2031:UserDate_E\r\n"
           "UserTime_S:10:00:00:UserTime_E\r\nUserMSG_S:текст:UserMSG_E\r\n"
           "UserSign_S:0:UserSign_E\r\nSend_S:0:Send_E\r\nState_S:failed:State_E\r\n"
           "Fail_S:" +
           skedlo::EscapeQueueValue(fail, skedlo::LineBreaks::EscapeAll).toUtf8() +
           ":Fail_E\r\n---item_end---\r\n";
}

// All cases go into one file and come back in its order, so item i belongs to case i. The path is
// from text to cause at load, then the questions asked of the item, then from cause back to the
// same text at save.
TEST_F(FailureCauseTest, ReasonTextsOfEarlierVersionsBecomeCausesAtLoad) {
    struct Case {
        // The layout is kind;code;words, and what follows the first line break is VK's own
        // message: "permanent;15;не удалось удалить со стены ВКонтакте\nНет прав" gives
        // NotDeletedFromWall, an empty detail and the message "Нет прав".
        const char* fail;  // what the file's Fail_S field holds
        TFailureCause cause;
        // Holds only what the cause does not say already: empty for a cause with fixed words, the
        // tail after the fixed words for EditRefused, the whole text for Refused and Transient.
        const char* detail;
        const char* vkMessage;
        // toTomorrow is true for both cases with code 214, DailyLimit and Refused, so the answer
        // does not hang on the cause alone.
        bool unknown, notFound, toTomorrow;
    };
    // Fixed words count only when they match to the end: "не найдена во ВКонтакте, кажется" stays
    // Refused. The words of EditRefusedNotSent contain those of EditRefused, so the two must be
    // told apart by how the text begins.
    const Case cases[] = {
        {"permanent;0;состояние неизвестно — проверьте стену\nНет связи с ВКонтакте",
         TFailureCause::UnknownState, "", "Нет связи с ВКонтакте", true, false, false},
        {"permanent;0;не найдена во ВКонтакте", TFailureCause::NotFoundInVK, "", "", false, true,
         false},
        {"permanent;214;ВКонтакте не даёт публиковать больше записей сегодня\nОшибка VK 214",
         TFailureCause::DailyLimit, "", "Ошибка VK 214", false, false, true},
        {"permanent;0;пропущена: её время прошло, пока программа не работала",
         TFailureCause::Missed, "", "", false, false, false},
        {"permanent;100;ВКонтакте не принял изменения: ВКонтакте отклонил запись (ошибка 100)",
         TFailureCause::EditRefused, "ВКонтакте отклонил запись (ошибка 100)", "", false, false,
         false},
        {"permanent;0;запись не опубликована: ВКонтакте не принял изменения: Фото «a.jpg» не "
         "найдено",
         TFailureCause::EditRefusedNotSent, "Фото «a.jpg» не найдено", "", false, false, false},
        {"permanent;15;не удалось удалить со стены ВКонтакте\nНет прав",
         TFailureCause::NotDeletedFromWall, "", "Нет прав", false, false, false},
        {"permanent;15;не удалось удалить из отложенных ВКонтакте\nНет прав",
         TFailureCause::NotDeletedFromPostponed, "", "Нет прав", false, false, false},
        {"permanent;0;удалена из отложенных ВКонтакте", TFailureCause::DeletedInVK, "", "", false,
         false, false},
        {"permanent;0;неверная дата", TFailureCause::BadDate, "", "", false, false, false},
        // Anything else is told by its words, kept as they are.
        {"permanent;14;ВКонтакте просит капчу — опубликуйте позже\nCaptcha needed",
         TFailureCause::Refused, "ВКонтакте просит капчу — опубликуйте позже", "Captcha needed",
         false, false, false},
        {"permanent;214;ВКонтакте не дал добавить запись: дневной лимит или закрытая стена",
         TFailureCause::Refused,
         "ВКонтакте не дал добавить запись: дневной лимит или закрытая стена", "", false, false,
         true},
        {"permanent;0;не найдена во ВКонтакте, кажется", TFailureCause::Refused,
         "не найдена во ВКонтакте, кажется", "", false, false, false},
        {"transient;0;Нет связи с ВКонтакте\ntimeout", TFailureCause::Transient,
         "Нет связи с ВКонтакте", "timeout", false, false, false},
    };
    // Makes the file format 2. It is not a post, so the count below equals the number of cases.
    QByteArray bytes =
        "---item_start---\r\nFormat_S:2:Format_E\r\nSend_S:-1:Send_E\r\n---item_end---\r\n";
    for (const Case& c : cases) bytes += FailedEntry(QString::fromUtf8(c.fail));
    WriteFileBytes(Path(), bytes);
    TMyPostHistory queue(options);
    ASSERT_TRUE(queue.LoadHistoryFromFile(Path(), kRu).Complete());
    // Stops here on a mismatch, as the loop uses the queue's count to index cases.
    ASSERT_EQ(queue.Count(), int(std::size(cases)));
    for (int i = 0; i < queue.Count(); ++i) {
        const Case& c = cases[i];
        const TMyVKItems& item = queue.Item(i);
        SCOPED_TRACE(c.fail);
        EXPECT_EQ(item.Failure.cause, c.cause);
        EXPECT_EQ(item.Failure.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(item.Failure.vkMessage, QString::fromUtf8(c.vkMessage));
        EXPECT_EQ(IsStateUnknown(item), c.unknown);
        EXPECT_EQ(IsNotFoundInVK(item), c.notFound);
        EXPECT_EQ(MayMoveToTomorrow(item), c.toTomorrow);
        // The row says what it said before.
        const QString fail = QString::fromUtf8(c.fail);
        // Drops kind and code, then everything from the line break on: "permanent;214;ВКонтакте не
        // даёт публиковать больше записей сегодня\nОшибка VK 214" leaves the words between. A
        // further ';' would stay in the words.
        EXPECT_EQ(FailureReason(item.Failure), fail.section(u';', 2).section(u'\n', 0, 0));
    }
    // Saved again, the file holds the same words.
    queue.SaveHistoryToFile(Path(), kRu);
    const QString saved = QString::fromUtf8(ReadFileBytes(Path()));
    for (const Case& c : cases) {
        const QString field =
            "Fail_S:" +
            skedlo::EscapeQueueValue(QString::fromUtf8(c.fail), skedlo::LineBreaks::EscapeAll) +
            ":Fail_E";
        EXPECT_TRUE(saved.contains(field)) << c.fail;
    }
}

TEST_F(FailureCauseTest, EachCauseIsSavedAsItsWordsAndReadBackAsItself) {
    struct Case {
        TPostFailure failure;
        const char* words;  // what the row shows and the file holds
    };
    // Kind, code and message are the same for each cause made here, so a wrong result points at
    // the cause or its detail.
    const auto make = [](TFailureCause cause, const QString& detail = {}) {
        return TPostFailure{TFailureKind::Permanent, 7, detail, "VK said so", cause};
    };
    // The transient failure names no cause and so carries the field's default, which has to
    // survive the reload too.
    const Case cases[] = {
        {make(TFailureCause::Refused, "Нет прав на публикацию в этом сообществе"),
         "Нет прав на публикацию в этом сообществе"},
        {{TFailureKind::Transient, 0, "ВКонтакте не ответил вовремя", "timeout"},
         "ВКонтакте не ответил вовремя"},
        {make(TFailureCause::UnknownState), "состояние неизвестно — проверьте стену"},
        {make(TFailureCause::NotFoundInVK), "не найдена во ВКонтакте"},
        {make(TFailureCause::DailyLimit), "ВКонтакте не даёт публиковать больше записей сегодня"},
        {make(TFailureCause::Missed), "пропущена: её время прошло, пока программа не работала"},
        {make(TFailureCause::EditRefused, "ВКонтакте не ответил вовремя"),
         "ВКонтакте не принял изменения: ВКонтакте не ответил вовремя"},
        {make(TFailureCause::EditRefusedNotSent, "ошибка 100"),
         "запись не опубликована: ВКонтакте не принял изменения: ошибка 100"},
        {make(TFailureCause::NotDeletedFromWall), "не удалось удалить со стены ВКонтакте"},
        {make(TFailureCause::NotDeletedFromPostponed),
         "не удалось удалить из отложенных ВКонтакте"},
        {make(TFailureCause::DeletedInVK), "удалена из отложенных ВКонтакте"},
        {make(TFailureCause::BadDate), "неверная дата"},
    };
    TMyPostHistory queue(options);
    for (const Case& c : cases) {
        EXPECT_EQ(FailureReason(c.failure), QString::fromUtf8(c.words));
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = QDate(2031, 5, 5);
        item.State = TPostState::Failed;
        item.Failure = c.failure;
        queue.AddHistoryItem(item);
    }
    queue.SaveHistoryToFile(Path(), kRu);
    const QString saved = QString::fromUtf8(ReadFileBytes(Path()));
    TMyPostHistory loaded(options);
    ASSERT_TRUE(loaded.LoadHistoryFromFile(Path(), kRu).Complete());
    ASSERT_EQ(loaded.Count(), int(std::size(cases)));
    for (int i = 0; i < loaded.Count(); ++i) {
        SCOPED_TRACE(cases[i].words);
        // The file holds the break as a backslash and an n. Ending on ":Fail_E" shows that nothing
        // follows the message; the second form is for the one transient failure.
        EXPECT_TRUE(saved.contains(QString::fromUtf8(cases[i].words) + "\\nVK said so:Fail_E") ||
                    saved.contains(QString::fromUtf8(cases[i].words) + "\\ntimeout:Fail_E"));
        // Compares whole failures: kind, code and detail too, not the cause alone.
        EXPECT_EQ(loaded.Item(i).Failure, cases[i].failure);
    }
}

}  // namespace
