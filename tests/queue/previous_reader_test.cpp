// A queue file this version writes, read by the version before it (a frozen copy of its
// reader, queue/previous_reader): a user who goes back one version must never get a post
// published twice, or one published that VK holds.

#include "publish/post_lifecycle.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QProcess>

namespace {

using lifecycle::TLife;

struct PreviousRow {
    QString state, handOff, vkPostId, reason, text;
};

QList<PreviousRow> ReadWithPreviousVersion(const QString& file) {
    QProcess reader;
    reader.start(QStringLiteral(SKEDLO_PREVIOUS_READER), {file});
    EXPECT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QList<PreviousRow> rows;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        const QStringList cells = QString::fromUtf8(line).split(u'\t');
        EXPECT_EQ(cells.size(), 5) << line.toStdString();
        rows.append(
            {cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4)});
    }
    return rows;
}

class PreviousReaderTest : public TempHomeTest {};

TEST_F(PreviousReaderTest, ReadsEveryStateSoThatNothingVKHoldsGoesOutAgain) {
    struct Case {
        const char* name;
        TLife life;
        TFailureCause cause;  // a failed post's
        QString reason;       // what the previous version reads of it
        const char* state;
        const char* handOff;
        bool vkHoldsOrMayHold;
    };
    const Case cases[] = {
        {"pending", TLife::Pending, {}, {}, "pending", "none", false},
        {"sending", TLife::Sending, {}, {}, "publishing", "none", false},
        {"handing off", TLife::HandingOff, {}, {}, "publishing", "sent", true},
        {"postponed", TLife::Postponed, {}, {}, "postponed", "none", true},
        {"edit pending", TLife::EditPending, {}, {}, "postponed", "edited", true},
        {"taking back", TLife::TakingBack, {}, {}, "postponed", "takeback", true},
        {"published", TLife::Published, {}, {}, "published", "none", true},
        // The user's delete from VK, still to be done: the previous version skips the mark and
        // keeps the post where VK holds it.
        {"deleting from VK", TLife::Postponed, {}, {}, "postponed", "none", true},
        {"failed", TLife::Failed, TFailureCause::Refused, "ВКонтакте отказал", "failed", "none",
         false},
        {"unknown", TLife::Unknown, {}, UnknownStateReason(), "failed", "none", true},
        {"not found in VK", TLife::Failed, TFailureCause::NotFoundInVK, NotFoundInVKReason(),
         "failed", "none", true},
    };
    TOptions options;
    TMyPostHistory queue(options);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = QDate(2030, 5, 1);
        item.UserTime = QTime(12, 0);
        // A text that holds this version's new markers, line breaks and a colon.
        item.UserMSG =
            QString(
                "%1: VKDate_S:1:VKDate_E DeleteAsked_S:1:DeleteAsked_E GuidSince_S:1:GuidSince_E"
                "\r\nвторая строка")
                .arg(c.name);
        if (c.vkHoldsOrMayHold && c.life != TLife::HandingOff) {
            item.VKPostId = "4522";
            item.VKClub = "123";
            item.VKPrint = "0a1b2c3d4e5f60718293";
            item.VKDate = 1904212800;
        }
        if (c.life == TLife::HandingOff || c.life == TLife::Sending) {
            item.AttemptTime = 1904212000;
            item.GuidSince = 1904211000;
        }
        // The fields this version added: the sender and when it went out.
        item.FromGroup = i % 2 == 0;
        if (c.life == TLife::Published) item.PublishedAt = 1904212860;
        lifecycle::SetLife(item, c.life);
        item.DeleteAsked = std::string_view(c.name) == "deleting from VK";
        // The take-back that waits for a hand-off's fate, and an edit VK never got: skipped.
        item.TakeBackAsked = c.life == TLife::HandingOff;
        if (c.life == TLife::Published || c.life == TLife::HandingOff) {
            item.UnsentEdit.emplace();
            item.UnsentEdit->UserMSG = "Правка: UserMSG_S:x:UserMSG_E";
            item.UnsentEdit->UserAttach = {{"photo", "/a.png", "", ""}};
        }
        if (c.cause == TFailureCause::Refused) {
            item.Failure = {TFailureKind::Permanent, 0, c.reason, {}};
        } else if (c.cause != TFailureCause::None) {
            item.Failure = {TFailureKind::Permanent, 0, {}, {}, c.cause};
        }
        queue.AddHistoryItem(item);
    }
    const QString file = home.Path() + "/history.dat";
    queue.SaveHistoryToFile(file);

    const QList<PreviousRow> rows = ReadWithPreviousVersion(file);
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        const Case& c = cases[i];
        const PreviousRow& row = rows[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.state, c.state);
        EXPECT_EQ(row.handOff, c.handOff);
        EXPECT_EQ(
            row.text,
            QString(
                "%1: VKDate_S:1:VKDate_E DeleteAsked_S:1:DeleteAsked_E GuidSince_S:1:GuidSince_E"
                "\\nвторая строка")
                .arg(c.name));
        if (c.vkHoldsOrMayHold) {
            // Never a local post, nor one the previous version would send without first
            // looking among VK's postponed posts.
            EXPECT_NE(row.state, "pending");
            EXPECT_FALSE(row.state == "publishing" && row.handOff != "sent");
            if (row.state == "postponed" || row.state == "published") {
                EXPECT_EQ(row.vkPostId, "4522");
            }
            if (row.state == "failed") {
                EXPECT_EQ(row.reason, c.reason);
            }
        }
    }
}

