#include "common/errors.h"
#include "queue/post_history.h"
#include "support/temp_home.h"

#include <QFileInfo>
#include <QStringEncoder>

namespace {

const skedlo::DateTimePatterns kRu{"dd.MM.yyyy", "HH:mm:ss"};

TMyVKItems FullPost() {
    TMyVKItems item;
    item.ClubID = "123456";
    item.UserDate = QDate(2026, 5, 5);
    item.UserTime = QTime(9, 5, 7);
    item.UserMSG = "Первая строка\r\nвторая 😀 #тег\r\nтретья";
    item.UserAttach = {{"photo", "/home/u/a.jpg", "", ""},
                       {"photo", "/home/u/b c.png", "", ""},
                       {"audio", "", "audio-1_2", "Песня"},
                       {"photo", "/home/u/d.jpg", "", ""}};
    item.UserLink = "https://example.org/page?a=1&b=2";
    item.UserSign = true;
    item.Send = false;
    return item;
}

// Fields that the file keeps (the key is given anew).
void ExpectSamePost(const TMyVKItems& got, const TMyVKItems& want) {
    TMyVKItems a = got, b = want;
    a.IDx = b.IDx = QString();
    EXPECT_EQ(a, b);
}

class HistoryFileTest : public TempHomeTest {
protected:
    QString Path() const { return home.DataDir() + "history.dat"; }
    void Load(const QByteArray& bytes) {
        WriteFileBytes(Path(), bytes);
        queue.LoadHistoryFromFile(Path(), kRu);
    }
    TOptions options;
    TMyPostHistory queue{options};
};

TEST_F(HistoryFileTest, WritesUtf8WithBomAndCrLfInTheGivenPatterns) {
    TMyVKItems post = FullPost();
    post.UserAttach.resize(1);
    post.UserMSG = "a\nb";
    post.Send = true;
    queue.AddHistoryItem(post);
    queue.SaveHistoryToFile(Path(), {"d.M.yyyy", "H:mm:ss"});
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "---item_start---\r\n"
        "ClubID_S:123456:ClubID_E\r\n"
        "UserDate_S:5.5.2026:UserDate_E\r\n"
        "UserTime_S:9:05:07:UserTime_E\r\n"
        "UserMSG_S:a\r\nb:UserMSG_E\r\n"
        "UserAttachS:AttachType:photo:AttachTypeFileName:/home/u/a.jpg:FileNameVKId::VKId"
        "AttachName::AttachName:UserAttachE\r\n"
        "UserLink_S:https://example.org/page?a=1&b=2:UserLink_E\r\n"
        "UserSign_S:1:UserSign_E\r\n"
        "Send_S:-1:Send_E\r\n"
        "---item_end---\r\n";
    EXPECT_EQ(ReadFileBytes(Path()), expected);
}

TEST_F(HistoryFileTest, RoundTripKeepsEveryField) {
    TMyVKItems second;
    second.ClubID = "7";
    second.UserSign = false;
    second.Send = true;
    queue.AddHistoryItem(FullPost());
    queue.AddHistoryItem(second);
    queue.SaveHistoryToFile(Path(), kRu);

    TMyPostHistory loaded(options);
    loaded.LoadHistoryFromFile(Path(), kRu);
    ASSERT_EQ(loaded.Count(), 2);
    ExpectSamePost(loaded.Item(0), FullPost());
    ExpectSamePost(loaded.Item(1), second);
    EXPECT_EQ(loaded.Item(1).IDx, "1");
}

TEST_F(HistoryFileTest, EmptyQueueWritesAnEmptyFileAndReadsBackEmpty) {
    queue.SaveHistoryToFile(Path(), kRu);
    EXPECT_TRUE(QFileInfo::exists(Path()));
    EXPECT_EQ(QFileInfo(Path()).size(), 0);
    queue.LoadHistoryFromFile(Path(), kRu);
    EXPECT_EQ(queue.Count(), 0);
    queue.LoadHistoryFromFile(home.DataDir() + "missing.dat", kRu);
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(HistoryFileTest, PublishedPostsAreLeftOutWhenAsked) {
    TMyVKItems sent = FullPost();
    sent.Send = true;
    queue.AddHistoryItem(sent);
    queue.AddHistoryItem(FullPost());
    options.OPT_SaveDelPosted = true;
    queue.SaveHistoryToFile(Path(), kRu);
    EXPECT_EQ(queue.Count(), 2);
    TMyPostHistory loaded(options);
    loaded.LoadHistoryFromFile(Path(), kRu);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_FALSE(loaded.Item(0).Send);
}

TEST_F(HistoryFileTest, LegacyMarkersBecomeAttachmentBlocks) {
    Load(
        "---item_start---\r\n"
        "ClubID_S:42:ClubID_E\r\n"
        "UserDate_S:05.05.2026:UserDate_E\r\n"
        "UserTime_S:9:00:00:UserTime_E\r\n"
        "UserMSG_S:old post:UserMSG_E\r\n"
        "UserAttach2_S:C:\\Photos\\two.jpg\r\n"
        "UserAttach1_S:C:\\Photos\\one.jpg\r\n"
        "UserAttach5_S:C:\\Photos\\five.jpg:UserAttach5_E\r\n"
        "UserAttach4_S:C:\\Photos\\four.jpg:UserAttach4_E\r\n"
        "UserAttachS:AttachType:audio:AttachTypeFileName::FileNameVKId:audio1_2:VKId"
        "AttachName:song:AttachName:UserAttachE\r\n"
        "UserLink_S::UserLink_E\r\n"
        "UserSign_S:0:UserSign_E\r\n"
        "Send_S:0:Send_E\r\n"
        "---item_end---\r\n");
    ASSERT_EQ(queue.Count(), 1);
    const TVKAttachesArr expected = {{"photo", "C:\\Photos\\one.jpg", "", ""},
                                     {"photo", "C:\\Photos\\two.jpg", "", ""},
                                     {"photo", "C:\\Photos\\four.jpg", "", ""},
                                     {"photo", "C:\\Photos\\five.jpg", "", ""},
                                     {"audio", "", "audio1_2", "song"}};
    EXPECT_EQ(queue.Item(0).UserAttach, expected);

    queue.SaveHistoryToFile(Path(), kRu);
    const QString written = QString::fromUtf8(ReadFileBytes(Path()));
    EXPECT_FALSE(written.contains("UserAttach1_S")) << written.toStdString();
    EXPECT_FALSE(written.contains("UserAttach4_S"));
    EXPECT_EQ(written.count("UserAttachS:"), 5);
    EXPECT_TRUE(
        written.contains("UserAttachS:AttachType:photo:AttachTypeFileName:C:\\Photos\\one.jpg"
                         ":FileNameVKId::VKIdAttachName::AttachName:UserAttachE\r\n"));
}

TEST_F(HistoryFileTest, EncodingIsTakenFromTheBomOrTheBytes) {
    const QString text = QStringLiteral(
        "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserMSG_S:Привет, мир:UserMSG_E\r\n"
        "---item_end---\r\n");
    QStringEncoder utf16le(QStringEncoder::Utf16LE), utf16be(QStringEncoder::Utf16BE);
    // Windows-1251 bytes of the same text.
    QByteArray cp1251 = "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserMSG_S:";
    cp1251 += "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
    cp1251 += ":UserMSG_E\r\n---item_end---\r\n";
    const QByteArray encodings[] = {
        "\xEF\xBB\xBF" + text.toUtf8(),
        text.toUtf8(),
        "\xFF\xFE" + QByteArray(utf16le(text)),
        "\xFE\xFF" + QByteArray(utf16be(text)),
        cp1251,
    };
    for (const QByteArray& bytes : encodings) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), bytes);
        loaded.LoadHistoryFromFile(Path(), kRu);
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Item(0).UserMSG, QStringLiteral("Привет, мир"));
    }
}

