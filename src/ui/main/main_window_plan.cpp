// The calendar beside the list: the switch between them, and the calendar's moves.

#include "ui/main/main_window.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/local_time.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "plan/calendar_layout.h"
#include "plan/minute_clash.h"
#include "plan/schedule_store.h"
#include "publish/held_post.h"
#include "publish/publication_engine.h"
#include "ui/common/user_prompts.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/plan/calendar_view.h"
#include "ui/plan/form_posting_slots.h"
#include "ui/plan/plan_panel.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace {

const QString kQueueViewSetting = QStringLiteral("QueueView");

QString SettingOf(TMainForm::QueueView view) {
    switch (view) {
        case TMainForm::QueueView::Week:
            return QStringLiteral("week");
        case TMainForm::QueueView::Month:
            return QStringLiteral("month");
        case TMainForm::QueueView::List:
            break;
    }
    return QStringLiteral("list");
}

}  // namespace

void TMainForm::BuildQueueViewCommands(QMenu* menu) {
    queueViewActions_ = new QActionGroup(this);
    auto* row = centralWidget()->findChild<QHBoxLayout*>(QStringLiteral("FilterRow"));
    struct Choice {
        const char* name;
        QString text;
        Qt::Key key;
        QueueView view;
    };
    const Choice choices[] = {
        {"MI_ViewList", QStringLiteral("Список"), Qt::Key_1, QueueView::List},
        {"MI_ViewWeek", QStringLiteral("Неделя"), Qt::Key_2, QueueView::Week},
        {"MI_ViewMonth", QStringLiteral("Месяц"), Qt::Key_3, QueueView::Month},
    };
    for (const Choice& choice : choices) {
        auto* action = new QAction(choice.text, queueViewActions_);
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::CTRL | choice.key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(int(choice.view));
        addAction(action);
        menu->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, view = choice.view] { ShowQueueView(view); });
        if (row != nullptr) {
            auto* button = new QToolButton(centralWidget());
            button->setObjectName(QString::fromLatin1(choice.name)
                                      .replace(QStringLiteral("MI_"), QStringLiteral("Btn")));
            // Its own words: the menu adds the key to the action's.
            button->setText(choice.text);
            button->setCheckable(true);
            button->setAutoRaise(true);
            connect(button, &QToolButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::toggled, button, &QToolButton::setChecked);
            button->setToolTip(choice.text + QStringLiteral(" (Ctrl+") +
                               QString::number(choice.key - Qt::Key_0) + u')');
            button->setFocusPolicy(Qt::NoFocus);  // Ctrl+1, Ctrl+2, Ctrl+3 from anywhere
            row->addWidget(button);
        }
    }
    const QString kept = ReadRegString(kQueueViewSetting);
    ShowQueueView(kept == SettingOf(QueueView::Week)    ? QueueView::Week
                  : kept == SettingOf(QueueView::Month) ? QueueView::Month
                                                        : QueueView::List);
}

void TMainForm::ShowQueueView(QueueView view) {
    const QString selected = CurrentKey();
    const bool changed = view != queueView_;
    queueView_ = view;
    for (QAction* action : queueViewActions_->actions())
        action->setChecked(action->data().toInt() == int(view));
    if (view == QueueView::List) {
        queueViews_->setCurrentWidget(ListBoxItems);
        if (!selected.isEmpty()) ShowPost(selected);
        ListBoxItems->setFocus(Qt::OtherFocusReason);
    } else {
        planPanel_->ShowKind(view == QueueView::Week ? TPlanPanel::Kind::Week
                                                     : TPlanPanel::Kind::Month);
        queueViews_->setCurrentWidget(planPanel_);
        ReloadPlan();
        if (!selected.isEmpty()) planPanel_->SelectKey(selected);
        planPanel_->CurrentView()->setFocus(Qt::OtherFocusReason);
    }
    if (changed) WriteRegString(kQueueViewSetting, SettingOf(view));
}

