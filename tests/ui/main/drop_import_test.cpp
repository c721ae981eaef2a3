/*
 * Checks how dropped files become queued posts, first through plain functions run over tables of
 * cases, then through the real main window. The window tests share a fixture whose Drop sends drag
 * events, answers the import dialog from a timer and waits until the import ends. Drop leaves what
 * the dialog offered in fixture members, so a test reads them after the call, together with the
 * queue in VKHistory and the recorded messages. Those members describe the latest dialog, while
 * messages pile up over the whole test.
 */
#include "plan/drop_import.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/settings_store.h"
#include "support/recording_prompts.h"
#include "ui/main/form_drop_import.h"
#include "ui/main/main_window.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTimeEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// A line that merely contains three stars also separates, so "a\nsee *** here\nb" gives two posts
// and the words around the stars are lost. LF, CRLF and a lone CR all end a line, and the lines of
// a post are joined again with CRLF. Blocks without text give no post, but indentation inside a
// post stays.
TEST(SplitTextIntoPostsTest, CutsAtLinesWithThreeStars) {
    struct Case {
        QString text;
        QStringList posts;
    };
    const Case cases[] = {
        {"first\n***\nsecond\nline two", {"first", "second\r\nline two"}},
        {"first\r\n***\r\nsecond\r\nline two\r\n", {"first", "second\r\nline two"}},
        {"***\r***\rx", {"x"}},
        {"a\nsee *** here\nb", {"a", "b"}},
        {"  \n\t\n***\n \n", {}},
        {"only one block\n  indented", {"only one block\r\n  indented"}},
        // Blank lines around a separator belong to no post; those inside one stay.
        {"\n\nfirst\n\n***\n\n  \nsecond\n\nafter a gap\n\n",
         {"first", "second\r\n\r\nafter a gap"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitTextIntoPosts(c.text), c.posts) << c.text.toStdString();
}

// The summary takes the first line that has more than spaces and trims it. The 80-letter line
// comes out as 67 letters plus the ellipsis, 68 characters in all.
TEST(DroppedPostSummaryTest, FirstLineWithTextAndPhotoCount) {
    EXPECT_EQ(DroppedPostSummary({"\r\n  \r\n  Заголовок  \r\nтекст", {}}), "Заголовок");
    EXPECT_EQ(DroppedPostSummary({{}, {{"photo", "/a.jpg", {}, {}}}}), "(без текста) · фото: 1");
    EXPECT_EQ(DroppedPostSummary({QString(80, u'я'), {}}), QString(67, u'я') + "…");
}

// A post of the table: its text, or the names of its photos ("a b c").
QString Described(const TDroppedPost& post) {
    // For a text post only the first photo is named, as in "a +p", so a second one would go
    // unnoticed in the table.
    if (!post.text.isEmpty())
        return post.attaches.isEmpty() ? post.text : post.text + " +" + post.attaches[0].FileName;
    QStringList names;
    for (const TVKAttaches& attach : post.attaches) names << attach.FileName;
    return names.join(' ');
}

// Posts as the table writes them: "=text" a text post, "=text+p" a text with a photo, any
// other word a dropped image of that name.
QList<TDroppedPost> Posts(const QStringList& words) {
    QList<TDroppedPost> posts;
    for (const QString& word : words) {
        if (!word.startsWith('=')) {
            posts.append({{}, {{"photo", word, {}, {}}}});
        } else if (word.contains('+')) {
            // The text is cut from the word without its "=", the photo name from the whole word:
            // "=a+p" gives the text "a" and the photo "p".
            posts.append(
                {word.mid(1).section('+', 0, 0), {{"photo", word.section('+', 1), {}, {}}}});
        } else {
            posts.append({word.mid(1), {}});
        }
    }
    return posts;
}

// Both ends are included, so Numbered(1, 10) has ten names; with from above to the list is empty.
QStringList Numbered(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) names << QString::number(i);
    return names;
}

// Later images move up to the first image of their group. With a, 1 to 5, b, 6 to 12, the images 6
// to 10 join 1 to 5 ahead of b; 11 opens a new group and so stands after b, where it was dropped.
TEST(GatherImagesTest, ImagesMakePostsOfUpToTenEachWhereTheirFirstStood) {
    struct Case {
        QStringList dropped;
        QStringList posts;
    };
    const Case cases[] = {
        {{}, {}},
        {{"=a", "=b"}, {"a", "b"}},
        {{"1"}, {"1"}},
        {{"1", "2", "3"}, {"1 2 3"}},
        {Numbered(1, 10), {Numbered(1, 10).join(' ')}},
        {Numbered(1, 11), {Numbered(1, 10).join(' '), "11"}},
        {Numbered(1, 23), {Numbered(1, 10).join(' '), Numbered(11, 20).join(' '), "21 22 23"}},
        {{"1", "=a", "2", "3"}, {"1 2 3", "a"}},
        {QStringList{"=a"} + Numbered(1, 5) + QStringList{"=b"} + Numbered(6, 12),
         {"a", Numbered(1, 10).join(' '), "b", "11 12"}},
        // A text with a photo is a text post: its photo stays with it.
        {{"1", "=a+p", "2"}, {"1 2", "a +p"}},
    };
    for (const Case& c : cases) {
        QStringList posts;
        for (const TDroppedPost& post : GatherImages(Posts(c.dropped), 10))
            posts << Described(post);
        EXPECT_EQ(posts, c.posts) << c.dropped.join(' ').toStdString();
    }
}

TEST(KindOfDroppedFileTest, ByExtensionInAnyCase) {
    EXPECT_EQ(KindOfDroppedFile("/a/notes.TXT"), DroppedKind::Text);
    EXPECT_EQ(KindOfDroppedFile("/a/photo.Jpeg"), DroppedKind::Image);
    EXPECT_EQ(KindOfDroppedFile("/a/p.bmp"), DroppedKind::Image);
    EXPECT_EQ(KindOfDroppedFile("/a/p.gif"), DroppedKind::Unsupported);
    // A dot in a folder's name must not be taken for the file's extension.
    EXPECT_EQ(KindOfDroppedFile("/a.txt/noext"), DroppedKind::Unsupported);
}

class DropTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // A fixed clock makes the proposed time exact: at 10:00 on the 14th the dialog offers
        // 10:10 on the 15th.
        skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        // The window is built on client, so it comes after the base SetUp and is destroyed before
        // the base TearDown.
        form = std::make_unique<TMainForm>(client);
        // Drop runs the event loop for a while, and this timer must not fire during it.
        form->Controller().TimerSend->stop();
    }
    void TearDown() override {
        form.reset();
        StandinTest::TearDown();
    }
    // Drops the files on the window the way the windowing system does: a drag enters, then
    // drops. `onDialog` answers the import dialog (none: it is cancelled).
    void Drop(const QStringList& files, std::function<void(TFormDropImport&)> onDialog = {}) {
        // The window has to be shown first, because windowHandle() is null until the native window
        // exists.
        form->show();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPointF at(form->width() / 2.0, form->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event must precede the drop: Qt passes a drop on to the widget that took the
        // drag when it entered.
        QApplication::sendEvent(form->windowHandle(), &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->windowHandle(), &drop);
        // The count is compared with the one left by the previous Drop, or 0 at the start, so a
        // test that changes the queue by other means between two drops would fail here.
        EXPECT_EQ(form->Controller().VKHistory->Count(), countBefore);  // nothing before the dialog's OK
        dialogsShown = 0;
        // The dialog appears only while events are being processed, so a timer looks for it every
        // 5 ms and answers it from inside the event loop.
        QTimer watcher;
        watcher.setInterval(5);
        bool answered = false;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TFormDropImport*>(QApplication::activeModalWidget());
            // The dialog can stay open after its answer while the community is checked; without
            // the flag, later ticks would answer it again.
            if (dialog == nullptr || answered) return;
            answered = true;
            ++dialogsShown;
            // Recorded before onDialog runs, so these are the dialog's own proposals and not what
            // the test enters. If no dialog appears, they keep the values of the previous drop and
            // only dialogsShown, then 0, tells.
            shownPosts.clear();
            for (int i = 0; i < dialog->PostList->count(); ++i)
                shownPosts << dialog->PostList->item(i)->text();
            offeredClub = dialog->EditClub->text();
            offeredFirst = dialog->FirstTime();
            if (onDialog) {
                onDialog(*dialog);
            } else {
                dialog->reject();
            }
        });
        watcher.start();
        QElapsedTimer timer;
        timer.start();
        // The drop event only starts the import; the dialog and the rest happen in this loop. It
        // gives up after 10 seconds without reporting a failure, which is left to the checks of
        // the test.
        while (form->IsImporting() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        countBefore = form->Controller().VKHistory->Count();
    }
    // Confirms the dialog, optionally with another community, and waits for VK's check.
    static std::function<void(TFormDropImport&)> Accept(const QString& club = {}) {
        // A null club keeps the community the dialog offers, while an empty but non-null one would
        // clear the field. The name is captured by value because the lambda runs after Accept has
        // returned. OkClick may return while the check is still going on; the waiting is done by
        // Drop's loop.
        return [club](TFormDropImport& dialog) {
            if (!club.isNull()) dialog.EditClub->setText(club);
            dialog.OkClick();
        };
    }
    // Writes the file and returns its full path. Images are first written empty and then
    // overwritten by QImage::save, which does not create folders itself.
    QString File(const QString& name, const QByteArray& bytes) {
        const QString path = home.Path() + "/drop/" + name;
        WriteFileBytes(path, bytes);
        return path;
    }
    RecordingPrompts answers;
    std::unique_ptr<TMainForm> form;
    int countBefore = 0;
    int dialogsShown = 0;
    QStringList shownPosts;
    QString offeredClub;
    QDateTime offeredFirst;
};