// The previous version reads a failure's words only, and tells "unknown" and "not found in
// VK" by them: this version writes every cause in the words it wrote.
TEST_F(PreviousReaderTest, ReadsEveryFailureCauseInTheWordsItKnows) {
    struct Case {
        TFailureCause cause;
        const char* detail;
        const char* words;
    };
    const Case cases[] = {
        {TFailureCause::Refused, "ВКонтакте просит капчу — опубликуйте позже",
         "ВКонтакте просит капчу — опубликуйте позже"},
        {TFailureCause::UnknownState, "", "состояние неизвестно — проверьте стену"},
        {TFailureCause::NotFoundInVK, "", "не найдена во ВКонтакте"},
        {TFailureCause::DailyLimit, "", "ВКонтакте не даёт публиковать больше записей сегодня"},
        {TFailureCause::Missed, "", "пропущена: её время прошло, пока программа не работала"},
        {TFailureCause::EditRefused, "ошибка 100", "ВКонтакте не принял изменения: ошибка 100"},
        {TFailureCause::EditRefusedNotSent, "ошибка 100",
         "запись не опубликована: ВКонтакте не принял изменения: ошибка 100"},
        {TFailureCause::NotDeletedFromWall, "", "не удалось удалить со стены ВКонтакте"},
        {TFailureCause::NotDeletedFromPostponed, "", "не удалось удалить из отложенных ВКонтакте"},
        {TFailureCause::DeletedInVK, "", "удалена из отложенных ВКонтакте"},
        {TFailureCause::BadDate, "", "неверная дата"},
    };
    TOptions options;
    TMyPostHistory queue(options);
    for (const Case& c : cases) {
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = QDate(2030, 5, 1);
        item.UserMSG = QString::fromUtf8(c.words);
        item.State = TPostState::Failed;
        item.Failure = {TFailureKind::Permanent, 0, QString::fromUtf8(c.detail), "VK", c.cause};
        queue.AddHistoryItem(item);
    }
    const QString file = home.Path() + "/history.dat";
    queue.SaveHistoryToFile(file);
    const QList<PreviousRow> rows = ReadWithPreviousVersion(file);
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].state, "failed");
        EXPECT_EQ(rows[i].reason, QString::fromUtf8(cases[i].words));
    }
}

}  // namespace
