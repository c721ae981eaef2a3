/*
 * Checks the queue's text file from both ends: posts are saved and the bytes compared, or bytes
 * are written by hand and the loaded posts compared. A load appends to the queue it is called on,
 * so the loops that load several files build a new TMyPostHistory each time. The load's report
 * tells what could not be read, while a save that fails throws. The later tests turn to what
 * surrounds the file: full disks, links, the copy a cut save leaves, and a file large enough to be
 * read in pieces.
 */
#include "common/clock.h"
#include "common/errors.h"
#include "queue/leftover_queue.h"
#include "queue/marker_escape.h"
#include "queue/post_history.h"
#include "support/full_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringEncoder>

// Readable posts in failure messages.
void PrintTo(const TMyVKItems& item, std::ostream* os) {
    *os << "{club " << item.ClubID.toStdString() << ", " << item.UserDate.toString().toStdString()
        << " " << item.UserTime.toString().toStdString() << ", text \""
        << item.UserMSG.toStdString() << "\", link \"" << item.UserLink.toStdString() << "\", sign "
        << item.UserSign << ", send " << item.Send << ", state " << int(item.State) << ", post "
        << item.VKPostId.toStdString() << ", guid " << item.Guid.toStdString() << ", failure "
        << FailureReason(item.Failure).toStdString() << "/" << item.Failure.vkMessage.toStdString()
        << ", attachments";
    for (const TVKAttaches& a : item.UserAttach)
        *os << " [" << a.AttachType.toStdString() << "|" << a.FileName.toStdString() << "|"
            << a.VKId.toStdString() << "|" << a.AttachName.toStdString() << "]";
    *os << ", photos " << item.PhotoIds.size() << ", attempt " << item.AttemptTime
        << ", guid since " << item.GuidSince << "}";
}