TEST_F(DropTest, ADropQueuesNothingUntilTheDialogIsConfirmed) {
    form->Controller().Options.OPT_Msg_DragDropFinish = true;
    form->Controller().Options.OPT_SaveAppDataFiles = true;
    const QString image = File("p.jpg", {});
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(image, "JPG"));
    Drop({File("a.txt", "text\n***\n\nСуббота: анонс\nвторая строка"), image});
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(shownPosts, (QStringList{"text", "Суббота: анонс", "(без текста) · фото: 1"}));
    EXPECT_EQ(offeredClub, "");  // no community used before: none is assumed
    // Tomorrow at the proposal's time (now + 10 minutes, up to five), never now.
    EXPECT_EQ(offeredFirst, QDateTime(QDate(2026, 12, 15), QTime(10, 10)));
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "0.jpg"));  // no copy for a cancelled drop
    // The closing message comes even though the dialog was cancelled.
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(answers.messages[0], "Добавление перетащенных файлов завершено");

    // Without a community the dialog says so and stays open.
    Drop({File("b.txt", "one")}, [](TFormDropImport& dialog) {
        dialog.OkClick();
        EXPECT_TRUE(dialog.isVisible());
        // The dialog has to be closed here, or Drop would wait out its 10 seconds.
        dialog.reject();
    });
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    // Index 1, because the message of the first drop is still in the list at 0.
    EXPECT_EQ(answers.messages[1], "Укажите сообщество, в которое добавить записи");
}

