#include "queue/post_history.h"
#include "common/clock.h"
#include "support/temp_home.h"

#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 0, 0));

TMyVKItems Post(const QString& club, QDate date, QTime time, bool sent = false) {
    TMyVKItems item;
    item.ClubID = club;
    item.UserDate = date;
    item.UserTime = time;
    item.Send = sent;
    return item;
}

class PostHistoryTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return kNow; });
    }
    TOptions options;
    TMyPostHistory queue{options};
};

TEST_F(PostHistoryTest, EmptyQueue) {
    EXPECT_EQ(queue.GetNextPost(), -1);
    EXPECT_EQ(queue.GetID("0"), -1);
    queue.DelHistoryItem(0);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(PostHistoryTest, KeysNeverRepeatAfterRemovals) {
    for (int i = 0; i < 3; ++i) queue.AddHistoryItem(Post(QString::number(i), kNow.date(), {}));
    EXPECT_EQ(queue.Item(0).IDx, "0");
    EXPECT_EQ(queue.Item(2).IDx, "2");
    queue.DelHistoryItem(1);
    EXPECT_EQ(queue.Item(0).IDx, "0");
    EXPECT_EQ(queue.Item(1).IDx, "2");
    EXPECT_EQ(queue.Item(1).ClubID, "2");
    queue.DelHistoryItem(1);
    // Positions would give "2" again; the key stays unique.
    EXPECT_EQ(queue.AddHistoryItem(Post("new", kNow.date(), {})), "3");
    EXPECT_EQ(queue.GetID("3"), 1);
    EXPECT_EQ(queue.GetID("2"), -1);
}

TEST_F(PostHistoryTest, AddKeepsItsOwnCopy) {
    TMyVKItems item = Post("1", kNow.date(), {});
    item.IDx = "ignored";
    item.UserAttach = {{"photo", "/a.jpg", "", ""}};
    queue.AddHistoryItem(item);
    item.UserAttach[0].FileName = "/changed.jpg";
    EXPECT_EQ(queue.Item(0).IDx, "0");
    EXPECT_EQ(queue.Item(0).UserAttach[0].FileName, "/a.jpg");
    queue.AddHistoryItem(queue.Item(0));  // an entry of its own, appended
    EXPECT_EQ(queue.Item(1).UserAttach, queue.Item(0).UserAttach);
}

TEST_F(PostHistoryTest, UpdateOverwritesInPlaceOrAppends) {
    queue.AddHistoryItem(Post("1", kNow.date(), {}, true));
    queue.AddHistoryItem(Post("2", kNow.date(), {}));
    TMyVKItems changed = Post("99", kNow.date().addDays(1), QTime(10, 0));
    changed.UserMSG = "edited";
    queue.UpdateHistoryItem("0", changed);
    EXPECT_EQ(queue.Item(0).IDx, "0");
    EXPECT_EQ(queue.Item(0).ClubID, "99");
    EXPECT_EQ(queue.Item(0).UserMSG, "edited");
    EXPECT_FALSE(queue.Item(0).Send);  // an edited post is pending again
    queue.UpdateHistoryItem("missing", changed);
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.Item(2).IDx, "2");
}

// Which entry is due at 15:00:00 on 14 December, for a single entry.
TEST_F(PostHistoryTest, DueRuleAtTheBoundaries) {
    struct Case {
        QDate date;
        QTime time;
        bool sent;
        bool due;
    };
    const QDate today = kNow.date();
    const Case cases[] = {
        {today, QTime(15, 0, 0), false, true},  // this very second
        {today, QTime(14, 59, 59), false, true},
        {today, QTime(15, 0, 1), false, false},            // one second later
        {today.addDays(1), QTime(0, 0, 0), false, false},  // tomorrow at midnight
        {today.addDays(-1), QTime(23, 59, 59), false, true},
        {QDate(2020, 1, 1), QTime(0, 0, 0), false, true},
        {skedlo::DateTimeNumberBaseDay(), QTime(0, 0), false, true},  // never read: due at once
        {today.addDays(-1), QTime(0, 0), true, false},                // published
    };
    for (const Case& c : cases) {
        TMyPostHistory one(options);
        one.AddHistoryItem(Post("1", c.date, c.time, c.sent));
        EXPECT_EQ(one.GetNextPost(), c.due ? 0 : -1)
            << c.date.toString().toStdString() << " " << c.time.toString().toStdString();
    }
    // Milliseconds of the clock do not matter.
    skedlo::SetClockForTesting([] { return kNow.addMSecs(999); });
    TMyPostHistory one(options);
    one.AddHistoryItem(Post("1", today, QTime(15, 0, 1)));
    EXPECT_EQ(one.GetNextPost(), -1);
}

TEST_F(PostHistoryTest, TheEarliestDuePostGoesFirstAndQueueOrderBreaksTies) {
    queue.AddHistoryItem(Post("sent", kNow.date().addDays(-5), {}, true));
    queue.AddHistoryItem(Post("future", kNow.date().addDays(1), {}));
    queue.AddHistoryItem(Post("today", kNow.date(), QTime(12, 0)));
    queue.AddHistoryItem(Post("yesterday", kNow.date().addDays(-1), QTime(12, 0)));
    queue.AddHistoryItem(Post("today too", kNow.date(), QTime(12, 0)));
    EXPECT_EQ(queue.GetNextPost(), 3);
    queue.SetSend(3, true);
    EXPECT_EQ(queue.GetNextPost(), 2);
    // A post the caller passes over (waiting out a pause) lets the next one go.
    EXPECT_EQ(queue.GetNextPost([](const TMyVKItems& item) { return item.IDx != "2"; }), 4);
}