TEST_F(HistoryFileTest, AnyLineBreakReadsBackAsCrLf) {
    for (const QByteArray& br : {QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n")}) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), "---item_start---" + br + "UserMSG_S:one" + br + "two" + br +
                                   "three:UserMSG_E" + br + "---item_end---" + br);
        loaded.LoadHistoryFromFile(Path(), kRu);
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Item(0).UserMSG, "one\r\ntwo\r\nthree");
    }
}

TEST_F(HistoryFileTest, FlagsReadByTheirRules) {
    struct Case {
        const char* sign;
        const char* send;
        bool userSign;
        bool sent;
    };
    const Case cases[] = {
        {"1", "-1", true, true},  {"0", "0", false, false},     {"yes", "1", true, true},
        {"", "True", true, true}, {"0", "false", false, false}, {"2", " 0 ", true, false},
    };
    for (const Case& c : cases) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), QByteArray("---item_start---UserSign_S:") + c.sign +
                                   ":UserSign_ESend_S:" + c.send + ":Send_E---item_end---");
        loaded.LoadHistoryFromFile(Path(), kRu);
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Item(0).UserSign, c.userSign) << c.sign;
        EXPECT_EQ(loaded.Item(0).Send, c.sent) << c.send;
    }
}

// A value that does not convert stops the load; what was read before stays.
TEST_F(HistoryFileTest, ConversionFailureKeepsTheEntriesBefore) {
    struct Case {
        const char* date;
        const char* time;
        const char* send;
    };
    const Case cases[] = {{"31.02.2026", "10:00:00", "0"},
                          {"05.05.2026", "25:00:00", "0"},
                          {"05.05.2026", "10:00:00", "abc"}};
    for (const Case& c : cases) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), QByteArray("---item_start---ClubID_S:1:ClubID_E---item_end---"
                                          "---item_start---ClubID_S:2:ClubID_E") +
                                   "UserDate_S:" + c.date + ":UserDate_EUserTime_S:" + c.time +
                                   ":UserTime_EUserMSG_S:text:UserMSG_ESend_S:" + c.send +
                                   ":Send_E---item_end---"
                                   "---item_start---ClubID_S:3:ClubID_E---item_end---");
        EXPECT_THROW(loaded.LoadHistoryFromFile(Path(), kRu), EConvertError) << c.date;
        ASSERT_EQ(loaded.Count(), 2);
        EXPECT_EQ(loaded.Item(0).ClubID, "1");
        EXPECT_EQ(loaded.Item(1).ClubID, "2");  // the entry being read, as far as it got
    }
}

