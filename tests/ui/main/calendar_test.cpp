// The week and month views in the main window, driven by real key and mouse events: the
// switch, a keyboard walk over every card, drags that move posts (one VK holds among them)
// and drags the program refuses.

#include "common/community_names.h"
#include "common/settings_store.h"
#include "ui/main/main_window_fixture.h"
#include "plan/schedule_store.h"
#include "publish/post_edit.h"
#include "support/recording_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/form_drop_import.h"
#include "ui/main/task_filter_bar.h"
#include "ui/plan/form_posting_slots.h"
#include "ui/plan/month_view.h"
#include "ui/plan/plan_panel.h"
#include "ui/plan/week_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

// Shows the main window and drives whichever calendar view is current. The helpers find cards by
// post key; keys count up from "0" in the order the test calls Add, so the third post added is
// "2".
class CalendarTest : public MainWindowOnStandinTest {
protected:
    // The window is shown and its events are processed before a test starts, because CardRect and
    // PointAt answer in viewport coordinates and key clicks need a widget with focus.
    void SetUp() override {
        MainWindowOnStandinTest::SetUp();
        form->resize(1200, 960);
        form->show();
        QApplication::processEvents();
    }
    // Looks the post up again on each call, so a check after a drag or a Tick reads the state of
    // that moment.
    const TMyVKItems& Post(const QString& key) {
        return form->Controller().VKHistory->Item(form->Controller().VKHistory->GetID(key));
    }
    // Sends the key to whatever widget has the focus, as a user's keyboard would. A test that
    // needs the calendar to receive it must have the focus there first. The ASSERT ends only this
    // helper, not the calling test.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Asks the panel each time, since the answer changes when a test switches between week and
    // month.
    TCalendarView* View() { return form->PlanPanel()->CurrentView(); }
    // A press on the card, a move past the drag distance and a release at `to`.
    void Drag(const QString& key, const QPoint& to) {
        // Mouse events go to the viewport, not to the view itself, because a scroll area takes its
        // mouse input there and the card rectangles are in the same coordinates.
        QWidget* viewport = View()->viewport();
        const QPoint from = View()->CardRect(key).center();
        // An empty rectangle means the card is not on screen, and its centre would be no place to
        // press.
        ASSERT_FALSE(View()->CardRect(key).isEmpty()) << key.toStdString();
        auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                        Qt::MouseButtons buttons) {
            // A mouse move reports NoButton as its cause and the held left button in `buttons`;
            // that is how Qt describes a drag. sendEvent returns after delivery, so the event can
            // live on the stack.
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // Twenty pixels is more than Qt's default start distance of ten, so the drag has begun
        // before the pointer jumps to the target.
        send(QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        WaitUntilIdle();
    }
    // Answers the program's questions with `yes` and keeps the text of each question and message,
    // so that no real prompt has to be clicked.
    RecordingPrompts answers;
};

TEST_F(CalendarTest, TheKeyboardWalksFromTheFirstCardToTheLastInEveryView) {
    // Monday 14 December, 12:00. Two posts at one time stand side by side.
    Add("123", QDateTime(now.date(), QTime(13, 0)), "today");
    // Keys "1" and "2" share Tuesday 10:00. The walk must still stop at each of them, in the order
    // they were added.
    Add("123", QDateTime(now.date().addDays(1), QTime(10, 0)), "tuesday one");
    Add("456", QDateTime(now.date().addDays(1), QTime(10, 0)), "tuesday two");
    Add("123", QDateTime(now.date().addDays(2), QTime(23, 30)), "late wednesday");
    Add("123", QDateTime(now.date().addDays(7), QTime(9, 0)), "next week");
    // Forty days after 14 December is 23 January, so the walk has to turn the page several weeks
    // in one view and a month in the other.
    Add("123", QDateTime(now.date().addDays(40), QTime(9, 0)), "next year");
    form->ReloadList();
    const QStringList inTimeOrder = {"0", "1", "2", "3", "4", "5"};

    for (const auto& [switchKey, kind] : {std::pair{Qt::Key_2, TMainForm::QueueView::Week},
                                          {Qt::Key_3, TMainForm::QueueView::Month}}) {
        SCOPED_TRACE(int(kind));
        Key(switchKey, Qt::ControlModifier);
        ASSERT_EQ(form->CurrentQueueView(), kind);
        // The switch must also move the focus, or the arrow keys below would go to another widget.
        ASSERT_EQ(QApplication::focusWidget(), View());
        // Time runs downwards in the week and from left to right in the month, so the key for the
        // next card differs.
        const int next = kind == TMainForm::QueueView::Week ? Qt::Key_Down : Qt::Key_Right;
        Key(Qt::Key_Home, Qt::ControlModifier);
        QStringList walked = {form->CurrentKey()};
        // Six steps for six cards: five reach the last one and the sixth must stay there. A
        // repeated key is not added to `walked`, but a jump back to "0" would be, and the
        // comparison would fail.
        for (int i = 0; i < inTimeOrder.size(); ++i) {
            Key(next);
            if (walked.isEmpty() || walked.back() != form->CurrentKey())
                walked << form->CurrentKey();
            // The selected card is always on screen, in its own week or month.
            EXPECT_FALSE(View()->CardRect(form->CurrentKey()).isEmpty())
                << walked.back().toStdString();
        }
        EXPECT_EQ(walked, inTimeOrder);
        // Without Ctrl, Home brings back the period that holds today and leaves the selection
        // alone, which is why "5" is still selected when the list appears.
        Key(Qt::Key_Home);
        EXPECT_EQ(View()->FirstDay() <= now.date(), true);
        // The day after the shown period is exclusive: a week from Monday the 14th ends before the
        // 21st.
        EXPECT_GT(View()->FirstDay().addDays(View()->DayCount()), now.date());
    }
    // The list takes over the selection; the choice of view is kept.
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(form->CurrentQueueView(), TMainForm::QueueView::List);
    EXPECT_EQ(form->CurrentKey(), "5");
    Key(Qt::Key_2, Qt::ControlModifier);
    // Going back to the week writes the choice to the settings, and the panel picks up the card
    // that was selected in the list.
    EXPECT_EQ(ReadRegString("QueueView"), "week");
    EXPECT_EQ(form->PlanPanel()->SelectedKey(), "5");
}

TEST_F(CalendarTest, TheFilterNarrowsTheCalendarToo) {
    Add("123", QDateTime(now.date().addDays(1), QTime(10, 0)), "keep this");
    Add("123", QDateTime(now.date().addDays(1), QTime(11, 0)), "not that");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    EXPECT_EQ(View()->Entries().size(), 2u);
    // Ctrl+F goes to the window and moves the focus to the filter field, so the letters are sent
    // to the focused widget.
    QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "keep");
    QApplication::processEvents();
    ASSERT_EQ(View()->Entries().size(), 1u);
    EXPECT_EQ(View()->Entries()[0].post.key, "0");

