#include "ui/editor/form_editor.h"
#include "common/community_names.h"
#include "common/settings_store.h"
#include "common/user_communities.h"
#include "publish/post_edit.h"
#include "queue/post_history.h"
#include "support/recording_prompts.h"
#include "support/scoped_time_zone.h"
#include "support/temp_home.h"
#include "ui/common/focus_ring.h"
#include "ui/editor/editor_logic.h"
#include "vkapi/standin_fixture.h"
#include "vkapi/vk_client.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

namespace {

// What the window does with an editor closed by OK: the post goes into the queue.
void StoreIfAccepted(const TFormEditor& editor, TMyPostHistory& queue) {
    if (editor.result() == QDialog::Accepted)
        StoreEditorPost(queue, editor.EditedKey(), editor.Post());
}

// Confirms the editor, waits for VK's answer about the community and queues the post as the
// window does.
void Confirm(TFormEditor& editor, TMyPostHistory& queue) {
    editor.BtnOkClick();
    QElapsedTimer timer;
    timer.start();
    while (editor.IsCheckingCommunity() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    StoreIfAccepted(editor, queue);
}

class FormEditorTest : public TempHomeTest {
protected:
    QStringList Lines(const TFormEditor& editor) const {
        QStringList lines;
        for (int i = 0; i < editor.ListBoxFiles->count(); ++i)
            lines << editor.ListBoxFiles->item(i)->text();
        return lines;
    }
    RecordingPrompts answers;
    TOptions options;
    TMyPostHistory queue{options};
    TVKClient client;
};

TEST_F(FormEditorTest, TheAttachmentListFollowsTheArray) {
    TFormEditor editor(queue, options, client);
    answers.openFiles = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();
    editor.PI_AddImageClick();  // cancelled: nothing
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/a.jpg", "фото: /p/b.jpg", "фото: /p/c.jpg"}));

    editor.ListBoxFiles->setCurrentRow(0);
    editor.BtnUpClick();  // the first line stays
    editor.BtnDownClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/a.jpg", "фото: /p/c.jpg"}));
    EXPECT_EQ(editor.ListBoxFiles->currentRow(), 1);
    editor.ListBoxFiles->setCurrentRow(2);
    editor.BtnDownClick();  // the last line stays
    editor.BtnUpClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/c.jpg", "фото: /p/a.jpg"}));
    editor.BtnDelClick();
    EXPECT_EQ(Lines(editor), (QStringList{"фото: /p/b.jpg", "фото: /p/a.jpg"}));
    ASSERT_EQ(editor.Attaches().size(), 2);
    EXPECT_EQ(editor.Attaches()[0].FileName, "/p/b.jpg");
    EXPECT_EQ(editor.Attaches()[1].FileName, "/p/a.jpg");

    editor.PI_AddMusicClick();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].startsWith("К сожалению добавление музыки"));
    EXPECT_EQ(editor.Attaches().size(), 2);
}

TEST_F(FormEditorTest, SeveralPhotosAtOnceWithTheirThumbnails) {
    TFormEditor editor(queue, options, client);
    QStringList photos;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        photos << home.Path() + "/" + name;
        QImage(200, 100, QImage::Format_RGB32).save(photos.last());
    }
    answers.openFiles = photos;
    editor.PI_AddImageClick();
    ASSERT_EQ(editor.Attaches().size(), 3);
    EXPECT_EQ(editor.Attaches()[2].FileName, photos[2]);
    EXPECT_FALSE(editor.ListBoxFiles->item(0)->icon().isNull());
    EXPECT_EQ(editor.ListBoxFiles->item(0)->icon().availableSizes().value(0), QSize(48, 24));
    answers.openFiles.clear();  // cancelled: nothing more
    editor.PI_AddImageClick();
    EXPECT_EQ(editor.Attaches().size(), 3);
}

