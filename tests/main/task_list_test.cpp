// The task list and the window commands, offscreen, with message boxes and file dialogs
// answered in advance.

#include "common/clock.h"
#include "main/main_window_fixture.h"
#include "support/recording_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/main_window.h"
#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Both areas reach from 1 to 19 pixels below the row's top. Measured from the right edge at 500,
// publishing takes 55 to 37 pixels and deleting 17 to 1, ends included, with a dead gap between
// them.
TEST(HotAreaTest, PublishAndDeleteAreasOfARow) {
    const QRect row(0, 68, 500, 34);  // right edge at 500, top at 68
    struct Case {
        QPoint p;
        RowHotArea area;
    };
    const Case cases[] = {
        {{445, 69}, RowHotArea::Publish}, {{463, 87}, RowHotArea::Publish},
        {{444, 69}, RowHotArea::None},    {{464, 69}, RowHotArea::None},
        {{483, 69}, RowHotArea::Delete},  {{499, 87}, RowHotArea::Delete},
        {{490, 68}, RowHotArea::None},    {{490, 88}, RowHotArea::None},
        {{470, 75}, RowHotArea::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotAreaAt(row, c.p), c.area) << c.p.x() << "," << c.p.y();
    }
}

class TaskListTest : public MainWindowOnStandinTest {
protected:
    // The window is shown at a fixed size because these tests ask for visibility, row rectangles
    // and pixels.
    void SetUp() override {
        MainWindowOnStandinTest::SetUp();
        form->resize(600, 400);
        form->show();
        // Found by its object name; with another name the pointer would be null and every test
        // here would crash.
        list = form->findChild<TaskListView*>("ListBoxItems");
    }
    // Hides the base version, so all entries of these tests go to community 123.
    void Add(const QDateTime& when, const QString& text, bool sent = false) {
        MainWindowOnStandinTest::Add("123", when, text, sent);
    }
    // visualRect gives viewport coordinates, so the image has to be a grab of the list's viewport,
    // not of the whole window.
    QColor PixelOfRow(const QImage& image, int row, int x, int y = 30) const {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return image.pixelColor(r.left() + x, r.top() + y);
    }

    RecordingPrompts answers;
    TaskListView* list = nullptr;
};

TEST_F(TaskListTest, TheHintShowsWhileTheQueueIsEmpty) {
    form->ReloadList();
    EXPECT_TRUE(list->Hint()->isVisible());
    EXPECT_TRUE(list->Hint()->text().startsWith("Нет ни одной записи"));
    Add(now.addDays(1), "post");
    // Add writes straight into the history, so the list is reloaded before it is looked at.
    form->ReloadList();
    EXPECT_FALSE(list->Hint()->isVisible());
}