    // Esc hands the keys back to the calendar, not to the hidden list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Two presses are needed before the calendar has the focus again. The text filter must be gone
    // by then too: "elsewhere" does not contain "keep" and would not show in the last check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), View());
    // The community filter lists the queue's communities by name and narrows the same way.
    Add("456", now.addDays(2), "elsewhere");
    // The name is stored before the reload, so that the rebuilt list can show it beside the id.
    TCommunityNames::Instance().Remember("456", "Городские новости");
    form->ReloadList();
    auto* bar = form->findChild<TaskFilterBar*>();
    QComboBox* communities = bar->CommunityChoice();
    // Looks the entry up by club id, which does not depend on the name shown or on the sort order.
    const int newsIndex = communities->findData("456");
    ASSERT_GE(newsIndex, 0);
    EXPECT_EQ(communities->itemText(newsIndex), "Городские новости (456)");
    communities->setCurrentIndex(newsIndex);
    QApplication::processEvents();
    ASSERT_EQ(View()->Entries().size(), 1u);
    EXPECT_EQ(View()->Entries()[0].post.key, "2");
}

TEST_F(CalendarTest, DragsAndKeysMovePostsAndOnePostVKHoldsGetsOneWallEdit) {
    form->Controller().Options.OPT_VKPostponed = true;
    // Gives the VK server of the test the same clock as the program, so both agree on which times
    // lie ahead.
    standin->SetTime(now.toSecsSinceEpoch());
    const QDate tuesday = now.date().addDays(1);
    Add("123", QDateTime(tuesday, QTime(10, 0)), "held by VK");
    Tick();
    ASSERT_EQ(Post("0").State, TPostState::Postponed);
    // The option is on only for the first Tick: post "0" is handed to VK as a postponed post,
    // while "1", added afterwards, stays in the local queue.
    form->Controller().Options.OPT_VKPostponed = false;
    Add("123", QDateTime(tuesday, QTime(15, 0)), "local");
    form->ShowQueueView(TMainForm::QueueView::Week);

    // The post VK holds, dragged to Thursday 14:00: one wall.edit with that time.
    auto* week = form->PlanPanel()->WeekView();
    const QDate thursday = now.date().addDays(3);
    Drag("0", week->PointAt(thursday, QTime(14, 0)));
    // After the drop and this Tick the local time, the state and the post on the server must
    // agree. The state is still Postponed, so the move has not taken the post back from VK.
    Tick();
    EXPECT_EQ(Post("0").UserDate, thursday);
    EXPECT_EQ(Post("0").UserTime, QTime(14, 0));
    EXPECT_EQ(standin->Requests("/method/wall.edit").size(), 1u);
    ASSERT_EQ(standin->Postponed(123).size(), 1u);
    EXPECT_EQ(standin->Postponed(123)[0].date,
              QDateTime(thursday, QTime(14, 0)).toSecsSinceEpoch());
    EXPECT_EQ(Post("0").State, TPostState::Postponed);

    // Into the past, and into the next ten minutes: refused, the status bar says why.
    Drag("1", week->PointAt(now.date(), QTime(9, 0)));
    EXPECT_EQ(Post("1").UserDate, tuesday);
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("прошло"))
        << form->statusBar()->currentMessage().toStdString();
    // Now is 12:00, so 9:00 is already gone and 12:05 is only five minutes ahead. After both
    // refusals the post keeps Tuesday 15:00.
    Drag("1", week->PointAt(now.date(), QTime(12, 5)));
    EXPECT_EQ(Post("1").UserTime, QTime(15, 0));
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("10 минут"));

    // From the keyboard: a day later, then five minutes earlier (no posting schedule).
    ASSERT_TRUE(form->PlanPanel()->SelectKey("1"));
    // Key sends to the focused widget, and selecting a card is not relied on to move the focus.
    week->setFocus();
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Post("1").UserDate, tuesday.addDays(1));
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Post("1").UserTime, QTime(14, 55));
    // A move must not lose the selection, or the next Alt+arrow would have no post to act on.
    EXPECT_EQ(form->PlanPanel()->SelectedKey(), "1");

    // In the month a drop keeps the time of day.
    form->ShowQueueView(TMainForm::QueueView::Month);
    auto* month = form->PlanPanel()->MonthView();
    const QDate friday = now.date().addDays(4);
    // A month cell stands for a whole day, so the point needs no time and an empty QTime is
    // passed.
    Drag("1", month->PointAt(friday, QTime()));
    EXPECT_EQ(Post("1").UserDate, friday);
    EXPECT_EQ(Post("1").UserTime, QTime(14, 55));
    // The count covers the whole test: the one request is from the drag of "0", and three moves of
    // "1" have added none.
    EXPECT_EQ(standin->Requests("/method/wall.edit").size(), 1u);  // the local post: none

    // A published post stays where it went out.
    Add("123", now.addSecs(-60), "published");
    Tick();
    ASSERT_EQ(Post("2").State, TPostState::Published);
    form->ReloadList();
    Drag("2", month->PointAt(friday, QTime()));
    EXPECT_EQ(Post("2").UserDate, now.date());
}