TEST_F(PostHistoryTest, RemovalDeletesOnlyTheDataFolderCopies) {
    const QString copy = home.DataDir() + "0.jpg";
    const QString nested = home.DataDir() + "sub/1.jpg";
    const QString own = home.Path() + "/Pictures/own.jpg";
    const QString otherCopy = home.DataDir() + "2.jpg";
    for (const QString& path : {copy, nested, own, otherCopy}) WriteFileBytes(path, "jpeg");

    TMyVKItems post = Post("1", kNow.date(), {});
    post.UserAttach = {{"photo", copy, "", ""},
                       {"photo", nested, "", ""},
                       {"photo", own, "", ""},
                       {"audio", "", "audio1_2", "song"}};
    TMyVKItems other = Post("2", kNow.date(), {});
    other.UserAttach = {{"photo", otherCopy, "", ""}};

    options.OPT_SaveAppDataFiles = false;
    queue.AddHistoryItem(post);
    queue.DelHistoryItem(0);
    EXPECT_TRUE(QFileInfo::exists(copy));

    options.OPT_SaveAppDataFiles = true;
    queue.AddHistoryItem(other);
    queue.AddHistoryItem(post);  // the last entry of the array
    queue.DelHistoryItem(1);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(otherCopy));
    EXPECT_EQ(queue.Count(), 1);

    queue.DelHistoryItem(5);  // out of range: nothing
    queue.DelHistoryItem(-1);
    EXPECT_EQ(queue.Count(), 1);
}

// Copies of a post (Ctrl+D) share its photo copies: one goes only when nothing, the entry
// Ctrl+Z could bring back included, refers to it any more.
TEST_F(PostHistoryTest, ASharedPhotoCopyGoesOnlyWithItsLastReference) {
    options.OPT_SaveAppDataFiles = true;
    const QString shared = home.DataDir() + "0.jpg";
    WriteFileBytes(shared, "jpeg");
    TMyVKItems post = Post("1", kNow.date(), {});
    post.UserAttach = {{"photo", shared, "", ""}};
    const QString original = queue.AddHistoryItem(post);
    const QString copy = queue.AddHistoryItem(post);
    queue.AddHistoryItem(Post("other", kNow.date(), {}));

    // Published with OPT_DelOnSend, or deleted: the copy still needs the photo.
    queue.DelHistoryItem(queue.GetID(original));
    EXPECT_TRUE(QFileInfo::exists(shared));

    // Deleted by the user: kept while Ctrl+Z can bring it back.
    queue.DelHistoryItem(queue.GetID(copy), true);
    EXPECT_TRUE(QFileInfo::exists(shared));
    ASSERT_NE(queue.LastDeleted(), nullptr);
    EXPECT_EQ(queue.RestoreLastDeleted(), copy);
    EXPECT_EQ(queue.GetID(copy), 0);  // back where it was, under its key
    EXPECT_EQ(queue.Item(0).UserAttach.value(0).FileName, shared);
    EXPECT_EQ(queue.RestoreLastDeleted(), QString());  // once

    // A later undoable removal ends the earlier one's chance: then the photo goes.
    queue.DelHistoryItem(queue.GetID(copy), true);
    EXPECT_TRUE(QFileInfo::exists(shared));
    queue.DelHistoryItem(0, true);
    EXPECT_FALSE(QFileInfo::exists(shared));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.LastDeleted()->ClubID, "other");
}

TEST_F(PostHistoryTest, CleanAllEmptiesTheQueueButKeysGoOn) {
    queue.AddHistoryItem(Post("1", kNow.date(), {}));
    queue.CleanAll();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.AddHistoryItem(Post("1", kNow.date(), {})), "1");
}

}  // namespace

// Guids tell VK that a repeated call is the same publication: they must never repeat, across
// threads too (a queue is loaded on several), and keep the form of a random UUID.
TEST(NewPostGuidTest, GuidsAreDistinctRandomUuidsOnEveryThread) {
    QSet<QString> seen;
    auto collect = [](int count) {
        QStringList guids;
        for (int i = 0; i < count; ++i) guids << NewPostGuid();
        return guids;
    };
    QStringList fromOtherThread;
    std::thread other([&] { fromOtherThread = collect(5000); });
    const QStringList here = collect(5000);
    other.join();
    for (const QString& guid : here + fromOtherThread) {
        ASSERT_EQ(guid.size(), 32) << qPrintable(guid);
        const QUuid uuid =
            QUuid::fromString(QStringLiteral("{%1-%2-%3-%4-%5}")
                                  .arg(guid.mid(0, 8), guid.mid(8, 4), guid.mid(12, 4),
                                       guid.mid(16, 4), guid.mid(20, 12)));
        EXPECT_EQ(uuid.version(), QUuid::Random) << qPrintable(guid);
        EXPECT_EQ(uuid.variant(), QUuid::DCE) << qPrintable(guid);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 10000);
}
