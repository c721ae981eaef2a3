// The task list and the window commands, offscreen, with message boxes and file dialogs
// answered in advance.

#include "common/clock.h"
#include "common/community_names.h"
#include "ui/main/main_window_fixture.h"
#include "publish/scheduler.h"
#include "queue/missing_photos.h"
#include "support/recording_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/main_window.h"
#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Checks the click areas by their edge pixels. Each accepted area starts at its icon's left edge
// and reaches 2 px above and below the 16-px icon, so with the icon's top at 81 the accepted y
// runs from 79 to 99, and 78 and 100 already miss.
TEST(HotAreaTest, PublishAndDeleteAreasOfARow) {
    // Right edge at 500, top at 68, 42 px high: the 16-px icons are centred, from y = 81.
    const QRect row(0, 68, 500, 42);
    struct Case {
        QPoint p;
        RowHotArea area;
    };
    // Publish takes x from 445 to 463 and Delete from 483 to 499, both ends included. The point at
    // x = 470 lies in the gap between them and must do nothing, so that a near miss of one icon
    // does not trigger the other.
    const Case cases[] = {
        {{445, 79}, RowHotArea::Publish}, {{463, 99}, RowHotArea::Publish},
        {{444, 85}, RowHotArea::None},    {{464, 85}, RowHotArea::None},
        {{483, 79}, RowHotArea::Delete},  {{499, 99}, RowHotArea::Delete},
        {{490, 78}, RowHotArea::None},    {{490, 100}, RowHotArea::None},
        {{470, 85}, RowHotArea::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotAreaAt(row, c.p), c.area) << c.p.x() << "," << c.p.y();
    }
}

// Fixture for tests that look at the list of a real main window. Posts are addressed by the
// queue's key, which is "0" for the first post added, "1" for the next and so on. A key is not a
// row number: the list sorts by time and puts day headers between the posts.
class TaskListTest : public MainWindowOnStandinTest {
protected:
    // The base set-up comes first because it creates the form. The size is fixed because some
    // tests depend on the list being scrollable and on sampled pixels being in view.
    void SetUp() override {
        MainWindowOnStandinTest::SetUp();
        form->resize(600, 400);
        form->show();
        list = form->findChild<TaskListView*>("ListBoxItems");
    }
    // Puts a post of community 123 into the queue. Tests that look at rows call ReloadList
    // afterwards.
    void Add(const QDateTime& when, const QString& text, bool sent = false) {
        MainWindowOnStandinTest::Add("123", when, text, sent);
    }
    // The cast is unchecked, so it relies on the list being given a TaskListModel directly, with
    // no proxy model in between.
    TaskListModel* Model() const { return static_cast<TaskListModel*>(list->model()); }
    // Looks the row up again on each call, because a reload or a filter change may move a post to
    // another row.
    QModelIndex Row(const QString& key) const { return Model()->index(Model()->RowOfKey(key)); }
    // The rows as the list shows them: a day's header as "# text", a post as its first line.
    QStringList Shown() const {
        QStringList rows;
        for (int row = 0; row < Model()->rowCount(); ++row) {
            const QModelIndex index = Model()->index(row);
            rows << (index.data(TaskListModel::HeaderRole).toBool()
                         ? "# " + index.data().toString()
                         : index.data(TaskListModel::FirstLineRole).toString());
        }
        return rows;
    }
    // The image must be a grab of the list's viewport, since visualRect gives viewport
    // coordinates. The offsets x and y count from the row's top left corner.
    QColor PixelOfRow(const QImage& image, const QString& key, int x, int y) const {
        const QRect r = list->visualRect(Row(key));
        return image.pixelColor(r.left() + x, r.top() + y);
    }

    // Holds the answers to questions and file dialogs, set before the action that asks, and
    // records the questions so that tests can count and read them.
    RecordingPrompts answers;
    // Belongs to the form. A test that replaces the form must look the list up again before using
    // it.
    TaskListView* list = nullptr;
};

