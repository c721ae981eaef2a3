#include "ui/main/drop_import.h"
#include "common/clock.h"
#include "common/settings_store.h"
#include "support/recording_prompts.h"
#include "ui/main/main_window.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

namespace {

TEST(SplitTextIntoPostsTest, CutsAtLinesWithThreeStars) {
    struct Case {
        QString text;
        QStringList posts;
    };
    // LF, CR LF and a lone CR all end a line, and a post comes back with CR LF before each of its
    // lines, the first included. Only a line that is just three stars cuts: "see *** here" stays
    // text. Blocks that are empty or hold nothing but white space give no post, so "***\r***\rx"
    // yields one post, not three.
    const Case cases[] = {
        {"first\n***\nsecond\nline two", {"\r\nfirst", "\r\nsecond\r\nline two"}},
        {"first\r\n***\r\nsecond\r\nline two\r\n", {"\r\nfirst", "\r\nsecond\r\nline two"}},
        {"***\r***\rx", {"\r\nx"}},
        {"a\nsee *** here\nb", {"\r\na", "\r\nb"}},
        {"  \n\t\n***\n \n", {}},
        {"only one block\n  indented", {"\r\nonly one block\r\n  indented"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextIntoPosts(c.text), c.posts) << c.text.toStdString();
}

// The last path has its dot in a folder name, so the extension must be taken from the file name
// alone. GIF is refused although it is an image.
TEST(KindOfDroppedFileTest, ByExtensionInAnyCase) {
    EXPECT_EQ(KindOfDroppedFile("/a/notes.TXT"), DroppedKind::Text);
    EXPECT_EQ(KindOfDroppedFile("/a/photo.Jpeg"), DroppedKind::Image);
    EXPECT_EQ(KindOfDroppedFile("/a/p.bmp"), DroppedKind::Image);
    EXPECT_EQ(KindOfDroppedFile("/a/p.gif"), DroppedKind::Unsupported);
    EXPECT_EQ(KindOfDroppedFile("/a.txt/noext"), DroppedKind::Unsupported);
}

class DropTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        form = std::make_unique<TMainForm>(client);
        // Some entries are planned for the clock's own 10:00 and so are due at once; a running
        // timer could publish them in the middle of a test.
        form->TimerSend->stop();
    }
    void TearDown() override {
        // The form works through the base fixture's client, so it goes first.
        form.reset();
        StandinTest::TearDown();
    }
    // Drops the files on the window the way the windowing system does: a drag enters, then
    // drops.
    void Drop(const QStringList& files) {
        // windowHandle() is null until the native window exists, and showing the form creates it.
        form->show();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPointF at(form->width() / 2.0, form->height() / 2.0);
        // Qt hands a drop to the widget that took the drag enter before it, so the drop alone
        // would reach nobody.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &drop);
        // The community is checked with VK first, off the window's thread.
        QElapsedTimer timer;
        timer.start();
        // The limit of ten seconds turns an import that never ends into failed expectations
        // instead of a hanging test.
        while (form->IsImporting() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // QImage::save makes no folders, so the tests with pictures first put an empty file here and
    // then save the image over it.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = home.Path() + "/drop/" + name;
        WriteFileBytes(path, bytes);
        return path;
    }
    RecordingPrompts answers;
    std::unique_ptr<TMainForm> form;
};

TEST_F(DropTest, WithoutACommunityNothingIsImported) {
    form->Options.OPT_Msg_DragDropFinish = true;
    Drop({File("a.txt", "text")});
    // The refusal stops the import but not the closing message, which the option asks for, hence
    // two messages in this order.
    EXPECT_EQ(form->VKHistory->Count(), 0);
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_TRUE(answers.messages[0].startsWith("Не указан ИД сообщества"));
    EXPECT_EQ(answers.messages[1], "Drag and Drop добавление файлов - завершено");
}

TEST_F(DropTest, ImagesTextsAndUnsupportedFilesInOneDrop) {
    home.WriteSettings({"ClubLink=sz:123"});
    const QString image = File("photo.PNG", {});
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(image, "PNG"));
    // Five paths go in and three entries come out: one for the photo and two for the text, cut at
    // the stars. The text starts with a UTF-8 byte order mark, which must not show up in the first
    // post.
    Drop({image, File("posts.txt", "\xEF\xBB\xBFпервый\r\n***\r\nвторой"),
          File("anim.gif", "GIF89a"), home.Path() + "/drop", home.Path() + "/missing.txt"});
    ASSERT_EQ(form->VKHistory->Count(), 3);
    const TMyVKItems& photoPost = form->VKHistory->Item(0);
    EXPECT_EQ(photoPost.ClubID, "123");
    ASSERT_EQ(photoPost.UserAttach.size(), 1);
    EXPECT_EQ(photoPost.UserAttach[0].FileName, image);  // not copied with the option off
    EXPECT_TRUE(photoPost.UserMSG.isEmpty());
    EXPECT_EQ(form->VKHistory->Item(1).UserMSG, "\r\nпервый");
    EXPECT_TRUE(form->VKHistory->Item(2).UserAttach.isEmpty());
    EXPECT_EQ(answers.messages.size(), 1);  // the GIF; folders and missing files are passed over
    EXPECT_TRUE(answers.messages[0].startsWith("Данный формат не поддерживается"));
}

TEST_F(DropTest, CopiesPhotosAndSpacesPostsAnHourApartWithSaveDT) {
    home.WriteSettings({"ClubLink=sz:123"});
    form->Options.OPT_SaveAppDataFiles = true;
    form->Options.OPT_SaveDT = true;
    form->Options.OPT_AddOneHour = true;
    // Each entry is planned an hour after LastPostDT and then moves it on: 10:00 gives 11:00 for
    // the photo, 12:00 and 13:00 for the two texts, and 13:00 is what remains.
    form->LastPostDT = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    const QString image = File("p.jpg", {});
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(image, "JPG"));
    Drop({image, File("t.txt", "a\n***\nb")});
    ASSERT_EQ(form->VKHistory->Count(), 3);
    // The entry points at the copy in the data folder, no longer at the dropped file.
    EXPECT_EQ(form->VKHistory->Item(0).UserAttach[0].FileName, home.DataDir() + "0.jpg");
    EXPECT_TRUE(QFileInfo::exists(home.DataDir() + "0.jpg"));
    EXPECT_EQ(form->VKHistory->Item(0).UserTime, QTime(11, 0));
    EXPECT_EQ(form->VKHistory->Item(1).UserTime, QTime(12, 0));
    EXPECT_EQ(form->VKHistory->Item(2).UserTime, QTime(13, 0));
    EXPECT_EQ(form->LastPostDT, QDateTime(QDate(2026, 12, 14), QTime(13, 0)));