TEST_F(CalendarTest, EnterAndDeleteAndADoubleClickAskForTheirCommands) {
    Add("123", QDateTime(now.date().addDays(1), QTime(10, 0)), "one");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    auto* week = form->PlanPanel()->WeekView();
    // Each spy is its own receiver, so it goes on counting after the disconnect below, which cuts
    // only the connections from the week to the panel.
    QSignalSpy edit(week, &TCalendarView::editRequested);
    QSignalSpy remove(week, &TCalendarView::deleteRequested);
    QSignalSpy add(week, &TCalendarView::newPostRequested);
    // Requests only: the window's own handlers would open modal windows.
    QObject::disconnect(week, nullptr, form->PlanPanel(), nullptr);
    // Nothing is selected yet; Down picks the first card, which Return and Delete then act on.
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    Key(Qt::Key_Delete);
    ASSERT_EQ(edit.count(), 1);
    EXPECT_EQ(edit[0][0].toString(), "0");
    EXPECT_EQ(remove.count(), 1);
    // A double click on an empty place asks for a new post at its time, snapped.
    const QPoint empty = week->PointAt(now.date().addDays(2), QTime(16, 0));
    QTest::mouseDClick(week->viewport(), Qt::LeftButton, Qt::NoModifier, empty);
    ASSERT_EQ(add.count(), 1);
    // The day and the time arrive as two arguments of the signal.
    EXPECT_EQ(add[0][0].toDate(), now.date().addDays(2));
    EXPECT_EQ(add[0][1].toTime(), QTime(16, 0));
}