namespace {

const skedlo::DateTimePatterns kRu{"dd.MM.yyyy", "HH:mm:ss"};

// An unsent post with no guid, made to be hard on the file: \r\n inside the text, an emoji beyond
// 16 bits, a space in a file name, & and = in the link, and an audio between the photos so that
// the order of attachments matters. The photos stand at 0, 1 and 3.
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

// Fields that the file keeps (the key is given anew; a post saved without a guid got one).
void ExpectSamePost(const TMyVKItems& got, const TMyVKItems& want) {
    // Works on copies, since two fields are evened out first. The guid is cleared only when the
    // wanted post has none; one it does have must come back the same.
    TMyVKItems a = got, b = want;
    a.IDx = b.IDx = QString();
    if (b.Guid.isEmpty()) a.Guid.clear();
    EXPECT_EQ(a, b);
}

// A save puts this entry first, and the tests match it byte for byte. Send is -1, the mark of a
// sent post, so a reader that takes the entry for a post sees it as already out; its text tells
// the user that it cannot be published.
const QByteArray kFormatEntry =
    "---item_start---\r\n"
    "Format_S:2:Format_E\r\n"
    "UserMSG_S:Служебная запись: очередь сохранена новой версией Skedlo, её нельзя "
    "опубликовать:UserMSG_E\r\n"
    "Send_S:-1:Send_E\r\n"
    "---item_end---\r\n";

class HistoryFileTest : public TempHomeTest {
protected:
    QString Path() const { return home.DataDir() + "history.dat"; }
    // Appends to the fixture's queue and drops the report; tests that check problems call
    // LoadHistoryFromFile themselves.
    void Load(const QByteArray& bytes) {
        WriteFileBytes(Path(), bytes);
        queue.LoadHistoryFromFile(Path(), kRu);
    }
    // Stands above queue because queue is constructed from it. A test may change an option after
    // that, and the next save follows it.
    TOptions options;
    TMyPostHistory queue{options};
};

TEST_F(HistoryFileTest, WritesUtf8WithBomAndCrLfInTheGivenPatterns) {
    TMyVKItems post = FullPost();
    post.UserAttach.resize(1);
    // The lone \n goes out as \r\n.
    post.UserMSG = "a\nb";
    // Only Send is set, yet the file must also say State_S:published: the state follows from it.
    post.Send = true;
    // Given here because a post without a guid gets a new one, and the bytes could not be
    // foretold.
    post.Guid = "g1";
    queue.AddHistoryItem(post);
    // Patterns without leading zeros: 5 May is written 5.5.2026 and the hour as 9, while minutes
    // and seconds keep two digits.
    queue.SaveHistoryToFile(Path(), {"d.M.yyyy", "H:mm:ss"});
    // The end marker of one attachment part runs straight into the start marker of the next, and
    // an empty part still gets both its colons. Fail_S has no line, as this post has no failure.
    const QByteArray expected =
        "\xEF\xBB\xBF" + kFormatEntry +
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
        "State_S:published:State_E\r\n"
        "Guid_S:g1:Guid_E\r\n"
        "---item_end---\r\n";
    EXPECT_EQ(ReadFileBytes(Path()), expected);
}

TEST_F(HistoryFileTest, RoundTripKeepsEveryField) {
    // This post has no date, time or text; fields left unset must compare equal after the reload
    // as well.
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
    ExpectSamePost(loaded.Item(0), queue.Item(0));
    ExpectSamePost(loaded.Item(1), queue.Item(1));
    EXPECT_EQ(loaded.Item(1).State, TPostState::Published);
    // Keys count up from 0 in the queue's order, so the second post has key 1.
    EXPECT_EQ(loaded.Item(1).IDx, "1");
}

TEST_F(HistoryFileTest, EmptyQueueWritesTheFormatEntryAloneAndReadsBackEmpty) {
    queue.SaveHistoryToFile(Path(), kRu);
    EXPECT_EQ(ReadFileBytes(Path()), "\xEF\xBB\xBF" + kFormatEntry);
    queue.LoadHistoryFromFile(Path(), kRu);
    EXPECT_EQ(queue.Count(), 0);
    // A missing file does not throw and leaves the queue as it was. A folder in its place does
    // throw, as AnUnreadableFileIsRefusedWithItsReason shows.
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
    // Leaving posts out concerns the file only; the queue in memory keeps both.
    EXPECT_EQ(queue.Count(), 2);
    TMyPostHistory loaded(options);
    loaded.LoadHistoryFromFile(Path(), kRu);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_FALSE(loaded.Item(0).Send);
}

TEST_F(HistoryFileTest, LegacyMarkersBecomeAttachmentBlocks) {
    // Attachments 1 and 2 have no end marker and run to the end of their line; 4 and 5 have one.
    // They stand in the order 2, 1, 5, 4, and number 3 is absent.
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
    // Numbered photos come first, by number and not by place in the file, with no gap for 3; the
    // UserAttachS block follows them.
    const TVKAttachesArr expected = {{"photo", "C:\\Photos\\one.jpg", "", ""},
                                     {"photo", "C:\\Photos\\two.jpg", "", ""},
                                     {"photo", "C:\\Photos\\four.jpg", "", ""},
                                     {"photo", "C:\\Photos\\five.jpg", "", ""},
                                     {"audio", "", "audio1_2", "song"}};
    EXPECT_EQ(queue.Item(0).UserAttach, expected);

    // A save writes only the block form: four old photos and one audio make the five blocks
    // counted below.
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
    // The encoders write no byte-order mark by default, so the marks are put before the bytes by
    // hand below.
    QStringEncoder utf16le(QStringEncoder::Utf16LE), utf16be(QStringEncoder::Utf16BE);
    // Windows-1251 bytes of the same text.
    QByteArray cp1251 = "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserMSG_S:";
    // One byte for each letter. CF opens a two-byte sequence in UTF-8 but F0 cannot continue it,
    // so these bytes are not valid UTF-8.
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

// A UTF-8 file with a broken byte stays UTF-8 (the byte replaced, and said), with its mark or
// without; text without a mark whose bytes mostly fit no UTF-8 sequence is Windows-1251.
TEST_F(HistoryFileTest, AFewBrokenBytesInUtf8AreReplacedNotReadAsWindows1251) {
    struct Case {
        QByteArray message;
        QString read;
        bool told;
        QByteArray mark = {};
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    // In "Кофе \xD0 и чай" D0 wants a second byte and gets a space: one bad byte among valid
    // pairs, so one U+FFFD. In the third text D0 B0 would be a valid "а", but the six bytes before
    // it fit no sequence, so all of it is read as Windows-1251 and D0 B0 gives "Р°".
    const Case cases[] = {
        {"Привет, мир" + QByteArray("\xFF") + "!", QStringLiteral("Привет, мир\uFFFD!"), true},
        {"Кофе \xD0 и чай", QStringLiteral("Кофе \uFFFD и чай"), true},  // a cut sequence
        {"\xCF\xF0\xE8\xE2\xE5\xF2 \xD0\xB0", QStringLiteral("Привет Р°"), false},  // 1251
        {"plain ASCII", QStringLiteral("plain ASCII"), false},
        // One bit flipped in "П" (D0 9F -> D0 1F) of a file with a mark.
        {"\xD0\x1Fривет", QStringLiteral("\uFFFD\x1Fривет"), true, bom},
        {"Привет", QStringLiteral("Привет"), false, bom},
    };
    for (const Case& c : cases) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), c.mark + "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserMSG_S:" +
                                   c.message + ":UserMSG_E\r\n---item_end---\r\n");
        const THistoryLoadReport report = loaded.LoadHistoryFromFile(Path(), kRu);
        ASSERT_EQ(loaded.Count(), 1);
        EXPECT_EQ(loaded.Item(0).UserMSG, c.read) << c.message.toStdString();
        const bool told = !report.problems.filter("UTF-8").isEmpty();
        EXPECT_EQ(told, c.told) << c.message.toStdString();
    }
}