    form->Options.OPT_SaveDT = false;  // the posts of a drop are spread all the same
    Drop({File("u.txt", "c\n***\nd")});
    // This drop goes on from the 13:00 left by the first one.
    EXPECT_EQ(form->VKHistory->Item(3).UserTime, QTime(14, 0));
    EXPECT_EQ(form->VKHistory->Item(4).UserTime, QTime(15, 0));
    EXPECT_TRUE(answers.questions.isEmpty());  // the hour comes from the options
}

TEST_F(DropTest, WithoutAddOneHourTheDropAsksTheSpacingOnceAndSaysWhatItAdded) {
    home.WriteSettings({"ClubLink=sz:123"});
    // An index into the offered list, where 0 is the hour.
    answers.choice = 1;  // every 30 minutes
    Drop({File("t.txt", "a\n***\nb\n***\nc")});
    ASSERT_EQ(form->VKHistory->Count(), 3);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_EQ(answers.questions[0], "Добавляется записей: 3. С каким промежутком их публиковать?");
    EXPECT_EQ(answers.offered[0], "Через 1 час");
    const QDateTime start(QDate(2026, 12, 14), QTime(10, 0));
    // The first post takes the current time itself, and the spacing counts from there: 10:00,
    // 10:30, 11:00. The summary below names the first and the last of these.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PlannedTime(form->VKHistory->Item(i)), start.addSecs(1800 * i));
    EXPECT_EQ(form->LastImportSummary(),
              "Добавлено записей: 3, с " +
                  skedlo::FormatDateTimeForPeople(start, skedlo::SystemPatterns()) + " по " +
                  skedlo::FormatDateTimeForPeople(start.addSecs(3600), skedlo::SystemPatterns()));
    answers.choice = -1;  // closed without an answer: an hour
    Drop({File("u.txt", "d\n***\ne")});
    // Entries 3 and 4 belong to this drop. The second of them is at 11:00, so the count began
    // again at the clock's 10:00 and not after the earlier drop's last post.
    EXPECT_EQ(PlannedTime(form->VKHistory->Item(4)), start.addSecs(3600));
}

TEST_F(DropTest, ACommunityLinkIsTurnedIntoItsIdOncePerDrop) {
    home.WriteSettings(
        {"ClubLink=sz:https://" + QString::fromStdString(standin->HttpsHost()) + "/club_name"});
    Drop({File("a.txt", "one\n***\ntwo"), File("b.txt", "three")});
    ASSERT_EQ(form->VKHistory->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form->VKHistory->Item(i).ClubID, "123");
    // Two files with three posts cost a single lookup, whose answer serves the whole drop.
    EXPECT_EQ(standin->Requests("/method/groups.getById").size(), 1u);
    // Each import is in the queue file at once.
    EXPECT_EQ(ReadFileBytes(home.DataDir() + "history.dat").count("State_S:pending:State_E"), 3);
}

TEST_F(DropTest, ACommunityVKDoesNotKnowImportsNothing) {
    home.WriteSettings({"ClubLink=sz:no_such_community"});
    Drop({File("a.txt", "one\n***\ntwo")});
    EXPECT_EQ(form->VKHistory->Count(), 0);
    // The check comes before any post is made, so there is one message for the drop and not one
    // for each post.
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("ВКонтакте не знает сообщество"));
}

}  // namespace