TEST_F(CalendarTest, CardsAtOneTimeStandSideBySideTheSelectedOneTooAndTheLegendNamesTheirColours) {
    const QDate tuesday = now.date().addDays(1);
    Add("123", QDateTime(tuesday, QTime(10, 0)), "first");
    Add("456", QDateTime(tuesday, QTime(10, 0)), "second");
    Add("789", QDateTime(tuesday, QTime(10, 0)), "third");
    TCommunityNames::Instance().Remember("123", "Городские новости");
    TCommunityNames::Instance().Remember("456", "Афиша");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    auto* week = form->PlanPanel()->WeekView();
    for (const QString key : {"0", "1", "2"}) {
        SCOPED_TRACE(key.toStdString());
        // A click on the card's middle selects it, and it still leaves room for the others.
        const QPoint middle = week->CardRect(key).center();
        QTest::mouseClick(week->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
        ASSERT_EQ(form->CurrentKey(), key);
        for (const QString other : {"0", "1", "2"}) {
            if (other == key) continue;
            EXPECT_FALSE(week->CardRect(key).intersects(week->CardRect(other)))
                << other.toStdString();
            // Equal tops together with no overlap mean the cards stand next to each other and not
            // one below the other.
            EXPECT_EQ(week->CardRect(key).top(), week->CardRect(other).top());
        }
    }
    // The legend names each community beside its colour, in the week and in the month.
    std::vector<std::pair<QString, QString>> legend;
    for (const TPlanLegendEntry& community : form->PlanPanel()->LegendShown()) {
        legend.push_back({community.clubId, community.name});
        // The hue follows from the club id alone, so the expected colour can be computed here
        // without asking the view.
        EXPECT_EQ(community.hue, plan::CommunityHue(community.clubId));
    }
    // Sorted by the shown name, not by the order of adding. No name is known for 789, so its id
    // takes the name's place and comes before the letters.
    EXPECT_EQ(legend, (std::vector<std::pair<QString, QString>>{
                          {"789", "789"}, {"456", "Афиша"}, {"123", "Городские новости"}}));
    EXPECT_TRUE(form->PlanPanel()->Legend()->isVisible());
    // The legend is rich text, and the non-breaking space keeps a name of two words on one line.
    EXPECT_TRUE(form->PlanPanel()->Legend()->text().contains("Городские&nbsp;новости"));
    Key(Qt::Key_3, Qt::ControlModifier);
    EXPECT_TRUE(form->PlanPanel()->Legend()->isVisible());
    EXPECT_TRUE(form->PlanPanel()->Legend()->text().contains("Афиша"));
}

TEST_F(CalendarTest, AMoveOntoAMinuteItsCommunityHoldsAsksFirstAndANoChangesNothing) {
    const QDate tuesday = now.date().addDays(1);
    // The extra 30 seconds matter: a drop on 10:00:00 must still clash, because times are compared
    // by the minute.
    Add("123", QDateTime(tuesday, QTime(10, 0, 30)), "the holder");
    Add("123", QDateTime(tuesday, QTime(15, 0)), "the mover");
    Add("456", QDateTime(tuesday.addDays(1), QTime(15, 0)), "another community");
    Add("123", QDateTime(now.date(), QTime(9, 0)), "gone by");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    auto* week = form->PlanPanel()->WeekView();

    // Dragged onto 10:00 beside the holder: asked, refused, nothing moves.
    answers.yes = false;
    Drag("1", week->PointAt(tuesday, QTime(10, 0)));
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("«the holder»"))
        << answers.questions[0].toStdString();
    EXPECT_EQ(Post("1").UserDate, tuesday);
    EXPECT_EQ(Post("1").UserTime, QTime(15, 0));
    // After a no, the engine must not go on holding the post, as it would then be left neither
    // moved nor free.
    EXPECT_FALSE(form->Controller().Engine()->IsHeld("1"));

    // A minute only another community holds, and a move refused anyway: no question.
    ASSERT_TRUE(form->PlanPanel()->SelectKey("1"));
    week->setFocus();
    // Wednesday 15:00 is taken by post "2", but that one belongs to 456, so the mover goes there
    // unasked.
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Post("1").UserDate, tuesday.addDays(1));
    // Monday 9:00 is both past and taken by "gone by" of the same community. The refusal has to
    // come first, or the user would be asked about a move that cannot happen.
    Drag("1", week->PointAt(now.date(), QTime(9, 0)));
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("прошло"));
    EXPECT_EQ(answers.questions.size(), 1);

    // Back with Alt+Left, now onto the holder's day and time from the keyboard: asked again.
    Key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Post("1").UserDate, tuesday);
    EXPECT_EQ(answers.questions.size(), 1);  // 15:00 on Tuesday is free
    // Now Wednesday 15:00 is taken within community 123 as well, so the same key press that passed
    // before must ask.
    Add("123", QDateTime(tuesday.addDays(1), QTime(15, 0)), "wednesday's");
    form->ReloadList();
    ASSERT_TRUE(form->PlanPanel()->SelectKey("1"));
    Key(Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(answers.questions.size(), 2);
    EXPECT_TRUE(answers.questions[1].contains("«wednesday's»"));
    EXPECT_EQ(Post("1").UserDate, tuesday);

    // A yes puts both at one minute, side by side.
    answers.yes = true;
    // The same drop as the first one, and only the answer differs. The count of three shows that
    // an earlier no is not remembered.
    Drag("1", week->PointAt(tuesday, QTime(10, 0)));
    EXPECT_EQ(answers.questions.size(), 3);
    EXPECT_EQ(Post("1").UserTime, QTime(10, 0));
    EXPECT_FALSE(week->CardRect("0").intersects(week->CardRect("1")));
}