QString TMainForm::CurrentKey() const {
    if (queueView_ != QueueView::List && planPanel_ != nullptr) return planPanel_->SelectedKey();
    const QModelIndex current = ListBoxItems->currentIndex();
    return current.isValid() ? current.data(TaskListModel::KeyRole).toString() : QString();
}

void TMainForm::ReloadPlan() {
    // Built only while the calendar shows: the list alone costs nothing more.
    if (planPanel_ == nullptr || engine_ == nullptr || queueView_ == QueueView::List) return;
    planPanel_->SetEntries(CollectPlanEntries(
        *VKHistory, listModel_->Filter(),
        [](const QString& id) { return TCommunityNames::Instance().NameOf(id); }));
}

void TMainForm::MovePost(const QString& key, QDate day, QTime time) {
    if (RefuseWhileBusy(key, QStringLiteral("перенести её"))) return;
    QString refusal = engine_->RescheduleRefusal(key, day, time);
    // A move that would go asks first when the minute already holds a post of its community.
    if (refusal.isEmpty()) {
        const TMyVKItems& item = VKHistory->Item(VKHistory->GetID(key));
        if (const TMyVKItems* holder =
                plan::PostHoldingMinute(*VKHistory, item.ClubID, day, time, key)) {
            THeldPost hold(*engine_, key);  // nothing starts on it while the question is open
            const bool yes = skedlo::AskYesNo(this, plan::ClashQuestion(*holder),
                                              QStringLiteral("Время занято"));
            hold.Release();
            if (!yes) return;
        }
        refusal = engine_->Reschedule(key, day, time);
    }
    if (!refusal.isEmpty()) {
        statusBar()->showMessage(refusal, 8000);
        return;
    }
    ShowPost(key);
    statusBar()->showMessage(
        QStringLiteral("Запись перенесена на %1")
            .arg(skedlo::FormatDateTimeForPeople(LocalMoment(day, time), skedlo::SystemPatterns())),
        8000);
}

void TMainForm::StepToSlot(const QString& key, int direction) {
    const int id = VKHistory->GetID(key);
    if (id < 0) return;
    const TMyVKItems& item = VKHistory->Item(id);
    const QTime minute(item.UserTime.hour(), item.UserTime.minute());
    const QDateTime at(item.UserDate, minute);
    // The community's neighbouring slot, free or not; five minutes without a schedule.
    const plan::TPostingSchedule schedule = plan::ScheduleOf(item.ClubID);
    const std::optional<QDateTime> slot =
        direction < 0 ? plan::SlotBefore(schedule, at) : plan::SlotAfter(schedule, at);
    const QDateTime target = slot ? *slot : at.addSecs(qint64(direction) * plan::kSnapMinutes * 60);
    MovePost(key, target.date(), target.time());
}

void TMainForm::EditPostingSchedules(QWidget* parent) {
    TFormPostingSlots dialog(
        *VKHistory, [](const QString& id) { return TCommunityNames::Instance().NameOf(id); },
        parent);
    const int id = VKHistory->GetID(CurrentKey());
    if (id >= 0 && !VKHistory->Item(id).ClubID.isEmpty())
        dialog.SelectCommunity(VKHistory->Item(id).ClubID);
    if (dialog.exec() == QDialog::Accepted) ReloadPlan();
}

void TMainForm::AddPostAt(QDate day, QTime time) {
    // A place without a time of its own (a day of the month) takes the proposed time of day.
    if (!time.isValid()) {
        const QTime proposed = GetDTForSend().time();
        time = QTime(proposed.hour(), proposed.minute());
    }
    const QString refusal = plan::MoveRefusal(day, time, skedlo::Now());
    if (!refusal.isEmpty()) {
        statusBar()->showMessage(
            QStringLiteral("Новую запись можно запланировать не раньше чем через %1 минут от "
                           "текущего времени")
                .arg(plan::kMoveLeadMinutes),
            8000);
        return;
    }
    AddPostWithEditor(LocalMoment(day, time));
}