TEST_F(FormEditorTest, AnEleventhPhotoIsRefusedWithItsName) {
    TFormEditor editor(queue, options, client);
    editor.MemoText->setPlainText("текст");
    QStringList photos;
    for (int i = 1; i <= 12; ++i) {
        photos << home.Path() + QString("/p%1.png").arg(i);
        QImage(20, 10, QImage::Format_RGB32).save(photos.last());
    }
    answers.openFiles = photos.mid(0, 9);
    editor.PI_AddImageClick();
    EXPECT_TRUE(answers.messages.isEmpty());
    answers.openFiles = photos.mid(9);
    editor.PI_AddImageClick();
    ASSERT_EQ(editor.Attaches().size(), 10);
    EXPECT_EQ(editor.Attaches().last().FileName, photos[9]);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("не больше 10 фото и видео"));
    EXPECT_TRUE(answers.messages[0].contains("p11.png\np12.png"))
        << answers.messages[0].toStdString();

    // A post that came with more (a loaded file) is not saved so.
    TEditorInput input;
    input.clubText = "123";
    input.message = "текст";
    input.attaches = TVKAttachesArr(11, {"photo", photos[0], "", ""});
    EXPECT_EQ(
        CheckEditorInput(input),
        "ВКонтакте принимает в записи не больше 10 фото и видео: уберите лишние (сейчас их 11)");
    input.attaches.removeLast();
    EXPECT_EQ(CheckEditorInput(input), "");
}

// Photos dropped from a file manager onto the text become attachments (never paths in the
// text); what is not a photo is named and left out.
TEST_F(FormEditorTest, PhotosDroppedOntoTheTextBecomeAttachments) {
    TFormEditor editor(queue, options, client);
    editor.show();
    editor.MemoText->setPlainText("текст");
    const QString photo = home.Path() + "/снимок.JPG";
    QImage(60, 40, QImage::Format_RGB32).save(photo, "JPG");
    const QString notes = home.Path() + "/notes.txt";
    QFile(notes).open(QIODevice::WriteOnly);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(notes),
                  QUrl::fromLocalFile(home.Path() + "/gone.png")});
    QWidget* target = editor.MemoText->viewport();
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(editor.MemoText->toPlainText(), "текст");
    ASSERT_EQ(editor.Attaches().size(), 1);
    EXPECT_EQ(editor.Attaches()[0].FileName, photo);
    EXPECT_FALSE(editor.ListBoxFiles->item(0)->icon().isNull());
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("notes.txt"));
    EXPECT_TRUE(answers.messages[0].contains("gone.png"));

    // Text dragged in stays text.
    QMimeData text;
    text.setText(" и ещё");
    QDragEnterEvent textEnter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &textEnter);
    EXPECT_EQ(editor.Attaches().size(), 1);
}

TEST_F(FormEditorTest, TheCounterCountsAsVKAndWarnsOverTheLimit) {
    const std::pair<QString, int> lengths[] = {
        {"", 0},       {"привет", 6},
        {"a\r\nb", 3},  // a stored line break is one character
        {"a\nb", 3},   {QString::fromUtf8("\xF0\x9F\x98\x80!"), 2},  // an emoji is one
    };
    for (const auto& [text, length] : lengths) EXPECT_EQ(PostTextLength(text), length) << length;
    EXPECT_EQ(TextCounterText(1234), QString::fromUtf8("1\u00A0234 / 16\u00A0384"));

    TFormEditor editor(queue, options, client);
    editor.MemoText->setPlainText(QString(kWallPostTextLimit, u'я'));
    EXPECT_TRUE(editor.TextCounter->text().startsWith("16"));
    EXPECT_FALSE(editor.TextCounter->styleSheet().contains("c62828"));
    editor.MemoText->setPlainText(QString(kWallPostTextLimit + 1, u'я'));
    EXPECT_TRUE(editor.TextCounter->styleSheet().contains("c62828"));
}

TEST_F(FormEditorTest, TheCursorStartsWhereTheUserTypesNext) {
    {
        TFormEditor editor(queue, options, client);  // no community yet
        editor.show();
        QApplication::setActiveWindow(&editor);
        EXPECT_EQ(QApplication::focusWidget(), editor.EditClubLink);
    }
    WriteRegString("ClubLink", "123");
    TFormEditor editor(queue, options, client);
    editor.show();
    QApplication::setActiveWindow(&editor);
    EXPECT_EQ(QApplication::focusWidget(), editor.MemoText);
    // Tab leaves the text for the attachments.
    QTest::keyClick(editor.MemoText, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor.ListBoxFiles);
    EXPECT_EQ(editor.MemoText->toPlainText(), "");
}

TEST_F(FormEditorTest, AFailedCheckKeepsEverythingAsItWas) {
    home.WriteSettings({"ClubLink=sz:777"});
    TFormEditor editor(queue, options, client);
    EXPECT_EQ(editor.EditClubLink->text(), "777");  // the last confirmed community
    editor.EditClubLink->setText("555");
    editor.MemoText->setPlainText("   \n ");
    editor.BtnOkClick();
    EXPECT_EQ(answers.messages,
              QStringList{"Не указан контент для добавления (текст или изображения)"});
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(ReadRegString("ClubLink"), "777");
}