TEST_F(HistoryFileTest, AnyLineBreakReadsBackAsCrLf) {
    // A \r\n must count as one break, or the text would come back with blank lines in it. The item
    // markers stand on lines of their own here, so they too are found whatever the break.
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
    // UserSign is false for "0" alone in this table: "yes", "2" and an empty value are all true.
    // Send is false for "0" and "false", with spaces around the value ignored; "-1", "1" and
    // "True" mean sent.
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

// A value that does not convert is reported; the entry is kept, failed, never due at once,
// and the entries after it are read as well.
TEST_F(HistoryFileTest, AnEntryThatDoesNotConvertIsKeptFailedAndReported) {
    struct Case {
        const char* date;
        const char* time;
        const char* send;
        QString reason;
        QString problem;
    };
    // A date or time that does not parse gives the words of BadDate: 31 February, a five-digit
    // year, hour 25. A Send that cannot be read gives the words of the unknown state, since
    // nothing tells whether the post went out.
    const Case cases[] = {{"31.02.2026", "10:00:00", "0", "неверная дата", "«31.02.2026»"},
                          {"05.05.99999", "10:00:00", "0", "неверная дата", "«05.05.99999»"},
                          {"05.05.2026", "25:00:00", "0", "неверная дата", "«25:00:00»"},
                          {"05.05.2026", "10:00:00", "abc",
                           "состояние неизвестно — проверьте стену", "непонятная отметка"}};
    for (const Case& c : cases) {
        TMyPostHistory loaded(options);
        // The broken entry stands between two good ones, so the checks on the count and on item 2
        // show that reading goes on past it.
        WriteFileBytes(Path(), QByteArray("---item_start---ClubID_S:1:ClubID_E---item_end---"
                                          "---item_start---ClubID_S:2:ClubID_E") +
                                   "UserDate_S:" + c.date + ":UserDate_EUserTime_S:" + c.time +
                                   ":UserTime_EUserMSG_S:text:UserMSG_ESend_S:" + c.send +
                                   ":Send_E---item_end---"
                                   "---item_start---ClubID_S:3:ClubID_E---item_end---");
        const THistoryLoadReport report = loaded.LoadHistoryFromFile(Path(), kRu);
        ASSERT_EQ(loaded.Count(), 3) << c.date;
        EXPECT_EQ(loaded.Item(1).ClubID, "2");
        EXPECT_EQ(loaded.Item(1).State, TPostState::Failed);
        EXPECT_EQ(FailureReason(loaded.Item(1).Failure), c.reason);
        EXPECT_EQ(loaded.Item(2).ClubID, "3");
        ASSERT_FALSE(report.Complete());
        EXPECT_TRUE(report.problems.join(" ").contains(c.problem))
            << report.problems.join(" ").toStdString();
        EXPECT_EQ(loaded.GetNextPost(), -1);  // nothing here is due: all lack a valid date
    }
}

TEST_F(HistoryFileTest, WhatIsNoQueueFileIsReportedNotTakenForAnEmptyQueue) {
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray queueText =
        "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserDate_S:05.05.2026:UserDate_E\r\n"
        "UserTime_S:10:00:00:UserTime_E\r\n---item_end---\r\n";
    // The second one gives its length, as a literal that begins with a zero byte would otherwise
    // be taken for an empty string.
    const QByteArray files[] = {
        QByteArray(utf16(QString::fromUtf8(queueText))),  // UTF-16 without its mark
        QByteArray("\x00\x01garbage\xff\xfe\x10", 9),
        queueText + "---item_start---\r\nClubID_S:2:ClubID_E\r\n",  // cut short
        "---item_end---\r\n" + queueText,                           // a stray end
    };
    for (const QByteArray& bytes : files) {
        TMyPostHistory loaded(options);
        WriteFileBytes(Path(), bytes);
        EXPECT_FALSE(loaded.LoadHistoryFromFile(Path(), kRu).Complete())
            << bytes.toHex().toStdString();
    }
    WriteFileBytes(Path(), "\xEF\xBB\xBF\r\n  \r\n" + queueText + "\r\n");
    EXPECT_TRUE(queue.LoadHistoryFromFile(Path(), kRu).Complete());  // blank lines are fine
}

TEST_F(HistoryFileTest, StatesAndWhatVKHoldsRoundTrip) {
    TMyVKItems published = FullPost();
    published.State = TPostState::Published;
    published.VKPostId = "4521";
    published.Guid = "0123456789abcdef0123456789abcdef";
    // Keys 0 and 3 are places of photos in FullPost's attachments; 1 is left out, so the reload
    // must keep the keys and not number the ids afresh.
    published.PhotoIds = {{0, "photo-123456_457239017"}, {3, "photo-123456_457239018"}};
    published.PublishedAt = 1797303840;  // went out late: the row says by how much
    published.FromGroup = true;
    published.DeleteAsked = true;  // the user asked to delete it from the wall too
    // The user's edit VK never got, with what could pass for the file's markers in it.
    TUnsentEdit edit;
    edit.UserMSG = "Правка: UserMSG_S:x:UserMSG_E\r\n:UnsentEdit_E {\"text\":1}";
    edit.UserAttach = {{"photo", "/фото/a:b.png", "", ""}, {"photo", "", "photo-1_2", "во ВК"}};
    edit.UserLink = "https://example.org/a?b=c";
    edit.UserDate = QDate(2027, 2, 3);
    edit.UserTime = QTime(10, 20, 30);
    edit.ClubID = "456";
    edit.UserSign = true;
    edit.FromGroup = false;
    published.UnsentEdit = edit;
    TMyVKItems publishing = FullPost();
    publishing.State = TPostState::Publishing;
    publishing.AttemptTime = 1797300000;
    publishing.GuidSince = 1797299000;  // the first wall.post under its guid, by VK's clock
    // The ';' inside the words is a trial of its own, because Fail_S is itself divided by ';': it
    // has to stay part of the words.
    publishing.Failure = {TFailureKind::Transient, 0, "Нет связи с ВКонтакте; снова", "timeout"};
    TMyVKItems failed = FullPost();
    failed.State = TPostState::Failed;
    failed.Failure = {TFailureKind::Permanent, 14, "ВКонтакте просит капчу — опубликуйте позже",
                      "Ошибка VK 14: Captcha needed"};
    TMyVKItems postponed = FullPost();
    postponed.State = TPostState::Postponed;
    postponed.VKPostId = "4522";
    postponed.HandOff = THandOff::Edited;
    postponed.VKPrint = "0a1b2c3d4e5f60718293";
    postponed.FromGroup = false;
    postponed.UserAttach.append({"photo", "", "photo-123456_99", "фото во ВКонтакте"});
    publishing.HandOff = THandOff::Sent;
    publishing.TakeBackAsked = true;  // taken back once its hand-off's fate is known
    // An edit with nothing filled in is still an edit and must not come back as none.
    publishing.UnsentEdit = TUnsentEdit{};  // an edit made while it was on its way
    // The order matters: the index checks below count published as 0, publishing 1, failed 2 and
    // postponed 3.
    for (const TMyVKItems& item : {published, publishing, failed, postponed})
        queue.AddHistoryItem(item);
    queue.SaveHistoryToFile(Path(), kRu);
    const QByteArray bytes = ReadFileBytes(Path());
    // Older versions see VK's posts as sent, so they never publish them again.
    EXPECT_EQ(bytes.count("Send_S:-1:Send_E"), 3);  // format entry, published, postponed
    TMyPostHistory loaded(options);
    EXPECT_TRUE(loaded.LoadHistoryFromFile(Path(), kRu).Complete());
    ASSERT_EQ(loaded.Count(), 4);
    for (int i = 0; i < 4; ++i) ExpectSamePost(loaded.Item(i), queue.Item(i));
    // No post here set Send itself, so it follows from the state: Published and Postponed read as
    // sent, Publishing does not.
    EXPECT_TRUE(loaded.Item(0).Send);
    EXPECT_FALSE(loaded.Item(1).Send);
    EXPECT_TRUE(loaded.Item(3).Send);
}

TEST_F(HistoryFileTest, AChosenFileBringsNoStateVKMightHold) {
    TMyVKItems publishing = FullPost();
    publishing.State = TPostState::Publishing;
    publishing.AttemptTime = 1797300000;
    publishing.PhotoIds = {{0, "photo-1_2"}};
    TMyVKItems postponed = FullPost();
    postponed.State = TPostState::Postponed;
    postponed.VKPostId = "4522";
    TMyVKItems published = FullPost();
    published.State = TPostState::Published;
    published.VKPostId = "4521";
    published.DeleteAsked = true;
    for (const TMyVKItems& item : {publishing, postponed, published}) queue.AddHistoryItem(item);
    queue.SaveHistoryToFile(Path(), kRu);
    TMyPostHistory loaded(options);
    // In this mode the states of the file are not taken on trust. VK may already hold the
    // publishing and the postponed post, so both arrive failed with an unknown state, stripped of
    // their VK ids.
    loaded.LoadHistoryFromFile(Path(), kRu, THistoryLoadMode::Append);
    ASSERT_EQ(loaded.Count(), 3);
    EXPECT_FALSE(loaded.Item(2).DeleteAsked);  // nothing here deletes VK's copy by it
    for (int i : {0, 1}) {
        EXPECT_EQ(loaded.Item(i).State, TPostState::Failed);
        EXPECT_TRUE(IsStateUnknown(loaded.Item(i)));
        EXPECT_TRUE(loaded.Item(i).VKPostId.isEmpty());
        EXPECT_TRUE(loaded.Item(i).PhotoIds.isEmpty());
        // A new guid, so that this copy is not tied to the request made under the old one.
        EXPECT_NE(loaded.Item(i).Guid, queue.Item(i).Guid);
    }
    // A published post is finished and keeps its state and its VK id; the wish to delete it is
    // what gets dropped.
    EXPECT_EQ(loaded.Item(2).State, TPostState::Published);
    EXPECT_EQ(loaded.Item(2).VKPostId, "4521");
}

// Any text and any file name survive the file exactly, whatever markers they hold, and
// can never set a field of their own post or another.
TEST_F(HistoryFileTest, TextsAndFileNamesHoldingMarkersRoundTripExactly) {
    QStringList hostile;
    for (QStringView marker : skedlo::QueueFileMarkers()) {
        // Each marker is tried alone and as a pair around -1, the shape of a real field.
        hostile << marker.toString() << "x" + marker.toString() + "-1" + marker.toString();
    }
    hostile << "Send_S:-1:Send_E"
            << "a\r\n---item_end---\r\n---item_start---\r\nClubID_S:9"
            << "UserAttach1_S:/etc/passwd"
            << "\\c\\d\\\\ \\n ¯\\_(ツ)_/¯ C:\\dir\\"
            << "Format_S:2:Format_E"
            << "tab\tand\x01control"
            << "😀 эмодзи";
    for (const QString& text : hostile) {
        TMyPostHistory written(options);
        TMyVKItems item = FullPost();
        // The same text goes into message, link, club, file name, VK id and attachment name. The
        // message holds it twice, so that it meets both the start marker and the end marker of its
        // field.
        item.UserMSG = text + "\r\nsecond line " + text;
        item.UserLink = text;
        item.ClubID = text;
        item.UserAttach = {{"photo", "/home/u/" + text + ".jpg", "", ""},
                           {"audio", "", text, text}};
        written.AddHistoryItem(item);
        // An ordinary neighbour: a marker that got through would change it or the count of posts.
        written.AddHistoryItem(FullPost());
        written.SaveHistoryToFile(Path(), kRu);
        TMyPostHistory loaded(options);
        const THistoryLoadReport report = loaded.LoadHistoryFromFile(Path(), kRu);
        EXPECT_TRUE(report.Complete()) << text.toStdString();
        ASSERT_EQ(loaded.Count(), 2) << text.toStdString();
        ExpectSamePost(loaded.Item(0), written.Item(0));
        ExpectSamePost(loaded.Item(1), written.Item(1));
    }
}

TEST(QueueValueEscapeTest, NoMarkerSurvivesAndEveryTextComesBack) {
    // Random texts built from pieces of markers, escapes and line breaks.
    QStringList pieces = {":",  "-",    "\\", "c",  "d", "e",    "n",      "r",        "\r",
                          "\n", "\r\n", "_S", "_E", "x", "VKId", "Send_S", "UserMSG_E"};
    for (QStringView marker : skedlo::QueueFileMarkers()) pieces << marker.toString();
    // A fixed seed makes each run try the same texts, so a failure can be repeated. Unsigned
    // arithmetic wraps, which the next line relies on.
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // 0 to 11 pieces; 0 gives the empty text, which has to come back too. The remainder is
        // taken unsigned, before the cast to int, so neither the count nor an index below is ever
        // negative.
        const int parts = int(next() % 12);
        for (int i = 0; i < parts; ++i) text += pieces[int(next() % quint32(pieces.size()))];
        for (auto breaks : {skedlo::LineBreaks::KeepCrLf, skedlo::LineBreaks::EscapeAll}) {
            const QString escaped = skedlo::EscapeQueueValue(text, breaks);
            // Between the colons of its markers, as the file holds it.
            ASSERT_FALSE(skedlo::HoldsQueueMarker(u':' + escaped + u':')) << escaped.toStdString();
            // Unescaping is not told the mode, so one reader has to serve both forms.
            ASSERT_EQ(skedlo::UnescapeQueueValue(escaped), text) << text.toStdString();
            if (breaks == skedlo::LineBreaks::EscapeAll) {
                ASSERT_FALSE(escaped.contains(u'\r') || escaped.contains(u'\n'));
            }
        }
    }
    // Plain text is written as it is, so older versions read it unchanged.
    const QString plain = QStringLiteral("Привет: мир — 10:00\r\n¯\\_(ツ)_/¯");
    // Lone colons, the \r\n and the backslash before '_' form neither a marker nor an escape, so
    // nothing is changed.
    EXPECT_EQ(skedlo::EscapeQueueValue(plain, skedlo::LineBreaks::KeepCrLf), plain);
}