// Both directions are checked: the hint appears for an empty queue and goes away on the reload
// after a post was added.
TEST_F(TaskListTest, TheHintShowsWhileTheQueueIsEmpty) {
    form->ReloadList();
    EXPECT_TRUE(list->Hint()->isVisible());
    EXPECT_TRUE(list->Hint()->text().startsWith("Нет ни одной записи"));
    Add(now.addDays(1), "post");
    form->ReloadList();
    EXPECT_FALSE(list->Hint()->isVisible());
}

// Builds one row in each state, pending "0", sent "1" and failed "2", then samples single pixels
// of one grab. Colours of icons are compared by range, so small changes of shade pass while a
// wrong icon does not.
TEST_F(TaskListTest, RowsArePaintedWithSelectionAndStatusIcons) {
    Add(now.addDays(1), "pending");
    Add(now.addDays(-1), "sent", true);
    Add(now.addDays(2), "failed");
    form->ReloadList();
    standin->FailNext("wall.post", {vkstandin::FailureKind::VkError, 214, "denied", 0});
    form->Controller().Engine()->SetToken(client.AccessToken);
    form->Controller().PublishEntry("2");
    WaitUntilIdle();
    // Without a recorded failure the pixel checks below would report a wrong icon instead of the
    // real cause.
    ASSERT_FALSE(form->Controller().FailureOf("2").isEmpty());
    // Only row "0" is selected, which lets the same grab show both the selection colour and the
    // plain white background.
    list->setCurrentIndex(Row("0"));
    const QImage image = list->viewport()->grab().toImage();
    // This is the row's width, used as an x offset, because PixelOfRow adds the row's left edge
    // itself.
    const int right = list->visualRect(Row("0")).width();

    // Background, away from text and icons: the selection, else white.
    EXPECT_EQ(PixelOfRow(image, "0", right - 80, 1), QColor(189, 224, 255));
    EXPECT_EQ(PixelOfRow(image, "1", right - 80, 1), QColor(Qt::white));
    // Inside each icon (left edge measured from the row's right edge, top centred), off its
    // white strokes.
    auto at = [&](const QString& key, int fromRight, int x, int y) {
        // The 13 is the margin above a 16-px icon centred in a 42-px row: (42 - 16) / 2. For
        // example, at("0", 17, 3, 8) reads the pixel 14 px from the right edge and 21 px below the
        // row's top.
        return PixelOfRow(image, key, right - fromRight + x, 13 + y);
    };
    const QColor deleteIcon = at("0", 17, 3, 8);
    EXPECT_TRUE(deleteIcon.red() > 180 && deleteIcon.green() < 100)
        << deleteIcon.name().toStdString();
    // Row "0" is selected, so a missing icon would show the selection's blue here rather than
    // white.
    EXPECT_NE(at("0", 55, 10, 6), QColor(189, 224, 255));  // the publish icon on a pending row
    EXPECT_EQ(at("1", 55, 10, 6), QColor(Qt::white));      // none on a sent row
    // The status icon sits 35 px from the right edge in the sent, failed and pending rows alike;
    // just the sampled point inside it differs.
    const QColor tick = at("1", 35, 8, 13);
    EXPECT_TRUE(tick.green() > 140 && tick.red() < 120) << tick.name().toStdString();
    const QColor failed = at("2", 35, 4, 13);
    EXPECT_TRUE(failed.red() > 200 && failed.blue() < 80) << failed.name().toStdString();
    const QColor pending = at("0", 35, 4, 4);  // the calendar's blue header
    EXPECT_TRUE(pending.blue() > 150 && pending.red() < 120) << pending.name().toStdString();
    EXPECT_TRUE(Row("2").data(Qt::ToolTipRole).toString().contains("Ошибка VK 214: denied"));
    // The row says what happened, in words.
    EXPECT_TRUE(
        Row("2").data(TaskListModel::StatusTextRole).toString().startsWith("Не опубликована: "));
}