TEST_F(FormEditorTest, ConfirmingQueuesThePostAndRemembersTheCommunity) {
    TFormEditor editor(queue, options, client);
    editor.EditClubLink->setText("12345");
    editor.SetDateTime(QDateTime(QDate(2026, 12, 20), QTime(18, 45, 10)));
    editor.MemoText->setPlainText("line one\nline two");
    editor.EditLink->setText("https://example.org");
    Confirm(editor, queue);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_EQ(queue.Count(), 1);
    const TMyVKItems& post = queue.Item(0);
    EXPECT_EQ(post.ClubID, "12345");
    EXPECT_EQ(post.UserDate, QDate(2026, 12, 20));
    EXPECT_EQ(post.UserTime, QTime(18, 45, 10));
    EXPECT_EQ(post.UserMSG, "line one\r\nline two");
    EXPECT_EQ(post.UserLink, "https://example.org");
    EXPECT_EQ(ReadRegString("ClubLink"), "12345");
}

TEST_F(FormEditorTest, AnEditNeverPublishesAgainByItselfButRetriesAFailedPost) {
    TMyVKItems item;
    item.ClubID = "5";
    item.UserMSG = "old";
    item.State = TPostState::Published;
    item.VKPostId = "77";
    item.UserAttach = {{"audio", "", "audio1_2", "song"}, {"photo", "/p/a.jpg", "", ""}};
    queue.AddHistoryItem(item);
    item.State = TPostState::Failed;
    item.VKPostId.clear();
    item.Failure = {TFailureKind::Permanent, 14, "капча", ""};
    item.PhotoIds = {{1, "photo-5_9"}};
    queue.AddHistoryItem(item);
    const QString failedGuid = queue.Item(1).Guid;

    TFormEditor published(queue, options, client);
    published.EditPost(queue.Item(0));
    EXPECT_EQ(Lines(published), (QStringList{"аудио: song", "фото: /p/a.jpg"}));
    published.MemoText->setPlainText("new");
    Confirm(published, queue);
    EXPECT_EQ(queue.Item(0).UserMSG, "new");
    EXPECT_EQ(queue.Item(0).State, TPostState::Published);
    EXPECT_EQ(queue.Item(0).VKPostId, "77");
    EXPECT_EQ(queue.Item(0).VKClub, "5");  // the wall it is on stays named with it
    EXPECT_TRUE(queue.Item(0).Send);

    TFormEditor failed(queue, options, client);
    failed.EditPost(queue.Item(1));
    failed.MemoText->setPlainText("fixed");
    Confirm(failed, queue);
    ASSERT_EQ(queue.Count(), 2);
    const TMyVKItems& retried = queue.Item(1);
    EXPECT_EQ(retried.IDx, "1");
    EXPECT_EQ(retried.UserMSG, "fixed");
    EXPECT_EQ(retried.State, TPostState::Pending);
    EXPECT_TRUE(retried.Failure.IsNone());
    EXPECT_TRUE(retried.PhotoIds.isEmpty());  // the photos may have changed: uploaded anew
    EXPECT_NE(retried.Guid, failedGuid);
    EXPECT_EQ(retried.UserAttach.size(), 2);

    // A post nobody knows VK has stays stopped: only "publish now", which asks, sends it.
    item.Failure = {TFailureKind::Permanent, 0, {}, {}, TFailureCause::UnknownState};
    queue.AddHistoryItem(item);
    const QString unknownGuid = queue.Item(2).Guid;
    TFormEditor unknown(queue, options, client);
    unknown.EditPost(queue.Item(2));
    unknown.MemoText->setPlainText("checked the wall");
    Confirm(unknown, queue);
    EXPECT_EQ(queue.Item(2).UserMSG, "checked the wall");
    EXPECT_TRUE(IsStateUnknown(queue.Item(2)));
    EXPECT_EQ(queue.Item(2).Guid, unknownGuid);
}

// The editor shown as the user's active window, where focus and keys go as for the user.
void ShowActive(TFormEditor& editor) {
    editor.show();
    QApplication::setActiveWindow(&editor);
}