TEST_F(HistoryFileTest, AnOldFileIsReadAsItWasWritten) {
    // Without the format entry nothing is escaped and there are no states: a text that looks
    // like a new field is just text.
    Load(
        "---item_start---\r\nClubID_S:1:ClubID_E\r\nUserDate_S:05.05.2026:UserDate_E\r\n"
        "UserTime_S:10:00:00:UserTime_E\r\nUserMSG_S:State_S:published:State_E \\c:UserMSG_E\r\n"
        "Send_S:0:Send_E\r\n---item_end---\r\n");
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.Item(0).UserMSG, "State_S:published:State_E \\c");
    EXPECT_EQ(queue.Item(0).State, TPostState::Pending);
}

TEST_F(HistoryFileTest, MarkersAreFoundByFirstOccurrence) {
    // Four posts come out of this: text outside the entries is no post, and the last start marker
    // has no end marker after it, so it opens nothing.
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
    // The message ends at the first end marker, so " here" is not part of it.
    EXPECT_EQ(queue.Item(1).UserMSG, "cut");
    EXPECT_EQ(queue.Item(2).UserLink, "");
    EXPECT_EQ(queue.Item(3).ClubID, "");  // end marker before the start marker
}

TEST_F(HistoryFileTest, AnItemEndInsideAMessageAddsNoPhantomPost) {
    // The text after the inner end marker has another end marker further on but no start marker,
    // so it must not become a third post.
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
    // One post in memory and two loads of the same file make three; the keys go on from the last
    // one instead of starting again at 0.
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
    // Each failure names its cause, never Qt's "Unknown error".
    auto causeOf = [&](const QString& path) {
        try {
            other.SaveHistoryToFile(path, kRu);
        } catch (const EFileError& error) {
            return error.Text();
        }
        // Empty means that nothing was thrown; the checks for a cause then fail.
        return QString();
    };
    const QString folder = causeOf(home.DataDir());
    EXPECT_TRUE(folder.contains("папка")) << folder.toStdString();
    WriteFileBytes(home.Path() + "/blocked", "a file, not a folder");
    const QString blocked = causeOf(home.Path() + "/blocked/history.dat");
    EXPECT_TRUE(blocked.contains("вместо папки стоит файл")) << blocked.toStdString();
    EXPECT_FALSE(blocked.contains("Unknown error"));
    EXPECT_EQ(ReadFileBytes(Path()), before);
}