// The day at the top keeps its header in sight while its posts scroll under it, until the
// next day's header pushes it out; a click there stays with the header.
TEST_F(TaskListTest, TheHeaderOfTheDayAtTheTopStaysPinned) {
    // Twelve posts a day, a minute apart, make each day longer than the part of it scrolled past
    // below and leave enough content for the last scroll position to be reachable.
    for (int i = 0; i < 12; ++i) Add(now.addDays(1).addSecs(60 * i), QString("завтра %1").arg(i));
    for (int i = 0; i < 12; ++i) Add(now.addDays(2).addSecs(60 * i), QString("потом %1").arg(i));
    form->ReloadList();
    QApplication::processEvents();
    const int header = TaskListDelegate::kHeaderHeight, row = TaskListDelegate::kRowHeight;
    // One header and twelve posts lie above the second header, so this is the scroll value that
    // brings it exactly to the viewport's top.
    const int secondHeaderY = header + 12 * row;  // in the list's content
    const QString dayAfter = DayHeaderText(now.addDays(2).date(), now.date());
    const QColor band(0xe9, 0xee, 0xf4);
    // The header's band across the top, and the dark letters of its name on it.
    auto pinnedShows = [&](int top) {
        const QImage image = list->viewport()->grab().toImage();
        if (image.pixelColor(3, top + 3) != band) return false;
        for (int x = 10; x < 120; ++x) {
            for (int y = top + 4; y < top + header - 4; ++y) {
                if (image.pixelColor(x, y).lightness() < 120) return true;
            }
        }
        return false;
    };
    struct Case {
        const char* what;
        int scrolled;
        QString pinned;  // empty: no header pinned
        int pinnedTop;
    };
    // In the third case the next header stands at y = 10, so the pinned one has to end there: a
    // 24-px header gets the top 10 - 24 = -14. That number is written out and must change together
    // with the header's height.
    const Case cases[] = {
        {"the list's top", 0, {}, 0},
        {"into tomorrow's posts", header + 5 * row + 10, "Завтра", 0},
        {"the next day arrives", secondHeaderY - 10, "Завтра", -14},
        {"into the next day's posts", secondHeaderY + header + 2 * row, dayAfter, 0},
    };
    for (const Case& c : cases) {
        list->verticalScrollBar()->setValue(c.scrolled);
        QApplication::processEvents();
        // A scroll bar clamps values beyond its range. This stops the test when the content is too
        // short for the case, instead of checking the wrong position.
        ASSERT_EQ(list->verticalScrollBar()->value(), c.scrolled) << c.what;
        EXPECT_EQ(list->PinnedHeader().data().toString(), c.pinned) << c.what;
        if (c.pinned.isEmpty()) continue;
        EXPECT_EQ(list->PinnedHeaderRect().top(), c.pinnedTop) << c.what;
        // Pixels are read just for a header that is fully in view; with a top of -14 the sampled
        // point would lie outside the image.
        if (c.pinnedTop == 0) {
            EXPECT_TRUE(pinnedShows(0)) << c.what;
        }
    }
    // The list is still scrolled into the second day, so a post lies beneath the pinned header.
    // The selection is cleared first, so a valid current index after the click could come only
    // from that post.
    list->setCurrentIndex({});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(200, header / 2));
    EXPECT_FALSE(list->currentIndex().isValid());  // the post under the header is not chosen
}

// At the window's smallest size, and after it was made larger and small again, every row's
// icons are drawn inside the visible part of the list.
TEST_F(TaskListTest, IconsStayInsideTheRowAtTheMinimumWidthAndAfterResizing) {
    // One word of 300 letters has no place to wrap, which makes it the hardest text for keeping
    // the row no wider than the viewport.
    Add(now.addDays(1), QString(300, QChar(u'ж')));
    form->ReloadList();
    // Checks the row's right edge before the pixel, because a row wider than the viewport would
    // put its icon out of sight. The sampled point is 14 px from the right edge and 21 px down,
    // inside the red delete icon.
    auto deleteIconVisible = [this] {
        QApplication::processEvents();
        const QRect r = list->visualRect(Row("0"));
        if (r.left() + r.width() > list->viewport()->width()) return false;
        const QImage image = list->viewport()->grab().toImage();
        const QColor c = image.pixelColor(r.left() + r.width() - 14, r.top() + 13 + 8);
        return c.red() > 180 && c.green() < 100;
    };
    // The minimum size comes twice: the second time the list has been laid out for 1400 px and has
    // to shrink its rows again.
    for (const QSize size : {form->minimumSize(), QSize(1400, 600), form->minimumSize()}) {
        form->resize(size);
        EXPECT_TRUE(deleteIconVisible()) << size.width();
    }
}