TEST_F(CalendarTest, TheEditorAsksBeforeItSavesOntoAMinuteItsCommunityHolds) {
    const QDateTime taken(now.date().addDays(1), QTime(10, 0));
    Add("123", taken, "the holder");
    // Presses OK and waits for the community check, which ends only while events are processed.
    // Ten seconds is the limit, so a check that hangs fails the test instead of blocking it. The
    // post is stored only after an accept, as the dialog itself does not put it in the queue.
    auto confirm = [this](TFormEditor& editor) {
        editor.BtnOkClick();
        QElapsedTimer timer;
        timer.start();
        while (editor.IsCheckingCommunity() && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (editor.result() == QDialog::Accepted)
            StoreEditorPost(*form->Controller().VKHistory, editor.EditedKey(), editor.Post());
    };
    TFormEditor editor(*form->Controller().VKHistory, form->Controller().Options, client, form.get());
    editor.EditClubLink->setText("123");
    editor.MemoText->setPlainText("a second one");
    editor.SetDateTime(taken);
    answers.yes = false;
    confirm(editor);
    ASSERT_EQ(answers.questions.size(), 1);
    EXPECT_TRUE(answers.questions[0].contains("«the holder»"));
    // Rejected is also the result a QDialog starts with, so this says only that OK has not been
    // accepted.
    EXPECT_EQ(editor.result(), QDialog::Rejected);  // still open, nothing queued
    EXPECT_EQ(form->Controller().VKHistory->Count(), 1);
    answers.yes = true;
    confirm(editor);
    EXPECT_EQ(answers.questions.size(), 2);  // asked again, and this time the answer is yes
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    ASSERT_EQ(form->Controller().VKHistory->Count(), 2);

    // Editing it at the same minute asks nothing again; another community's minute is free.
    TFormEditor again(*form->Controller().VKHistory, form->Controller().Options, client, form.get());
    // The holder is still at 10:00 too, so a question could come up here; it must not, as the
    // post's time and community stay the same.
    again.EditPost(Post("1"));
    again.MemoText->setPlainText("changed words");
    confirm(again);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    TFormEditor elsewhere(*form->Controller().VKHistory, form->Controller().Options, client, form.get());
    elsewhere.EditClubLink->setText("456");
    elsewhere.MemoText->setPlainText("other community");
    elsewhere.SetDateTime(taken);
    confirm(elsewhere);
    EXPECT_EQ(elsewhere.result(), QDialog::Accepted);
    // One count covers both editors above: neither the unchanged minute nor the other community
    // has asked.
    EXPECT_EQ(answers.questions.size(), 2);
}

}  // namespace