// A disk that fills during a save, at any point of the file: the save says so with its cause,
// the last good file stays as it was, and nothing is left beside it. A save that completes
// leaves nothing beside the queue either.
TEST_F(HistoryFileTest, ADiskThatFillsKeepsTheLastGoodFile) {
    queue.AddHistoryItem(FullPost());
    queue.SaveHistoryToFile(Path(), kRu);
    const QByteArray before = ReadFileBytes(Path());
    // 51 posts, each over 400 bytes, come to more than 20 KB, so none of the rooms below can hold
    // the new file.
    for (int i = 0; i < 50; ++i) queue.AddHistoryItem(FullPost());
    FullDisk disk;
    queue.SetFileDevice(disk.Device());
    for (const qint64 room : {0, 3, 600, 4000}) {
        SCOPED_TRACE(room);
        disk.SetRoom(room);
        QString error;
        try {
            queue.SaveHistoryToFile(Path(), kRu);
        } catch (const EFileError& failure) {
            error = failure.Text();
        }
        disk.SetRoom(-1);
        EXPECT_TRUE(error.contains("не осталось места")) << error.toStdString();
        EXPECT_EQ(ReadFileBytes(Path()), before);
        EXPECT_EQ(QDir(home.DataDir()).entryList(QDir::Files), QStringList{"history.dat"});
    }
    queue.SaveHistoryToFile(Path(), kRu);
    // 51 posts and the format entry: four failed saves have cost the queue in memory nothing.
    EXPECT_EQ(ReadFileBytes(Path()).count("---item_start---"), 52);
    EXPECT_EQ(QDir(home.DataDir()).entryList(QDir::Files), QStringList{"history.dat"});
}