// The dialog's part that has the keyboard (a date or time field rather than its text line).
QWidget* Focused() {
    QWidget* widget = QApplication::focusWidget();
    if (widget != nullptr && qobject_cast<QDateTimeEdit*>(widget->parentWidget()) != nullptr)
        return widget->parentWidget();
    return widget;
}

void ClickInto(QDateTimeEdit* field) {
    auto* line = field->findChild<QLineEdit*>();
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 3, line->height() / 2));
}

void WaitForCheck(TFormEditor& editor) {
    QElapsedTimer timer;
    timer.start();
    while (editor.IsCheckingCommunity() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST_F(FormEditorTest, DigitsTypedAfterAClickOrTabReplaceTheDateOrTime) {
    const QDate day(2025, 3, 15);
    const QTime time(14, 45, 30);
    struct Case {
        bool date;         // typed into the date, else the time
        bool byTab;        // reached with Tab, else clicked
        const char* keys;  // "\t" leaves the field
        QDate newDate;
        QTime newTime;
    };
    const Case cases[] = {
        {true, false, "18122026", QDate(2026, 12, 18), time},
        {true, false, "18.12.2026", QDate(2026, 12, 18), time},
        {true, true, "1.2.2026", QDate(2026, 2, 1), time},
        {true, false, "181226\t", QDate(2026, 12, 18), time},        // read on leaving
        {true, false, "18.13.2026\t", day, time},                    // unreadable: as it was
        {true, false, "1812202601012027", QDate(2027, 1, 1), time},  // each date anew
        {false, false, "0930", day, QTime(9, 30)},
        {false, true, "9:30", day, QTime(9, 30)},
        {false, false, "930\t", day, QTime(9, 30)},
        {false, false, "2561\t", day, time},
    };
    for (const Case& c : cases) {
        TFormEditor editor(queue, options, client);
        editor.SetDateTime(QDateTime(day, time));
        editor.DateTimePicker_Date->setDisplayFormat("dd.MM.yyyy");
        ShowActive(editor);
        QDateTimeEdit* field = c.date ? static_cast<QDateTimeEdit*>(editor.DateTimePicker_Date)
                                      : editor.DateTimePicker_Time;
        if (c.byTab) {
            (c.date ? static_cast<QWidget*>(editor.BtnClose) : editor.DateTimePicker_Date)
                ->setFocus();
            QTest::keyClick(Focused(), Qt::Key_Tab);
            ASSERT_EQ(Focused(), field) << c.keys;
        } else {
            ClickInto(field);
        }
        for (const char* k = c.keys; *k != 0; ++k) {
            if (*k == '\t') {
                QTest::keyClick(Focused(), Qt::Key_Tab);
            } else {
                QTest::keyClicks(Focused(), QString(QChar(*k)));
            }
        }
        EXPECT_EQ(editor.PickedDate(), c.newDate) << c.keys;
        EXPECT_EQ(editor.PickedTime(), c.newTime) << c.keys;
    }
}

TEST_F(FormEditorTest, TheTimeIsHoursAndMinutesAndAnUntouchedOneKeepsItsSeconds) {
    TMyVKItems item;
    item.ClubID = "5";
    item.UserMSG = "text";
    item.UserDate = QDate(2026, 12, 20);
    item.UserTime = QTime(12, 0, 30);
    queue.AddHistoryItem(item);
    queue.AddHistoryItem(item);

    TFormEditor untouched(queue, options, client);
    untouched.EditPost(queue.Item(0));
    EXPECT_EQ(untouched.DateTimePicker_Time->findChild<QLineEdit*>()->text(), "12:00");
    Confirm(untouched, queue);
    EXPECT_EQ(queue.Item(0).UserTime, QTime(12, 0, 30));

    TFormEditor changed(queue, options, client);
    changed.EditPost(queue.Item(1));
    ShowActive(changed);
    ClickInto(changed.DateTimePicker_Time);
    QTest::keyClicks(Focused(), "1205");
    Confirm(changed, queue);
    EXPECT_EQ(queue.Item(1).UserTime, QTime(12, 5));
}

// Who a post goes out as is its own: a fresh install starts in the community's name, an
// existing user from the old global option; each community then keeps what its last post
// chose. The signature is offered only in the community's name, where VK counts it.
TEST_F(FormEditorTest, TheSenderIsThePostsOwnWithADefaultPerCommunity) {
    {
        TFormEditor fresh(queue, options, client);
        EXPECT_TRUE(fresh.CheckBoxAsCommunity->isChecked());
        EXPECT_TRUE(fresh.CheckBoxAsCommunity->isEnabled());
        EXPECT_TRUE(fresh.CheckBoxUserSign->isEnabled());
    }
    home.WriteSettings({"OPT_SendByGroup=dword:0"});
    options.OPT_SendByGroup = false;
    TFormEditor asUser(queue, options, client);
    EXPECT_FALSE(asUser.CheckBoxAsCommunity->isChecked());
    EXPECT_FALSE(asUser.CheckBoxUserSign->isEnabled());
    asUser.EditClubLink->setText("123");
    asUser.MemoText->setPlainText("от сообщества");
    asUser.CheckBoxAsCommunity->click();
    EXPECT_TRUE(asUser.CheckBoxUserSign->isEnabled());
    asUser.CheckBoxUserSign->setChecked(true);
    Confirm(asUser, queue);
    ASSERT_EQ(queue.Count(), 1);
    EXPECT_EQ(queue.Item(0).FromGroup, std::optional<bool>(true));
    EXPECT_TRUE(queue.Item(0).UserSign);

    // The community's next post starts so; another community from the old option.
    TFormEditor next(queue, options, client);
    next.EditClubLink->setText("123");
    next.ApplyCommunitySender();
    EXPECT_TRUE(next.CheckBoxAsCommunity->isChecked());
    next.EditClubLink->setText("456");
    next.ApplyCommunitySender();
    EXPECT_FALSE(next.CheckBoxAsCommunity->isChecked());

    // An edit shows the post's own sender; unticking drops the signature VK would not count.
    TFormEditor edit(queue, options, client);
    edit.EditPost(queue.Item(0));
    EXPECT_TRUE(edit.CheckBoxAsCommunity->isChecked());
    edit.CheckBoxAsCommunity->click();
    Confirm(edit, queue);
    EXPECT_EQ(queue.Item(0).FromGroup, std::optional<bool>(false));
    EXPECT_FALSE(queue.Item(0).UserSign);
}

TEST_F(FormEditorTest, TabGoesFromTheCommunityToTheTextAndOnDownTheDialog) {
    TFormEditor editor(queue, options, client);
    ShowActive(editor);
    editor.EditClubLink->setFocus();
    QStringList forward;
    for (int i = 0; i < 20 && (i == 0 || Focused() != editor.EditClubLink); ++i) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        forward << Focused()->objectName();
    }
    EXPECT_EQ(forward, (QStringList{"MemoText", "ListBoxFiles", "BtnAdd", "BtnDel", "BtnUp",
                                    "BtnDown", "BtnAddAttach", "EditLink", "CheckBoxAsCommunity",
                                    "CheckBoxUserSign", "BtnNextSlot", "BtnOk", "BtnClose",
                                    "DateTimePicker_Date", "DateTimePicker_Time", "EditClubLink"}));
    // Backwards the date and time take one Shift+Tab each too.
    QStringList back;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        back << Focused()->objectName();
    }
    EXPECT_EQ(back, (QStringList{"DateTimePicker_Time", "DateTimePicker_Date", "BtnClose"}));
}