TEST_F(HistoryFileTest, ConversionErrorNamesTheText) {
    WriteFileBytes(Path(), "---item_start---UserDate_S:someday:UserDate_E---item_end---");
    try {
        queue.LoadHistoryFromFile(Path(), kRu);
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_TRUE(error.Text().contains("someday"));
    }
}

TEST_F(HistoryFileTest, MarkersAreFoundByFirstOccurrence) {
    Load(
        "junk before\r\n"
        "---item_start---\r\n---item_end---\r\n"  // no field markers: an empty entry
        "between\r\n"
        "---item_start---UserMSG_S:cut:UserMSG_E here:UserMSG_E---item_end---"
        "---item_start---ClubID_S:5:ClubID_E UserLink_S:no end---item_end---"
        "---item_start---:ClubID_E ClubID_S:x---item_end---"
        "---item_start---after the last end");
    ASSERT_EQ(queue.Count(), 4);
    EXPECT_EQ(queue.Item(0).ClubID, "");
    EXPECT_EQ(queue.Item(0).UserDate, skedlo::DateTimeNumberBaseDay());
    EXPECT_EQ(queue.Item(1).UserMSG, "cut");
    EXPECT_EQ(queue.Item(2).UserLink, "");
    EXPECT_EQ(queue.Item(3).ClubID, "");  // end marker before the start marker
}

TEST_F(HistoryFileTest, AnItemEndInsideAMessageAddsNoPhantomPost) {
    Load(
        "---item_start---ClubID_S:1:ClubID_EUserMSG_S:a ---item_end--- b:UserMSG_E"
        "UserLink_S:l:UserLink_E---item_end---"
        "---item_start---ClubID_S:2:ClubID_E---item_end---");
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Item(0).ClubID, "1");
    EXPECT_EQ(queue.Item(1).ClubID, "2");
}

TEST_F(HistoryFileTest, LoadingTwiceAppendsTwice) {
    queue.AddHistoryItem(FullPost());
    queue.SaveHistoryToFile(Path(), kRu);
    queue.LoadHistoryFromFile(Path(), kRu);
    queue.LoadHistoryFromFile(Path(), kRu);
    ASSERT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.Item(2).IDx, "2");
}

TEST_F(HistoryFileTest, SaveFailuresAreReportedAndTouchNoOtherFile) {
    queue.AddHistoryItem(FullPost());
    queue.SaveHistoryToFile(Path(), kRu);
    const QByteArray before = ReadFileBytes(Path());
    TMyPostHistory other(options);
    EXPECT_THROW(other.SaveHistoryToFile(home.DataDir(), kRu), EFileError);
    WriteFileBytes(home.Path() + "/blocked", "a file, not a folder");
    EXPECT_THROW(other.SaveHistoryToFile(home.Path() + "/blocked/history.dat", kRu), EFileError);
    EXPECT_EQ(ReadFileBytes(Path()), before);
}

}  // namespace
