// The list of the VK posts the program made: what a file cut short, an older file or a later
// write leave of it.

#include "publish/vk_post_ledger.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class VKPostLedgerTest : public TempHomeTest {
protected:
    QString File() const { return home.Path() + "/vk-posts.dat"; }
};

TEST_F(VKPostLedgerTest, ALineCutShortIsNoPostAndTheNextOneStartsOnALineOfItsOwn) {
    // The program was killed as it wrote "123_4588": the file ends in "123_45".
    WriteFileBytes(File(), "123_4501\n123_4501 guid-a\n123_45");
    TVKPostLedger ledger(File());
    EXPECT_TRUE(ledger.Contains("123", "4501"));
    EXPECT_FALSE(ledger.Contains("123", "45"));
    EXPECT_TRUE(ledger.Add("123", "4590", "guid-b").isEmpty());
    const TVKPostLedger again(File());
    EXPECT_TRUE(again.Contains("123", "4590"));
    EXPECT_FALSE(again.Contains("123", "45"));
    EXPECT_EQ(again.PostsFor("123", "guid-b"), QStringList{"4590"});
}

TEST_F(VKPostLedgerTest, APublicationsOwnPostsAreNotClaimedForItsLookUps) {
    // An older file names no publications: every post stays claimed.
    WriteFileBytes(File(), "123_1\n456_2\ngarbage\n123_x\n");
    TVKPostLedger ledger(File());
    ledger.Add("123", "3", "guid-a");
    ledger.Add("123", "4", "guid-a");
    ledger.Add("123", "5", "guid-b");
    ledger.Add("123", "5", "guid-a");  // the first publication that took a post keeps it
    QStringList others = ledger.PostsOf("123", {"guid-a"});
    others.sort();
    EXPECT_EQ(others, (QStringList{"1", "5"}));
    QStringList own = TVKPostLedger(File()).PostsFor("123", "guid-a");
    own.sort();
    EXPECT_EQ(own, (QStringList{"3", "4"}));
    EXPECT_EQ(TVKPostLedger(File()).PostsOf("456"), QStringList{"2"});
}

}  // namespace

namespace {

// A write that fails (a full disk, a file that cannot be opened) keeps the posts in memory, and
// a later try writes them all, in order, without cutting into the lines already there.
TEST_F(VKPostLedgerTest, PostsAFailedWriteKeptGoToTheFileWithTheNextTry) {
    WriteFileBytes(File(), "123_1\n");
    TVKPostLedger ledger(File());
    QFile::remove(File());
    ASSERT_TRUE(QDir().mkdir(File()));  // the file cannot be opened for now
    EXPECT_FALSE(ledger.Add("123", "2", "guid-a").isEmpty());
    EXPECT_FALSE(ledger.Add("123", "3", "guid-a").isEmpty());
    EXPECT_TRUE(ledger.Contains("123", "2"));  // kept in memory meanwhile
    EXPECT_TRUE(ledger.HasUnwritten());
    EXPECT_FALSE(ledger.WriteUnwritten().isEmpty());
    ASSERT_TRUE(QDir().rmdir(File()));
    WriteFileBytes(File(), "123_1\n123_");  // and a line cut short before it
    EXPECT_TRUE(ledger.WriteUnwritten().isEmpty());
    EXPECT_FALSE(ledger.HasUnwritten());
    const TVKPostLedger again(File());
    EXPECT_TRUE(again.Contains("123", "1"));
    QStringList own = again.PostsFor("123", "guid-a");
    own.sort();
    EXPECT_EQ(own, (QStringList{"2", "3"}));
    EXPECT_TRUE(ledger.WriteUnwritten().isEmpty());  // nothing left: nothing written twice
    EXPECT_EQ(ReadFileBytes(File()).count("123_2\n"), 1);
}

}  // namespace