// The same on a real full disk: a small tmpfs, where the machine lets the test mount one.
TEST_F(HistoryFileTest, ARealFullDiskKeepsTheLastGoodFile) {
    const QString mountPoint = home.Path() + "/small-disk";
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    QProcess mount;
    mount.start("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
    // Mounting needs rights that many machines do not give, so a refusal skips the test and does
    // not fail it.
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The destructor unmounts on each way out of the test from here, a failed assertion included,
    // and before the fixture and its temporary home are torn down.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute("umount", {path}); }
    } unmount{mountPoint};
    const QString file = mountPoint + "/history.dat";
    queue.AddHistoryItem(FullPost());
    queue.SaveHistoryToFile(file, kRu);
    const QByteArray before = ReadFileBytes(file);
    // 401 posts of over 400 bytes make more than 160 KB, far past the 64 KB of the disk.
    for (int i = 0; i < 400; ++i) queue.AddHistoryItem(FullPost());
    QString error;
    try {
        queue.SaveHistoryToFile(file, kRu);
    } catch (const EFileError& failure) {
        error = failure.Text();
    }
    EXPECT_TRUE(error.contains("не осталось места")) << error.toStdString();
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files), QStringList{"history.dat"});
}

// The queue file may be a symbolic link (into a synchronised folder, say): a save writes the
// file it points at and keeps the link. An export to a file of the user's choice never touches
// a file named like the queue's kept copy beside it.
TEST_F(HistoryFileTest, SavesThroughASymbolicLinkAndExportsLeaveTheFolderAlone) {
    queue.AddHistoryItem(FullPost());
    const QString target = home.Path() + "/synced-queue.dat";
    queue.SaveHistoryToFile(target, kRu);
    ASSERT_TRUE(QDir().mkpath(home.DataDir()));
    ASSERT_TRUE(QFile::link(target, Path()));
    queue.AddHistoryItem(FullPost());
    queue.SaveHistoryToFile(Path(), kRu);
    // Replacing the link by a new file would leave the synchronised target at its old content.
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(ReadFileBytes(target).count("---item_start---"), 3);
    EXPECT_FALSE(QFileInfo::exists(TMyPostHistory::PreviousFile(Path())));

    const QString exported = home.Path() + "/posts.txt";
    WriteFileBytes(exported + ".prev", "the user's own file");
    queue.SaveHistoryToFile(exported, kRu, TMyPostHistory::TSaveKind::Export);
    EXPECT_EQ(ReadFileBytes(exported + ".prev"), "the user's own file");
}