TEST_F(DropTest, ImagesTextsAndUnsupportedFilesInOneDrop) {
    const QString image = File("photo.PNG", {});
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(image, "PNG"));
    // The text begins with a UTF-8 byte order mark, which must not end up in the first post. Posts
    // keep the order of the drop: the photo is item 0, the two texts are items 1 and 2.
    Drop({image, File("posts.txt", "\xEF\xBB\xBFпервый\r\n***\r\nвторой"),
          File("anim.gif", "GIF89a"), home.Path() + "/drop", home.Path() + "/missing.txt"},
         Accept("123"));
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3);
    const TMyVKItems& photoPost = form->Controller().VKHistory->Item(0);
    EXPECT_EQ(photoPost.ClubID, "123");
    ASSERT_EQ(photoPost.UserAttach.size(), 1);
    EXPECT_EQ(photoPost.UserAttach[0].FileName, image);  // not copied with the option off
    EXPECT_TRUE(photoPost.UserMSG.isEmpty());
    EXPECT_EQ(form->Controller().VKHistory->Item(1).UserMSG, "первый");  // no line break before the text
    EXPECT_TRUE(form->Controller().VKHistory->Item(2).UserAttach.isEmpty());
    EXPECT_EQ(answers.messages.size(), 1);  // the GIF; folders and missing files are passed over
    EXPECT_TRUE(answers.messages[0].startsWith("Данный формат не поддерживается"));
}