TEST_F(FormEditorTest, CtrlEnterOrCtrlSSavesFromAnywhereTheTextIncluded) {
    EXPECT_TRUE(TFormEditor(queue, options, client).BtnOk->toolTip().contains("Ctrl+Enter"));
    EXPECT_FALSE(TFormEditor(queue, options, client).BtnOk->toolTip().contains("Return"));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inDate;  // pressed while a date is being typed, else in the text
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::ControlModifier, false},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
        {Qt::Key_S, Qt::ControlModifier, false},
        {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_Return, Qt::ControlModifier, true},
    };
    for (const Case& c : cases) {
        TFormEditor editor(queue, options, client);
        editor.EditClubLink->setText("12345");
        editor.SetDateTime(QDateTime(QDate(2026, 5, 5), QTime(10, 0)));
        editor.DateTimePicker_Date->setDisplayFormat("dd.MM.yyyy");
        ShowActive(editor);
        editor.MemoText->setFocus();
        QTest::keyClicks(Focused(), "words");
        if (c.inDate) {
            ClickInto(editor.DateTimePicker_Date);
            QTest::keyClicks(Focused(), "181226");  // read when the post is saved
        }
        const int before = queue.Count();
        QTest::keyClick(Focused(), c.key, c.modifiers);
        WaitForCheck(editor);
        StoreIfAccepted(editor, queue);
        EXPECT_EQ(editor.result(), QDialog::Accepted) << c.key;
        ASSERT_EQ(queue.Count(), before + 1) << c.key;
        const TMyVKItems& post = queue.Item(queue.Count() - 1);
        EXPECT_EQ(post.UserMSG, "words") << c.key;  // no new line from the Enter
        EXPECT_EQ(post.UserDate, c.inDate ? QDate(2026, 12, 18) : QDate(2026, 5, 5)) << c.key;
    }
}