// The entry to delete must be remembered by key, not by position. Publishing "0" during the
// question moves "asked about" from position 0-based 1 to 0, so a deletion by the old position
// would take "stays".
TEST_F(TaskListTest, DeleteTakesTheEntryItAskedAboutEvenAfterATickRemovedAnother) {
    // With this option a published post leaves the queue, which is what shifts the others while
    // the question is open.
    form->Controller().Options.OPT_DelOnSend = true;
    Add(now.addSecs(-5), "due");
    Add(now.addDays(1), "asked about");
    Add(now.addDays(2), "stays");
    form->ReloadList();
    // While the question is open, the scheduler publishes and removes the first entry.
    answers.duringQuestion = [this] {
        form->Controller().Engine()->SetToken(client.AccessToken);
        form->Controller().PublishEntry("0");
        WaitUntilIdle();
    };
    // Of three posts, one goes by publishing and one by deletion, so one remains.
    form->DeleteAfterQuestion("1");
    ASSERT_EQ(answers.questions.size(), 1);
    ASSERT_EQ(form->Controller().VKHistory->Count(), 1);
    EXPECT_EQ(form->Controller().VKHistory->Item(0).UserMSG, "stays");

    // The hook is removed because its post "0" is gone from the queue. The refused deletion that
    // follows must leave the count as it was.
    answers.duringQuestion = nullptr;
    answers.yes = false;
    form->DeleteAfterQuestion("2");
    EXPECT_EQ(form->Controller().VKHistory->Count(), 1);
}

// The same command is given twice, first refused and then confirmed. The refusal must leave the
// wall empty, and the two together must put exactly one post there.
TEST_F(TaskListTest, PublishNowAsksThenPublishesAPostPlannedForLater) {
    Add(now.addDays(1), "planned for tomorrow");
    form->ReloadList();
    form->Controller().Engine()->SetToken(client.AccessToken);
    answers.yes = false;
    form->PublishNow("0");
    // Waiting here matters even after a refusal: a request sent by mistake would otherwise not
    // have arrived when the wall is examined.
    WaitUntilIdle();
    EXPECT_TRUE(standin->Wall(123).empty());
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_EQ(answers.questions.size(), 2);
    EXPECT_TRUE(form->Controller().VKHistory->Item(0).Send);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

// Clicks the same spot on a sent and on a waiting row and tells them apart by whether a question
// was asked.
TEST_F(TaskListTest, APublishedRowHasNoPublishAreaToClick) {
    Add(now.addDays(-1), "published", true);
    Add(now.addDays(1), "waiting");
    form->ReloadList();
    QApplication::processEvents();
    // 46 px from the right edge and 20 px down is inside the publish area; in a row that ends at x
    // = 500 with its top at 68 this is the point (454, 88).
    auto clickPublishArea = [this](const QString& key) {
        const QRect r = list->visualRect(Row(key));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + r.width() - 46, r.top() + 20));
    };
    // The refusal keeps the second click from publishing, so the question itself is the proof that
    // the click was taken.
    answers.yes = false;
    clickPublishArea("0");
    EXPECT_TRUE(answers.questions.isEmpty());
    clickPublishArea("1");
    EXPECT_EQ(answers.questions.size(), 1);  // "publish now?" for the waiting one
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
}