TEST_F(DropTest, PostsGoFromTheChosenTimeAtTheChosenSpacing) {
    form->Controller().Options.OPT_SaveAppDataFiles = true;
    form->Controller().Options.OPT_SaveDT = true;
    const QString image = File("p.jpg", {});
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(image, "JPG"));
    const QDateTime first(QDate(2026, 12, 19), QTime(9, 30));
    Drop({image, File("t.txt", "a\n***\nb")}, [&](TFormDropImport& dialog) {
        dialog.EditClub->setText("123");
        dialog.FirstDate->setDate(first.date());
        dialog.FirstTimeOfDay->setTime(first.time());
        // Three posts at 30 minutes from 9:30 go out at 9:30, 10:00 and 10:30, hence first plus
        // 3600 seconds for the last one below.
        dialog.Spacing->setCurrentIndex(0);  // 30 minutes
        dialog.OkClick();
    });
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3);
    EXPECT_EQ(form->Controller().VKHistory->Item(0).UserAttach[0].FileName, home.DataDir() + "0.jpg");
    EXPECT_TRUE(QFileInfo::exists(home.DataDir() + "0.jpg"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PlannedTime(form->Controller().VKHistory->Item(i)), first.addSecs(1800 * i));
    EXPECT_EQ(form->Controller().LastPostDT, first.addSecs(3600));
    EXPECT_EQ(form->LastImportSummary(),
              "Добавлено записей: 3, с " +
                  skedlo::FormatDateTimeForPeople(first, skedlo::SystemPatterns()) + " по " +
                  skedlo::FormatDateTimeForPeople(first.addSecs(3600), skedlo::SystemPatterns()));
    // The community confirmed is offered next time, visibly.
    Drop({File("u.txt", "c")});
    EXPECT_EQ(offeredClub, "Кофейня на углу");  // by the name VK gave
}

TEST_F(DropTest, ACommunityLinkIsTurnedIntoItsIdOncePerDrop) {
    Drop({File("a.txt", "one\n***\ntwo"), File("b.txt", "three")},
         Accept("https://" + QString::fromStdString(standin->HttpsHost()) + "/club_name"));
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form->Controller().VKHistory->Item(i).ClubID, "123");
    // Two files and three posts share one lookup of the link.
    EXPECT_EQ(standin->Requests("/method/groups.getById").size(), 1u);
    // Each import is in the queue file at once.
    EXPECT_EQ(ReadFileBytes(home.DataDir() + "history.dat").count("State_S:pending:State_E"), 3);
}