namespace {

// Gives community 123 a posting schedule before each test. The tests use 456 as the community that
// starts without one.
class PostingSlotsTest : public CalendarTest {
protected:
    // In the weekday mask the lowest bit is Monday, so five set bits are Monday to Friday. The
    // base SetUp runs first, because it prepares the window and its stores.
    void SetUp() override {
        CalendarTest::SetUp();
        // Monday to Friday at 09:00, 13:00 and 19:00.
        ASSERT_TRUE(
            plan::KeepSchedule("123", {0b0011111, {QTime(9, 0), QTime(13, 0), QTime(19, 0)}}));
    }
};

TEST_F(PostingSlotsTest, FreeSlotsShowInTheWeekAndAltArrowsStepFromSlotToSlot) {
    const QDate tuesday = now.date().addDays(1);
    Add("123", QDateTime(tuesday, QTime(13, 0)), "in a slot");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    auto* week = form->PlanPanel()->WeekView();
    // Five days with three times make 15 slots. One has passed and one is taken, which leaves the
    // 13 expected below.
    std::vector<QDateTime> open;
    for (const plan::TOpenSlot& slot : week->OpenSlotsShown())
        open.push_back(QDateTime(slot.day, slot.time));
    // Monday 9:00 has passed; Tuesday 13:00 is taken; Monday 13:00 is still ahead.
    EXPECT_EQ(open.size(), 13u);
    EXPECT_EQ(open.front(), QDateTime(now.date(), QTime(13, 0)));
    EXPECT_EQ(std::count(open.begin(), open.end(), QDateTime(tuesday, QTime(13, 0))), 0);

    ASSERT_TRUE(form->PlanPanel()->SelectKey("0"));
    week->setFocus();
    // With a schedule Alt+Down goes to the next free slot instead of adding five minutes: 13:00,
    // 19:00, then Wednesday 9:00.
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Post("0").UserTime, QTime(19, 0));
    Key(Qt::Key_Down, Qt::AltModifier);  // the next slot is on Wednesday
    EXPECT_EQ(Post("0").UserDate, tuesday.addDays(1));
    EXPECT_EQ(Post("0").UserTime, QTime(9, 0));
    Key(Qt::Key_Up, Qt::AltModifier);
    // Tuesday 13:00 is free again since the post left it, so two steps back land where it began.
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Post("0").UserDate, tuesday);
    EXPECT_EQ(Post("0").UserTime, QTime(13, 0));
    Key(Qt::Key_Up, Qt::AltModifier);
    Key(Qt::Key_Up, Qt::AltModifier);
    // Three steps from Tuesday 13:00: Tuesday 9:00, Monday 19:00, Monday 13:00. The last is an
    // hour ahead of now, so it is still allowed.
    Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Post("0").UserDate, now.date());
    EXPECT_EQ(Post("0").UserTime, QTime(13, 0));
    Key(Qt::Key_Up, Qt::AltModifier);  // 9:00 today has passed: refused
    EXPECT_EQ(Post("0").UserTime, QTime(13, 0));
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("прошло"));
}