// Every row command from the keyboard, with the list in focus.
TEST_F(TaskListTest, TheRowsWorkFromTheKeyboard) {
    Add(now.addDays(1), "первая запись");
    Add(now.addDays(2), "вторая");
    form->ReloadList();
    // Keyboard shortcuts and focus work in the active window, and offscreen nothing activates it
    // by itself.
    QApplication::setActiveWindow(form.get());
    list->setFocus();
    list->setCurrentIndex(Row("0"));
    form->Controller().Engine()->SetToken(client.AccessToken);

    answers.yes = false;
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("«первая запись»"))
        << answers.questions[0].toStdString();
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(answers.questions.size(), 2);
    EXPECT_TRUE(answers.questions[1].startsWith("Опубликовать запись сейчас?"));

    // Ctrl+D opens the editor on a copy; nothing is queued until OK, and a proposal in the
    // past is never what the editor offers.
    form->Controller().Options.OPT_AddOneHour = true;
    // Two hours ago plus the added hour is still an hour in the past, so the editor has to move
    // the proposal forward by itself.
    form->Controller().LastPostDT = now.addSecs(-7200);
    QDateTime offered;
    // Must be called before the key press, because the modal editor holds that call until it is
    // closed; the zero timer fires inside the editor's own event loop. The flag is captured by
    // value since the parameter no longer exists when the timer fires. The ASSERT leaves just the
    // inner lambda, not the test.
    auto answerEditor = [&](bool accept) {
        QTimer::singleShot(0, form.get(), [&, accept] {
            auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            offered = QDateTime(editor->PickedDate(), editor->PickedTime());
            EXPECT_EQ(editor->MemoText->toPlainText(), "первая запись");
            if (accept) {
                editor->BtnOkClick();
            } else {
                editor->reject();
            }
        });
    };
    answerEditor(false);
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form->Controller().VKHistory->Count(), 2);
    EXPECT_GE(offered, skedlo::Now().addSecs(kProposalLeadSeconds - 60));
    // The offered time falls on a five-minute step.
    EXPECT_EQ(offered.time().minute() % 5, 0);

    // Now the base time lies ahead, so the proposal is three days and one hour from now, and the
    // accepted copy must carry exactly the time the editor offered.
    form->Controller().LastPostDT = now.addDays(3);
    answerEditor(true);
    QApplication::setActiveWindow(form.get());  // back from the editor
    list->setFocus();
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    // A refusal by the editor would be told in a message box, so the recorded messages are printed
    // when the copy is not there.
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3) << answers.messages.join('|').toStdString();
    const TMyVKItems& copy = form->Controller().VKHistory->Item(2);
    EXPECT_EQ(copy.UserMSG, "первая запись");
    EXPECT_EQ(PlannedTime(copy), EditorStartTime(now.addDays(3).addSecs(3600), skedlo::Now()));
    EXPECT_EQ(PlannedTime(copy), offered);
    // The copy is a post of its own and must not share the source's Guid.
    EXPECT_NE(copy.Guid, form->Controller().VKHistory->Item(0).Guid);
    // After the copy is accepted the selection moves to it, and the Return key below relies on
    // that.
    EXPECT_EQ(list->currentIndex().data(TaskListModel::KeyRole).toString(), copy.IDx);
    QApplication::setActiveWindow(form.get());
    list->setFocus();

    // Stays empty if no editor opens. The expected text equals the source's because the current
    // row is its copy.
    QString edited;
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget())) {
            edited = editor->MemoText->toPlainText();
            editor->reject();
        }
    });
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(edited, "первая запись");
    // The menus and tool tips name the keys.
    auto* add = form->findChild<QToolButton*>("BtnAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->toolTip().endsWith("(Ctrl+N)")) << add->toolTip().toStdString();
}