TEST_F(FormEditorTest, ClosingAsksOnlyWhenSomethingChanged) {
    TMyVKItems item;
    item.ClubID = "5";
    item.UserMSG = "text";
    item.UserDate = QDate(2026, 12, 20);
    item.UserTime = QTime(12, 0, 30);  // shown without its seconds: still unchanged
    queue.AddHistoryItem(item);
    enum How { Esc, CloseButton, WindowClose };
    struct Case {
        How how;
        bool change;
        bool yes;     // the answer to the question
        bool closed;  // the editor is gone after
    };
    const Case cases[] = {
        {Esc, false, false, true},         {Esc, true, false, false},
        {Esc, true, true, true},           {CloseButton, false, false, true},
        {CloseButton, true, false, false}, {WindowClose, false, false, true},
        {WindowClose, true, false, false}, {WindowClose, true, true, true},
    };
    for (const Case& c : cases) {
        TFormEditor editor(queue, options, client);
        editor.EditPost(queue.Item(0));
        ShowActive(editor);
        if (c.change) QTest::keyClicks(Focused(), " more");
        answers.questions.clear();
        answers.yes = c.yes;
        if (c.how == Esc) QTest::keyClick(Focused(), Qt::Key_Escape);
        if (c.how == CloseButton) QTest::mouseClick(editor.BtnClose, Qt::LeftButton);
        if (c.how == WindowClose) editor.close();
        const QStringList asked =
            c.change ? QStringList{"Закрыть редактор без сохранения изменений?"} : QStringList{};
        EXPECT_EQ(answers.questions, asked) << c.how << c.change << c.yes;
        EXPECT_EQ(editor.isVisible(), !c.closed) << c.how << c.change << c.yes;
        EXPECT_EQ(queue.Item(0).UserMSG, "text");
    }

    // Esc while a date is typed puts the date back; the next one closes.
    TFormEditor editor(queue, options, client);
    editor.EditPost(queue.Item(0));
    ShowActive(editor);
    ClickInto(editor.DateTimePicker_Date);
    QTest::keyClicks(Focused(), "18");
    answers.questions.clear();
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.PickedDate(), item.UserDate);
    QTest::keyClick(Focused(), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(answers.questions.isEmpty());
}

TEST_F(FormEditorTest, ATimeTheClockSkipsIsRefusedWhenSaving) {
    ScopedTimeZone berlin("Europe/Berlin");
    TFormEditor editor(queue, options, client);
    editor.EditClubLink->setText("12345");
    editor.MemoText->setPlainText("text");
    editor.SetDateTime(QDateTime(QDate(2026, 3, 29), QTime(1, 0)));
    ShowActive(editor);
    ClickInto(editor.DateTimePicker_Time);
    QTest::keyClicks(Focused(), "0230");
    editor.BtnOkClick();
    EXPECT_EQ(answers.messages,
              QStringList{"Времени 02:30 в этот день нет: часы переводятся вперёд. Выберите "
                          "другое время."});
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(editor.isVisible());
}

// The community is checked with VK when the post is made.
class EditorCommunityTest : public StandinTest {
protected:
    // What the editor does with this community text: the queued id, or the message shown.
    QString Outcome(const QString& text) {
        TFormEditor editor(queue, options, client);
        editor.EditClubLink->setText(text);
        editor.MemoText->setPlainText("text");
        const int before = queue.Count();
        answers.messages.clear();
        Confirm(editor, queue);
        if (queue.Count() > before) return "id " + queue.Item(queue.Count() - 1).ClubID;
        return answers.messages.value(0);
    }
    RecordingPrompts answers;
    TMyPostHistory queue{options};
};