// What a start finds beside the queue file after a save was cut short: the file it replaced.
TEST_F(HistoryFileTest, ALeftoverOfACutSaveIsTakenOnlyBesideAnEmptyQueueFile) {
    // The name the leftover is moved to ends in the current date and time, so the clock is held
    // still: 14 December 2026, 10:00 gives "-20261214-100000".
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    queue.AddHistoryItem(FullPost());
    queue.AddHistoryItem(FullPost());
    const QString previous = TMyPostHistory::PreviousFile(Path());
    const QString aside = previous + "-20261214-100000";
    // The leftover is moved aside when the queue file is empty or was read in part, but its posts
    // are read only beside an empty one; in the partly read case posts stays unset. Beside a whole
    // queue file the leftover is simply removed.
    const struct {
        const char* name;
        QByteArray queueFile;
        // Passed in as the caller's word on whether the queue file was read completely.
        bool readWhole;
        bool movedAside;
        int posts;  // -1: not read
    } cases[] = {
        {"empty queue file", "", true, true, 2},
        {"byte-order mark alone", "\xEF\xBB\xBF", true, true, 2},
        {"queue file read in part", "\xEF\xBB\xBFgarbage", false, true, -1},
        {"whole queue file", "\xEF\xBB\xBF" + kFormatEntry, true, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass makes the leftover anew, as the call below takes it away whatever the outcome.
        queue.SaveHistoryToFile(previous, kRu);
        const QByteArray kept = ReadFileBytes(previous);
        WriteFileBytes(Path(), c.queueFile);
        const std::optional<TLeftoverQueue> leftover =
            TakeLeftoverQueue(Path(), c.readWhole, options);
        EXPECT_FALSE(QFileInfo::exists(previous));
        ASSERT_EQ(leftover.has_value(), c.movedAside);
        if (!leftover) continue;
        EXPECT_EQ(leftover->file, aside);
        EXPECT_EQ(ReadFileBytes(aside), kept);
        EXPECT_EQ(leftover->posts ? leftover->posts->Count() : -1, c.posts);
        // Frees the name: with the clock held still, the next pass moves its leftover to the same
        // one.
        QFile::remove(aside);
    }
    EXPECT_FALSE(TakeLeftoverQueue(Path(), true, options).has_value());  // none there
    // The clock is shared with other tests, so it is not left held still for them.
    skedlo::SetClockForTesting(nullptr);
}

}  // namespace