// Ctrl+F, words typed, the state chosen, Esc: the list narrows and comes back, the selection
// stays on its post, and the arrow keys pass over the day headers.
TEST_F(TaskListTest, TheFilterNarrowsTheListFromTheKeyboard) {
    Add(now.addDays(1), "Кофе утром");
    Add(now.addDays(2), "Новости");
    Add(now.addDays(1).addSecs(60), "Кофе вечером");
    form->ReloadList();
    QApplication::setActiveWindow(form.get());
    list->setFocus();
    EXPECT_EQ(Shown(),
              QStringList({"# Завтра", "Кофе утром", "Кофе вечером",
                           "# " + DayHeaderText(now.date().addDays(2), now.date()), "Новости"}));
    // Down from the last post of a day goes to the first of the next, over its header.
    list->setCurrentIndex(Row("2"));
    // Starting from "2", the next row is a day header, which cannot be chosen, so Down lands on
    // "1" and Up returns the same way.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().data(TaskListModel::KeyRole).toString(), "1");
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex().data(TaskListModel::KeyRole).toString(), "2");

    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    auto* search = form->findChild<QLineEdit*>("FilterEdit");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->hasFocus());
    search->insert("кофе");  // typed (QTest types only ASCII)
    // Lower-case input finds the capitalised words, and the header of a day with no matching posts
    // disappears along with them.
    EXPECT_EQ(Shown(), QStringList({"# Завтра", "Кофе утром", "Кофе вечером"}));
    EXPECT_EQ(list->currentIndex().data(TaskListModel::KeyRole).toString(), "2");
    // The text is now "кофе ночью", which matches nothing. No header may remain, and the hint
    // differs from the one for an empty queue.
    search->insert(" ночью");
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(list->Hint()->isVisible());
    EXPECT_TRUE(list->Hint()->text().startsWith("Нет записей, подходящих под фильтр"));

    // Escape works in two steps: with words in the field it clears them and restores the rows, and
    // in an empty field it gives the focus back to the list.
    QTest::keyClick(search, Qt::Key_Escape);  // clears the words
    EXPECT_EQ(search->text(), "");
    // Counts posts without the day headers: three here, though the list has five rows.
    EXPECT_EQ(Model()->PostCount(), 3);
    EXPECT_FALSE(list->Hint()->isVisible());
    QTest::keyClick(search, Qt::Key_Escape);  // back to the list
    EXPECT_TRUE(list->hasFocus());

    auto* state = form->findChild<QComboBox*>("StateFilter");
    ASSERT_NE(state, nullptr);
    form->Controller().Engine()->SetToken(client.AccessToken);
    form->Controller().PublishEntry("1");
    WaitUntilIdle();
    state->setCurrentIndex(state->findData(int(TStateFilter::Published)));
    // The first row is the day's header; it is skipped, as its text is not the point here.
    EXPECT_EQ(Shown().mid(1), QStringList({"Новости"}));
    state->setCurrentIndex(state->findData(int(TStateFilter::Pending)));
    EXPECT_EQ(Shown(), QStringList({"# Завтра", "Кофе утром", "Кофе вечером"}));
    // The menu names the key.
    auto* find = form->findChild<QAction*>("MI_Find");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->shortcut(), QKeySequence(QKeySequence::Find));
}

// What goes with a post is in its row: its community's name, and marks whose meaning the
// tool tip spells out.
TEST_F(TaskListTest, ARowCarriesTheCommunityNameAndMarksForWhatGoesWithThePost) {
    TMyVKItems item;
    item.ClubID = "123";
    item.UserDate = now.addDays(1).date();
    item.UserTime = QTime(9, 30);
    // The leading blank lines and spaces check that the row shows the first line that has text,
    // trimmed: "Анонс недели".
    item.UserMSG = "\n\n  Анонс недели\nподробности";
    item.UserAttach = {{"photo", "/a.jpg", "", ""}, {"photo", "/b.png", "", ""}};
    item.UserLink = "https://example.org/a";
    item.UserSign = true;
    form->Controller().VKHistory->AddHistoryItem(item);
    // The option, not the post, adds the last line of the tool tip, so it is set before the text
    // is read.
    form->Controller().Options.OPT_SendByGroup = true;
    TCommunityNames::Instance().Remember("123", "Кофейня");
    form->ReloadList();
    const QModelIndex row = Row("0");
    EXPECT_EQ(row.data(TaskListModel::FirstLineRole).toString(), "Анонс недели");
    EXPECT_EQ(row.data(TaskListModel::ShortTimeRole).toString(), "09:30");
    EXPECT_EQ(row.data(TaskListModel::CommunityNameRole).toString(), "Кофейня");
    EXPECT_EQ(row.data(TaskListModel::PhotoCountRole).toInt(), 2);
    // The whole text is compared, so the order of the lines and the line breaks are part of what
    // is checked.
    EXPECT_EQ(row.data(Qt::ToolTipRole).toString(),
              "Фотографий: 2\nСсылка: https://example.org/a\nС подписью автора\n"
              "От имени сообщества");
}