TEST_F(EditorCommunityTest, KnownCommunitiesAreQueuedByIdAndUnknownOnesRefused) {
    const QString host = QString::fromStdString(standin->HttpsHost());
    EXPECT_EQ(Outcome("club_name"), "id 123");
    EXPECT_EQ(Outcome(" https://" + host + "/club_name "), "id 123");
    EXPECT_EQ(Outcome("-123"), "id 123");
    EXPECT_TRUE(Outcome("no_such_name").startsWith("ВКонтакте не знает сообщество «no_such_name»"));
    EXPECT_TRUE(Outcome("https://example.org/x").startsWith("Сообщество указано неверно"));
    // The name VK gave is remembered for the task list.
    EXPECT_EQ(TCommunityNames::Instance().NameOf("123"), "Кофейня на углу");
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(home.DataDir() + "communities.json"))
                    .contains("\"name\": \"Кофейня на углу\""));
}

// A name typed is the user's community of that name, never the community VK knows by a short
// name spelt the same.
TEST_F(EditorCommunityTest, ANameIsTheCommunityOfThatNameNotAShortNameOfAnother) {
    EXPECT_EQ(Outcome("club_name"), "id 123");  // VK's short name, while no community bears it
    TCommunityNames::Instance().Remember("777", "Club_Name");
    EXPECT_EQ(Outcome("club_name"), "id 777");
    EXPECT_EQ(standin->Requests("/method/groups.getById").size(), 2u);  // checked by its id
}

TEST_F(EditorCommunityTest, OfflineANumberIsTakenUncheckedAndAShortNameRefused) {
    standin->Stop();
    EXPECT_EQ(Outcome("456"), "id 456");
    EXPECT_TRUE(Outcome("club_name").startsWith("Не удалось проверить сообщество «club_name»"));
    client.AccessToken.clear();  // signed out: the same
    EXPECT_EQ(Outcome("club457"), "id 457");
}