TEST_F(PostingSlotsTest, TheEditorAndTheDropDialogTakeTheNextFreeSlot) {
    // Today 13:00 is taken, 19:00 is free.
    Add("123", QDateTime(now.date(), QTime(13, 0)), "taken");
    TFormEditor editor(*form->Controller().VKHistory, form->Controller().Options, client, form.get());
    // A full link has to lead to the same schedule as the bare id 123.
    editor.EditClubLink->setText("https://vk.com/club123");
    editor.NextFreeSlotClick();
    EXPECT_EQ(editor.PickedDate(), now.date());
    EXPECT_EQ(editor.PickedTime(), QTime(19, 0));
    EXPECT_TRUE(answers.messages.isEmpty());
    // Ctrl+Shift+Enter does the same.
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Community 456 has no schedule, so the shortcut can only show a message. The time must stay
    // at the 19:00 picked before.
    editor.EditClubLink->setText("456");
    editor.MemoText->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return,
                    Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("нет расписания"));
    EXPECT_EQ(editor.PickedTime(), QTime(19, 0));

    // The start time passed in is tomorrow, but a community with a schedule gets its next free
    // slot instead, here today at 19:00.
    TFormDropImport drop({TDroppedPost{"a", {}}, TDroppedPost{"b", {}}}, "club123", now.addDays(1),
                         client.AccessToken, form.get());
    // The dialog calls this with the community it currently names, so changing the field changes
    // the answer as well.
    drop.SetNextSlotOf([this](const QString& club) {
        return plan::NextFreeSlot(plan::ScheduleOf(club),
                                  plan::TakenMinutesOf(*form->Controller().VKHistory, club), now);
    });
    EXPECT_TRUE(drop.BySchedule());
    EXPECT_EQ(drop.FirstTime(), QDateTime(now.date(), QTime(19, 0)));
    drop.EditClub->setText("456");  // no schedule: the spacing question again
    EXPECT_FALSE(drop.BySchedule());
    EXPECT_EQ(drop.SpacingMinutes(), 60);
}

TEST_F(PostingSlotsTest, TheScheduleDialogKeepsWhatItChecked) {
    // Puts 456 in the queue, so the dialog has a community to select besides the one with a
    // schedule.
    Add("456", now.addDays(1), "a second community");
    TFormPostingSlots dialog(*form->Controller().VKHistory, {}, form.get());
    dialog.SelectCommunity("456");
    dialog.Weekday(6)->setChecked(true);
    dialog.Weekday(7)->setChecked(true);
    QTest::keyClicks(dialog.Times(), "12:00, 25:00");
    dialog.accept();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("25:00"));
    // One bad time rejects the whole entry; 12:00 was readable but must not be kept without the
    // other.
    EXPECT_TRUE(plan::ScheduleOf("456").IsEmpty());  // nothing kept
    dialog.Times()->clear();
    // A space separates times as well as a comma does, and a dot may stand for the colon. The
    // times are kept sorted, so 8:30 comes first.
    QTest::keyClicks(dialog.Times(), "12:00 8.30");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Weekdays 6 and 7 are Saturday and Sunday and set the two highest of the seven bits.
    EXPECT_EQ(plan::ScheduleOf("456"),
              (plan::TPostingSchedule{0b1100000, {QTime(8, 30), QTime(12, 0)}}));
    EXPECT_EQ(plan::ScheduleOf("123").times.size(), 3u);  // untouched
}