// A photo file gone from the disk is marked on its post's row from the start, its name in the
// tool tip, long before the post's turn comes; the look is repeated every hour.
TEST_F(TaskListTest, APhotoFileGoneIsMarkedOnItsRowFromTheStart) {
    const QString kept = home.Path() + "/kept.png";
    const QString gone = home.Path() + "/gone.png";
    QImage(4, 4, QImage::Format_RGB32).save(kept);
    // The window is closed before the history file is written, and a new one is built on that file
    // below. Until then the list pointer of the fixture is dangling.
    form.reset();
    {
        TOptions options;
        TMyPostHistory queue(options);
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = now.addDays(1).date();
        item.UserTime = QTime(9, 30);
        item.UserMSG = "с пропавшим фото";
        item.UserAttach = {{"photo", kept, "", ""}, {"photo", gone, "", ""}};
        queue.AddHistoryItem(item);
        item.UserMSG = "с фото на месте";
        item.UserAttach = {{"photo", kept, "", ""}};
        queue.AddHistoryItem(item);
        queue.SaveHistoryToFile(home.DataDir() + "history.dat");
    }
    form = std::make_unique<TMainForm>(client);
    // The options belong to the new form's controller, so the client is pointed at them again. The
    // send timer is stopped so that no post goes out by itself during the test.
    client.SetOptions(&form->Controller().Options);
    form->Controller().TimerSend->stop();
    form->resize(600, 400);
    form->show();
    list = form->findChild<TaskListView*>("ListBoxItems");
    MissingPhotoWatch* watch = form->Controller().PhotoWatch();
    ASSERT_NE(watch, nullptr);
    QElapsedTimer waited;
    waited.start();
    // IsChecking alone could be false before the first look has begun, so the loop also waits for
    // a result. The limit of ten seconds turns a look that finds nothing into failed checks
    // instead of a hang.
    while ((watch->IsChecking() || watch->Absent().isEmpty()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    EXPECT_EQ(Row("0").data(TaskListModel::MissingPhotosRole).toStringList(), QStringList{gone});
    EXPECT_TRUE(Row("0").data(Qt::ToolTipRole).toString().contains("Файл фото не найден: " + gone))
        << Row("0").data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_TRUE(Row("1").data(TaskListModel::MissingPhotosRole).toStringList().isEmpty());
    EXPECT_FALSE(Row("1").data(Qt::ToolTipRole).toString().contains("не найден"));
    // The camera is drawn in red on the row with the gone file only.
    const QImage image = list->viewport()->grab().toImage();
    // Scans the lower part of the row for any red pixel. The last 64 px are left out because the
    // delete icon there is red too.
    const auto redIn = [&](const QString& key) {
        const QRect r = list->visualRect(Row(key));
        for (int y = r.top() + 21; y < r.top() + 38; ++y)
            for (int x = r.left() + 58; x < r.right() - 64; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) return true;
            }
        return false;
    };
    EXPECT_TRUE(redIn("0"));
    EXPECT_FALSE(redIn("1"));
    // The hourly repeat is checked by the timer's settings rather than by waiting. The watch must
    // own exactly one timer for this to hold.
    const auto timers = watch->findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_EQ(timers[0]->interval(), MissingPhotoWatch::kIntervalMs);

    // A loaded file's posts are looked at as they come in.
    const QString file = home.Path() + "/other.dat";
    // Never created, so the post loaded from the file refers to a missing photo.
    const QString goneToo = home.Path() + "/gone-too.png";
    {
        TOptions options;
        TMyPostHistory other(options);
        TMyVKItems item;
        item.ClubID = "123";
        item.UserDate = now.addDays(2).date();
        item.UserTime = QTime(9, 30);
        item.UserMSG = "из файла";
        item.UserAttach = {{"photo", goneToo, "", ""}};
        other.AddHistoryItem(item);
        other.SaveHistoryToFile(file);
    }
    answers.openFiles = {file};
    form->MI_LoadClick();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 3);
    waited.restart();
    // Absent already holds the first missing file, so waiting for a non-empty list would end too
    // early; the new path itself is awaited.
    while ((watch->IsChecking() || !watch->Absent().contains(goneToo)) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    EXPECT_EQ(Row("2").data(TaskListModel::MissingPhotosRole).toStringList(), QStringList{goneToo});
    // The later look must add to what is known and leave the earlier post's mark in place.
    EXPECT_EQ(Row("0").data(TaskListModel::MissingPhotosRole).toStringList(), QStringList{gone});
}

// Of three posts the published one is not counted, which leaves two. The next is the earliest by
// time, an hour from now, though it was added second.
TEST_F(TaskListTest, TheTrayToolTipTellsWhatWaitsAndWhen) {
    EXPECT_EQ(form->TrayToolTip(), "Skedlo: нет записей в очереди");
    Add(now.addDays(2), "later");
    Add(now.addSecs(3600), "next");
    Add(now.addDays(-1), "published", true);
    form->ReloadList();
    EXPECT_EQ(form->TrayToolTip(),
              "Skedlo: записей в очереди — 2, следующая " +
                  skedlo::FormatDateTimeForPeople(now.addSecs(3600), skedlo::SystemPatterns()));
}

// Cancelling the editor queues nothing, yet with OPT_SaveDT the time it held becomes the base for
// the next proposal.
TEST_F(TaskListTest, NewPostCancelledStillMovesLastPostDTWithSaveDT) {
    form->Controller().Options.OPT_SaveDT = true;
    form->Controller().Options.OPT_AddOneHour = true;
    form->Controller().LastPostDT = QDateTime(QDate(2026, 12, 14), QTime(10, 15, 30));
    // The timer is set before the click because BtnAddClick returns only after the modal editor is
    // closed.
    QTimer::singleShot(0, form.get(), [] {
        if (auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget()))
            editor->reject();
    });
    form->BtnAddClick();
    EXPECT_EQ(form->Controller().VKHistory->Count(), 0);
    // The editor started at the proposal (11:15:30), brought to ten minutes after now (12:00).
    EXPECT_EQ(form->Controller().LastPostDT, QDateTime(QDate(2026, 12, 14), QTime(12, 10)));
    // The next proposal builds on the moved time: 12:10 plus the added hour gives 13:10.
    EXPECT_EQ(form->Controller().GetDTForSend(), QDateTime(QDate(2026, 12, 14), QTime(13, 10)));
}