TEST_F(DropTest, AllImagesMayGoIntoPostsOfTenPhotos) {
    QStringList images;
    for (int i = 1; i <= 12; ++i) {
        images << File(QString("p%1.png").arg(i), {});
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(images.last(), "PNG"));
    }
    QStringList gathered;
    bool noteShown = false;
    QString note;
    Drop(images + QStringList{File("t.txt", "текст")}, [&](TFormDropImport& dialog) {
        EXPECT_FALSE(dialog.ImagesInOnePost->isHidden());
        // Before the click each file is its own post: 12 images and 1 text. Afterwards the list
        // has three rows, read at once, so the click must rebuild it immediately.
        EXPECT_EQ(dialog.PostList->count(), 13);
        dialog.ImagesInOnePost->click();
        for (int i = 0; i < dialog.PostList->count(); ++i)
            gathered << dialog.PostList->item(i)->text();
        noteShown = !dialog.ImagesNote->isHidden();
        note = dialog.ImagesNote->text();
        Accept("123")(dialog);
    });
    EXPECT_EQ(gathered,
              (QStringList{"(без текста) · фото: 10", "(без текста) · фото: 2", "текст"}));
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(note,
              "Изображений 12, а ВКонтакте принимает в записи не больше 10: получится 2 записи "
              "по 10 изображений, в последней — 2");
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3);
    ASSERT_EQ(form->Controller().VKHistory->Item(0).UserAttach.size(), 10);
    // Gathering keeps the drop order: the tenth photo closes the first post, and the twelfth is
    // the second photo of the next one.
    EXPECT_EQ(form->Controller().VKHistory->Item(0).UserAttach[9].FileName, images[9]);
    ASSERT_EQ(form->Controller().VKHistory->Item(1).UserAttach.size(), 2);
    EXPECT_EQ(form->Controller().VKHistory->Item(1).UserAttach[1].FileName, images[11]);
    EXPECT_EQ(form->Controller().VKHistory->Item(2).UserMSG, "текст");

    // One image has nothing to gather.
    bool offered = true;
    Drop({images[0]}, [&](TFormDropImport& dialog) {
        offered = !dialog.ImagesInOnePost->isHidden();
        dialog.reject();
    });
    EXPECT_FALSE(offered);
}

TEST_F(DropTest, TheCommunityIsShownAndTypedByItsName) {
    TCommunityNames::Instance().Remember("123", "Кофейня на углу");
    TCommunityNames::Instance().Remember("456", "Булочная");
    // Written after the window was built, so the dialog must read the setting when the files are
    // dropped. It holds an id, yet the field shows the name remembered for it.
    WriteRegString("ClubLink", "456");
    // Typed in lower case on purpose: the name is matched without regard to case.
    Drop({File("a.txt", "one")}, Accept("кофейня на углу"));
    EXPECT_EQ(offeredClub, "Булочная");
    ASSERT_EQ(form->Controller().VKHistory->Count(), 1);
    EXPECT_EQ(form->Controller().VKHistory->Item(0).ClubID, "123");
    EXPECT_EQ(ReadRegString("ClubLink"), "123");  // the id: a name may change
    // A name the program does not know gets a message, and the dialog stays.
    Drop({File("b.txt", "two")}, [](TFormDropImport& dialog) {
        dialog.EditClub->setText("Пекарня");
        dialog.OkClick();
        // An unknown name is refused on the spot, without starting a check.
        EXPECT_FALSE(dialog.IsChecking());
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_EQ(offeredClub, "Кофейня на углу");
    EXPECT_EQ(form->Controller().VKHistory->Count(), 1);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(
        answers.messages[0].startsWith("Сообщество с названием «Пекарня» программе не "
                                       "известно"))
        << answers.messages[0].toStdString();
}

TEST_F(DropTest, ACommunityVKDoesNotKnowImportsNothing) {
    Drop({File("a.txt", "one\n***\ntwo")}, [](TFormDropImport& dialog) {
        dialog.EditClub->setText("no_such_community");
        dialog.OkClick();
        QElapsedTimer timer;
        timer.start();
        // Unlike an unknown name, this one does start a check, so events are processed until the
        // answer arrives; rejecting earlier would close the dialog before the message. Neither of
        // the two posts may reach the queue.
        while (dialog.IsChecking() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        dialog.reject();
    });
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("ВКонтакте не знает сообщество"));
}

}  // namespace