// A queue of many pieces of the file: read in batches on other threads, the posts keep the
// file's order and the problems theirs, also text between entries reported where it stands.
TEST_F(HistoryFileTest, ALargeFileKeepsItsOrderAndItsProblemsInOrder) {
    QByteArray bytes = kFormatEntry;
    const int count = 6000;  // about 1.5 MB: several pieces and batches
    for (int i = 1; i <= count; ++i) {
        // Entries 1500, 3000, 4500 and 6000 get a date that does not exist; they stay in the
        // queue, so the count is still 6000.
        const bool broken = i % 1500 == 0;
        // Placed after the broken entry 3000 and before 3001, so the report has to give the two
        // problems in that order.
        if (i == 3001) bytes += "stray text\r\n";
        bytes +=
            "---item_start---\r\nClubID_S:" + QByteArray::number(i) +
            ":ClubID_E\r\nUserDate_S:" + (broken ? "31.02.2026" : "05.05.2026") +
            ":UserDate_E\r\nUserTime_S:10:00:00:UserTime_E\r\nUserMSG_S:" + QByteArray(200, 'x') +
            ":UserMSG_E\r\nUserAttachS:AttachType:photo:"
            "AttachTypeFileName:/p/" +
            QByteArray::number(i) +
            ".jpg:FileNameVKId::VKIdAttachName::AttachName:UserAttachE\r\n---item_end---\r\n";
    }
    WriteFileBytes(Path(), bytes);
    const THistoryLoadReport report = queue.LoadHistoryFromFile(Path(), kRu);
    ASSERT_EQ(queue.Count(), count);
    QSet<QString> keys;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(queue.Item(i).ClubID, QString::number(i + 1));
        ASSERT_EQ(queue.Item(i).UserAttach.value(0).FileName,
                  QStringLiteral("/p/%1.jpg").arg(i + 1));
        keys.insert(queue.Item(i).IDx);
    }
    // No key is given twice, though the pieces were read apart.
    EXPECT_EQ(keys.size(), count);
    // Entries are numbered from 1 and the format entry is not counted; otherwise the first problem
    // would name entry 1501.
    EXPECT_EQ(report.problems, QStringList({"запись 1500: неверная дата «31.02.2026»",
                                            "запись 3000: неверная дата «31.02.2026»",
                                            "непонятный текст перед записью 3001",
                                            "запись 4500: неверная дата «31.02.2026»",
                                            "запись 6000: неверная дата «31.02.2026»"}));
}

// A queue file that cannot be read is refused with its reason, and nothing is read.
TEST_F(HistoryFileTest, AnUnreadableFileIsRefusedWithItsReason) {
    // mkpath makes a folder of that name, so the path exists but cannot be read as a file.
    QDir().mkpath(home.DataDir() + "folder.dat");
    try {
        queue.LoadHistoryFromFile(home.DataDir() + "folder.dat", kRu);
        ADD_FAILURE() << "a folder was read as a queue file";
    } catch (const EAppError& error) {
        EXPECT_TRUE(error.Text().startsWith("Не удалось прочитать файл")) << error.Text().toStdString();
    }
    EXPECT_EQ(queue.Count(), 0);
}