TEST_F(TaskListTest, EditOpensTheSelectedOrFirstRow) {
    // No timer is set to close an editor here, so if one opened, the test would stay blocked in
    // this call.
    form->BtnEditClick();  // no rows: nothing opens
    Add(now.addDays(1), "first");
    Add(now.addDays(1), "second");
    form->ReloadList();
    QString shown;
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget())) {
            shown = editor->MemoText->toPlainText();
            editor->reject();
        }
    });
    // Nothing is selected, so the first post is taken, past the day header above it. Both posts
    // have the same time, and the one added first comes first.
    form->BtnEditClick();
    EXPECT_EQ(shown, "first");
}

// Three posts in the queue and two in the file make five, the loaded ones at the end. ReloadList
// is never called here, so the load itself has to refresh the list.
TEST_F(TaskListTest, LoadingAFileAppendsItsPosts) {
    Add(now.addDays(1), "a");
    Add(now.addDays(1), "b");
    Add(now.addDays(1), "c");
    const QString file = home.Path() + "/other.dat";
    {
        // A separate queue with its own options writes the file, so the window's queue is not
        // touched before the load.
        TOptions options;
        TMyPostHistory other(options);
        TMyVKItems item;
        item.UserMSG = "loaded";
        other.AddHistoryItem(item);
        other.AddHistoryItem(item);
        other.SaveHistoryToFile(file);
    }
    answers.openFiles = {file};
    form->MI_LoadClick();
    ASSERT_EQ(form->Controller().VKHistory->Count(), 5);
    EXPECT_EQ(form->Controller().VKHistory->Item(4).UserMSG, "loaded");
    EXPECT_EQ(Model()->PostCount(), 5);
}

}  // namespace