TEST_F(TaskListTest, RowsArePaintedWithStripesSelectionAndStatusIcons) {
    Add(now.addDays(1), "pending");
    Add(now.addDays(-1), "sent", true);
    Add(now.addDays(2), "failed");
    form->ReloadList();
    list->setCurrentIndex(list->model()->index(0, 0));
    // Has to be set up before the publication, as it applies to the next wall.post.
    standin->FailNext("wall.post", {vkstandin::FailureKind::VkError, 214, "denied", 0});
    // PublishEntry is called here without a tick of the timer, so the test itself gives the engine
    // its token.
    form->Engine()->SetToken(client.AccessToken);
    form->PublishEntry("2");
    WaitUntilIdle();
    ASSERT_FALSE(form->FailureOf("2").isEmpty());
    // Selected again, so that the picture has row 0 selected whatever the publication did to the
    // list.
    list->setCurrentIndex(list->model()->index(0, 0));
    const QImage image = list->viewport()->grab().toImage();
    const int right = list->visualRect(list->model()->index(0, 0)).width();

    // Background, away from text and icons: the selection wins over the stripe.
    EXPECT_EQ(PixelOfRow(image, 0, 300, 17), QColor(189, 224, 255));
    // Row 1 carries the grey stripe and row 2 is white; row 0 is the selected one.
    EXPECT_EQ(PixelOfRow(image, 1, 300, 17), QColor(243, 243, 243));
    EXPECT_EQ(PixelOfRow(image, 2, 300, 17), QColor(Qt::white));
    // Inside each icon (left edge measured from the row's right edge), off its white strokes.
    auto at = [&](int row, int fromRight, int x, int y) {
        // Icons begin one pixel below the row's top. The distances from the right edge are 55 for
        // publishing, 35 for the status and 17 for deleting; the first and last match the click
        // areas tested above.
        return PixelOfRow(image, row, right - fromRight + x, 1 + y);
    };
    const QColor deleteIcon = at(0, 17, 3, 8);
    EXPECT_TRUE(deleteIcon.red() > 180 && deleteIcon.green() < 100)
        << deleteIcon.name().toStdString();
    EXPECT_NE(at(0, 55, 10, 6), QColor(189, 224, 255));  // the publish icon on a pending row
    // The stripe's own colour at the very spot where a pending row has its icon proves that
    // nothing was drawn.
    EXPECT_EQ(at(1, 55, 10, 6), QColor(243, 243, 243));  // none on a sent row
    const QColor tick = at(1, 35, 8, 13);
    EXPECT_TRUE(tick.green() > 140 && tick.red() < 120) << tick.name().toStdString();
    const QColor failed = at(2, 35, 4, 13);
    EXPECT_TRUE(failed.red() > 200 && failed.blue() < 80) << failed.name().toStdString();
    const QColor pending = at(0, 35, 4, 4);  // the calendar's blue header
    EXPECT_TRUE(pending.blue() > 150 && pending.red() < 120) << pending.name().toStdString();
    EXPECT_TRUE(list->model()
                    ->index(2, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("Ошибка VK 214: denied"));
    // The row says what happened, in words.
    EXPECT_TRUE(list->model()
                    ->index(2, 0)
                    .data(TaskListModel::StatusTextRole)
                    .toString()
                    .startsWith("Не опубликована: "));
}

TEST_F(TaskListTest, DeleteTakesTheEntryItAskedAboutEvenAfterATickRemovedAnother) {
    form->Options.OPT_DelOnSend = true;
    Add(now.addSecs(-5), "due");
    Add(now.addDays(1), "asked about");
    Add(now.addDays(2), "stays");
    form->ReloadList();
    // While the question is open, the scheduler publishes and removes the first entry.
    answers.duringQuestion = [this] {
        form->Engine()->SetToken(client.AccessToken);
        form->PublishEntry("0");
        WaitUntilIdle();
    };
    form->DeleteAfterQuestion("1");
    ASSERT_EQ(answers.questions.size(), 1);
    ASSERT_EQ(form->VKHistory->Count(), 1);
    EXPECT_EQ(form->VKHistory->Item(0).UserMSG, "stays");

    answers.duringQuestion = nullptr;
    answers.yes = false;
    // The key "2" still names the remaining post, now at position 0; the answer no leaves it
    // there.
    form->DeleteAfterQuestion("2");
    EXPECT_EQ(form->VKHistory->Count(), 1);
}

TEST_F(TaskListTest, PublishNowAsksThenPublishesAPostPlannedForLater) {
    Add(now.addDays(1), "planned for tomorrow");
    form->ReloadList();
    form->Engine()->SetToken(client.AccessToken);
    answers.yes = false;
    // Refused first: the question was asked, and nothing may reach the wall.
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_TRUE(standin->Wall(123).empty());
    answers.yes = true;
    form->PublishNow("0");
    WaitUntilIdle();
    EXPECT_EQ(answers.questions.size(), 2);
    // The planned day is tomorrow, but a confirmed command does not wait for it.
    EXPECT_TRUE(form->VKHistory->Item(0).Send);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(TaskListTest, APublishedRowHasNoPublishAreaToClick) {
    Add(now.addDays(-1), "published", true);
    Add(now.addDays(1), "waiting");
    form->ReloadList();
    // Lets pending layout work finish before row rectangles are taken.
    QApplication::processEvents();
    auto clickPublishArea = [this](int row) {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        // 46 pixels from the right edge and 10 below the top is the middle of the publish area,
        // which spans 55 to 37 pixels and 1 to 19.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + r.width() - 46, r.top() + 10));
    };
    // The answer no lets the question count as proof that the click was taken, without a post
    // being sent.
    answers.yes = false;
    clickPublishArea(0);
    EXPECT_TRUE(answers.questions.isEmpty());
    clickPublishArea(1);
    EXPECT_EQ(answers.questions.size(), 1);  // "publish now?" for the waiting one
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
}

// Every row command from the keyboard, with the list in focus.
TEST_F(TaskListTest, TheRowsWorkFromTheKeyboard) {
    Add(now.addDays(1), "первая запись");
    Add(now.addDays(2), "вторая");
    form->ReloadList();
    // A widget gets the keyboard focus only in the active window.
    QApplication::setActiveWindow(form.get());
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    form->Engine()->SetToken(client.AccessToken);

    // Refusing keeps both rows in place for the steps that follow.
    answers.yes = false;
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("«первая запись»"))
        << answers.questions[0].toStdString();
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(answers.questions.size(), 2);
    EXPECT_TRUE(answers.questions[1].startsWith("Опубликовать запись сейчас?"));

    form->Options.OPT_AddOneHour = true;
    // Set well away from the original's own time, so the copy's time shows where it came from:
    // three days plus an hour after now, not one day plus an hour.
    form->LastPostDT = now.addDays(3);
    QTest::keyClick(list, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(form->VKHistory->Count(), 3);
    const TMyVKItems& copy = form->VKHistory->Item(2);
    EXPECT_EQ(copy.UserMSG, "первая запись");
    EXPECT_EQ(PlannedTime(copy), now.addDays(3).addSecs(3600));
    // The copy is an entry of its own and must not share the original's identifier.
    EXPECT_NE(copy.Guid, form->VKHistory->Item(0).Guid);
    // The copy becomes the current row, so the Return key below opens the copy, whose text is the
    // same.
    EXPECT_EQ(list->currentIndex().data(TaskListModel::KeyRole).toString(), copy.IDx);

    QString edited;
    // The editor is modal and keeps keyClick from returning. This timer is set beforehand and
    // fires in the editor's own event loop, where it reads the text and closes the window;
    // otherwise the test would hang.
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

TEST_F(TaskListTest, TheTrayToolTipTellsWhatWaitsAndWhen) {
    EXPECT_EQ(form->TrayToolTip(), "Skedlo: нет записей в очереди");
    Add(now.addDays(2), "later");
    // Added second but planned first, so the tool tip must pick the earliest time and not the
    // first entry. The published post is left out of the count of two.
    Add(now.addSecs(3600), "next");
    Add(now.addDays(-1), "published", true);
    form->ReloadList();
    EXPECT_EQ(form->TrayToolTip(),
              "Skedlo: записей в очереди — 2, следующая " +
                  skedlo::FormatDateTimeForPeople(now.addSecs(3600), skedlo::SystemPatterns()));
}

TEST_F(TaskListTest, NewPostCancelledStillMovesLastPostDTWithSaveDT) {
    form->Options.OPT_SaveDT = true;
    form->Options.OPT_AddOneHour = true;
    // An hour later is 11:15:30, which is already past at the fixture's clock of 12:00.
    form->LastPostDT = QDateTime(QDate(2026, 12, 14), QTime(10, 15, 30));
    QTimer::singleShot(0, form.get(), [] {
        if (auto* editor = qobject_cast<TFormEditor*>(QApplication::activeModalWidget()))
            editor->reject();
    });
    form->BtnAddClick();
    EXPECT_EQ(form->VKHistory->Count(), 0);
    // The editor started at the proposal (11:15:30), brought to a whole minute after now (12:00).
    EXPECT_EQ(form->LastPostDT, QDateTime(QDate(2026, 12, 14), QTime(12, 1)));
    // The next proposal builds on the moved value: 12:01 plus an hour.
    EXPECT_EQ(form->GetDTForSend(), QDateTime(QDate(2026, 12, 14), QTime(13, 1)));
}

TEST_F(TaskListTest, EditOpensTheSelectedOrFirstRow) {
    // No timer stands ready to close an editor here, so one that opened would block the test.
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
    // No row was selected, so the first one opens.
    form->BtnEditClick();
    EXPECT_EQ(shown, "first");
}

TEST_F(TaskListTest, LoadingAFileAppendsItsPosts) {
    Add(now.addDays(1), "a");
    Add(now.addDays(1), "b");
    Add(now.addDays(1), "c");
    const QString file = home.Path() + "/other.dat";
    {
        // A separate history writes the file, then goes out of scope before the window loads it.
        // Adding the same item twice makes two entries.
        TOptions options;
        TMyPostHistory other(options);
        TMyVKItems item;
        item.UserMSG = "loaded";
        other.AddHistoryItem(item);
        other.AddHistoryItem(item);
        other.SaveHistoryToFile(file);
    }
    // The recorded prompts return this path in place of a file dialog.
    answers.openFiles = {file};
    form->MI_LoadClick();
    // Three of its own plus two loaded; the loaded ones come last, so "loaded" is at index 4.
    ASSERT_EQ(form->VKHistory->Count(), 5);
    EXPECT_EQ(form->VKHistory->Item(4).UserMSG, "loaded");
    // The test does not reload the list itself, so loading must have done it.
    EXPECT_EQ(list->model()->rowCount(), 5);
}

}  // namespace