// Types text of any letters where the keyboard focus is, one key at a time (QTest's own
// typing knows only Latin letters).
void Type(const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, Focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, Focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The user's communities, as VK listed them.
void KeepCommunities() {
    usercommunities::Keep("1",
                          {{"111", "Кошки", "cats_club", "admin"}, {"222", "Собаки", "", "admin"}},
                          QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
}

// A bare number in the community field was taken for anything but the community the post
// goes to: the user typed the community he meant (straight on, where the text has the cursor)
// and his words went into a post of the community that number was. The field shows the name;
// a name typed there is that community.
TEST_F(FormEditorTest, TheCommunityShowsByItsNameAndANameTypedIsThatCommunity) {
    KeepCommunities();
    WriteRegString("ClubLink", "111");
    {
        TFormEditor editor(queue, options, client);
        ShowActive(editor);
        EXPECT_EQ(editor.EditClubLink->text(), "Кошки");
        EXPECT_EQ(editor.TypedCommunity().value, "111");
        EXPECT_FALSE(editor.HasChanges());
        ASSERT_EQ(Focused(), editor.MemoText);
        // Back to the community, which Shift+Tab selects whole, and the other one by name.
        QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(Focused(), editor.EditClubLink);
        Type("собаки");
        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_EQ(Focused(), editor.MemoText) << Focused()->objectName().toStdString();
        Type("Прогулка");
        QTest::keyClick(Focused(), Qt::Key_Return, Qt::ControlModifier);
        WaitForCheck(editor);
        StoreIfAccepted(editor, queue);
        ASSERT_EQ(queue.Count(), 1) << answers.messages.join('\n').toStdString();
        EXPECT_EQ(queue.Item(0).ClubID, "222");
        EXPECT_EQ(queue.Item(0).UserMSG, "Прогулка");
        EXPECT_EQ(ReadRegString("ClubLink"), "222");  // a name is no lasting reference
    }
    // The next post starts there, by name; a post opened shows its own community so.
    TFormEditor next(queue, options, client);
    EXPECT_EQ(next.EditClubLink->text(), "Собаки");
    TMyVKItems cats = queue.Item(0);
    cats.ClubID = "111";
    next.EditPost(cats);
    EXPECT_EQ(next.EditClubLink->text(), "Кошки");
    // A name the program does not know is refused, and nothing is queued.
    next.EditClubLink->setText("Пекарня");
    Confirm(next, queue);
    EXPECT_EQ(queue.Count(), 1);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(
        answers.messages[0].startsWith("Сообщество с названием «Пекарня» программе не "
                                       "известно"));
}

TEST_F(FormEditorTest, ThePickerShowsTheCommunityChosenByItsName) {
    KeepCommunities();
    TFormEditor editor(queue, options, client);
    ShowActive(editor);
    ASSERT_EQ(Focused(), editor.EditClubLink);
    Type("соб");
    QCompleter* picker = editor.EditClubLink->completer();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->popup()->isVisible());
    QTest::keyClick(picker->popup(), Qt::Key_Down);
    QTest::keyClick(picker->popup(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(editor.EditClubLink->text(), "Собаки");
    EXPECT_EQ(editor.TypedCommunity().value, "222");
}

TEST_F(FormEditorTest, ThePhotoListCountsItsPhotosOfVKsTen) {
    TFormEditor editor(queue, options, client);
    EXPECT_EQ(editor.AttachCounter->text(), "0 из 10");
    answers.openFiles = {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    editor.PI_AddImageClick();
    EXPECT_EQ(editor.AttachCounter->text(), "3 из 10");
    editor.ListBoxFiles->setCurrentRow(1);
    editor.BtnDelClick();
    EXPECT_EQ(editor.AttachCounter->text(), "2 из 10");
    // A post that came with more shows it, in red.
    TMyVKItems item;
    item.ClubID = "5";
    item.UserAttach = TVKAttachesArr(11, {"photo", "/p/a.jpg", "", ""});
    item.UserAttach.append({"audio", "", "audio1_2", "песня"});  // VK does not count it
    editor.EditPost(item);
    EXPECT_EQ(editor.AttachCounter->text(), "11 из 10");
    EXPECT_TRUE(editor.AttachCounter->styleSheet().contains("c62828"));
}

// Tab moves on from the text; the photo list took what was typed next as a search among its
// lines and showed nothing of it.
TEST_F(FormEditorTest, WhatIsTypedAfterTabIntoThePhotoListGoesOnIntoTheText) {
    WriteRegString("ClubLink", "123");
    TFormEditor editor(queue, options, client);
    answers.openFiles = {"/p/a.jpg", "/p/b.jpg"};
    editor.PI_AddImageClick();
    ShowActive(editor);
    ASSERT_EQ(Focused(), editor.MemoText);
    Type("Первая строка");
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), editor.ListBoxFiles);
    Type(" и ещё");
    EXPECT_EQ(editor.MemoText->toPlainText(), "Первая строка и ещё");
    EXPECT_EQ(Focused(), editor.MemoText);
    // In the list its own keys work: arrows choose a photo, Delete removes it.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_EQ(Focused(), editor.ListBoxFiles);
    editor.ListBoxFiles->setCurrentRow(0);
    QTest::keyClick(Focused(), Qt::Key_Down);
    QTest::keyClick(Focused(), Qt::Key_Delete);
    ASSERT_EQ(editor.Attaches().size(), 1);
    EXPECT_EQ(editor.Attaches()[0].FileName, "/p/a.jpg");
    EXPECT_EQ(editor.AttachCounter->text(), "1 из 10");
    EXPECT_EQ(editor.MemoText->toPlainText(), "Первая строка и ещё");
}

TEST_F(FormEditorTest, EveryControlShowsWhereTheFocusIs) {
    TFormEditor editor(queue, options, client);
    ShowActive(editor);
    auto* ring = editor.findChild<TFocusRing*>();
    ASSERT_NE(ring, nullptr);
    const QColor highlight = editor.palette().color(QPalette::Active, QPalette::Highlight);
    editor.EditClubLink->setFocus();
    QStringList ringed;
    for (int i = 0; i < 20 && (i == 0 || Focused() != editor.EditClubLink); ++i) {
        QWidget* control = Focused();
        ASSERT_EQ(ring->Target(), control) << control->objectName().toStdString();
        const QRect area(control->mapTo(&editor, QPoint(0, 0)), control->size());
        EXPECT_TRUE(ring->geometry().contains(area)) << control->objectName().toStdString();
        EXPECT_FALSE(
            ring->geometry().adjusted(2, 2, -2, -2).intersects(area.adjusted(1, 1, -1, -1)) &&
            ring->mask().contains(area.center() - ring->pos()))
            << "the ring covers " << control->objectName().toStdString();
        // Painted, as the user sees the dialog.
        const QImage shot = editor.grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(ring->x(), ring->y() + ring->height() / 2)), highlight)
            << control->objectName().toStdString();
        ringed << control->objectName();
        QTest::keyClick(control, Qt::Key_Tab);
    }
    EXPECT_EQ(ringed.size(), 16) << ringed.join(' ').toStdString();
    // Outside the dialog's controls there is no ring.
    editor.setFocus();
    EXPECT_EQ(ring->Target(), nullptr);
}

}  // namespace