TEST_F(PostingSlotsTest, TheDialogTakesTimesOfTheirOwnForSomeWeekdays) {
    Add("456", now.addDays(1), "a second community");
    {
        TFormPostingSlots dialog(*form->Controller().VKHistory, {}, form.get());
        dialog.show();
        // The dialog must be the active window, or its fields could not take the focus that is
        // checked further down.
        QApplication::setActiveWindow(&dialog);
        dialog.SelectCommunity("456");
        // Monday to Saturday from the keyboard, the common times on one line.
        for (int day = 1; day <= 6; ++day) {
            dialog.Weekday(day)->setFocus();
            QTest::keyClick(dialog.Weekday(day), Qt::Key_Space);
        }
        QTest::keyClicks(dialog.Times(), "9:00 19.00");
        // Times of its own can be entered only for a ticked weekday.
        EXPECT_FALSE(dialog.DayTimes(7)->isEnabled());  // Sunday is not ticked
        ASSERT_TRUE(dialog.DayTimes(6)->isEnabled());
        QTest::keyClicks(dialog.DayTimes(3), "11:00, 25:00");
        QTest::keyClicks(dialog.DayTimes(6), "12:00");
        auto* save = dialog.findChild<QPushButton*>("SlotSave");
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages[0].contains("Ср: не понятно время: 25:00"))
            << answers.messages[0].toStdString();
        EXPECT_TRUE(plan::ScheduleOf("456").IsEmpty());
        // After the message the focus is back in the field with the mistake, Wednesday's, and not
        // in the common times.
        EXPECT_EQ(QApplication::focusWidget(), dialog.DayTimes(3));
        // Selects the old text so that typing replaces it; otherwise 25:00 would remain in the
        // field.
        dialog.DayTimes(3)->selectAll();
        QTest::keyClicks(dialog.DayTimes(3), "11:00");
        EXPECT_TRUE(dialog.Preview()->text().contains("Ср 11:00; Сб 12:00"))
            << dialog.Preview()->text().toStdString();
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    plan::TPostingSchedule expected{0b0111111, {QTime(9, 0), QTime(19, 0)}};
    // `dayTimes` counts from 0 while the dialog's weekdays count from 1, so Wednesday, day 3, is
    // index 2 and Saturday is index 5.
    expected.dayTimes[2] = {QTime(11, 0)};
    expected.dayTimes[5] = {QTime(12, 0)};
    EXPECT_EQ(plan::ScheduleOf("456"), expected);

    // Opened again, it shows what it kept; the week outlines Saturday at noon only.
    TFormPostingSlots dialog(*form->Controller().VKHistory, {}, form.get());
    dialog.SelectCommunity("456");
    // The times come back in one form, whatever was typed: "9:00 19.00" reads "09:00, 19:00". A
    // day that follows the common times shows an empty field.
    EXPECT_EQ(dialog.Times()->text(), "09:00, 19:00");
    EXPECT_EQ(dialog.DayTimes(6)->text(), "12:00");
    EXPECT_EQ(dialog.DayTimes(1)->text(), "");
    form->ShowQueueView(TMainForm::QueueView::Week);
    form->ReloadList();
    std::vector<QTime> saturday, wednesday;
    for (const plan::TOpenSlot& slot : form->PlanPanel()->WeekView()->OpenSlotsShown()) {
        // Community 123 has slots on Wednesday as well, and they would mix with the ones checked
        // here.
        if (slot.clubId != "456") continue;
        if (slot.day == now.date().addDays(5)) saturday.push_back(slot.time);
        if (slot.day == now.date().addDays(2)) wednesday.push_back(slot.time);
    }
    // Times of a day's own replace the common ones and are not added to them: Saturday has 12:00
    // but neither 9:00 nor 19:00.
    EXPECT_EQ(saturday, std::vector<QTime>{QTime(12, 0)});
    EXPECT_EQ(wednesday, std::vector<QTime>{QTime(11, 0)});
}

}  // namespace
