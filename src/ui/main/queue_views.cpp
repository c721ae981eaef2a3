/*
 * Builds the filter row over a stack of task list and calendar, and keeps both in step with the
 * controller's queue. A filter change goes into the list's model, and Reload then refreshes the
 * list, its hint, the calendar and the community choices; the calendar takes its filter from that
 * same model, so both views follow one filter. view_ tells which view is on screen and so whose
 * selection and focus count. Calendar entries are collected only while it shows, so view_ must be
 * set before ReloadPlan is called.
 */
#include "ui/main/queue_views.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/user_communities.h"
#include "controller/post_controller.h"
#include "plan/calendar_layout.h"
#include "plan/schedule_store.h"
#include "queue/missing_photos.h"
#include "ui/main/task_filter_bar.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/plan/calendar_view.h"
#include "ui/plan/plan_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QStackedWidget>

namespace {

QString NameOf(const QString& id) {
    return TCommunityNames::Instance().NameOf(id);
}

}  // namespace

TQueueViews::TQueueViews(TPostController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    // The callbacks below capture this reference, which stands for the controller itself and not
    // for a local copy. They stay valid after the constructor as long as the controller lives.
    TPostController& c = controller_;
    model_ = new TaskListModel(*c.VKHistory, c.Options, c.Engine(), this);
    model_->SetMissingPhotos(c.PhotoWatch());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    filter_ = new TaskFilterBar(this);
    filterRow_ = new QHBoxLayout;
    filterRow_->setObjectName(QStringLiteral("FilterRow"));
    filterRow_->setContentsMargins(0, 0, 6, 0);
    filterRow_->addWidget(filter_, 1);
    column->addLayout(filterRow_);
    stack_ = new QStackedWidget(this);
    ListBoxItems = new TaskListView(stack_);
    ListBoxItems->setModel(model_);
    plan_ = new TPlanPanel(stack_);
    plan_->SetCardText([&c](const TPlanEntry& entry) {
        return PlanCardText(*c.VKHistory, entry, *c.Engine(), c.Options, NameOf);
    });
    plan_->SetOpenSlots([&c](QDate from, int days) {
        return plan::OpenSlotsOfAll(*c.VKHistory, from, days, skedlo::Now());
    });
    stack_->addWidget(ListBoxItems);
    stack_->addWidget(plan_);
    column->addWidget(stack_, 1);
    setTabOrder(filter_->SearchField(), filter_->StateChoice());
    setTabOrder(filter_->CommunityChoice(), ListBoxItems);
    connect(filter_, &TaskFilterBar::filterChanged, this, [this](const TTaskFilter& filter) {
        // The model gets the filter first, because Reload counts its rows by it and the calendar
        // reads it back from there.
        model_->SetFilter(filter);
        Reload();
    });
    connect(filter_, &TaskFilterBar::leaveRequested, this, [this] {
        // The view on screen takes the keys: the calendar, or the list.
        if (view_ != TQueueView::List) {
            plan_->CurrentView()->setFocus(Qt::OtherFocusReason);
            return;
        }
        ListBoxItems->setFocus(Qt::OtherFocusReason);
        // With no current row the keys would have nothing to start from, so the first post is
        // chosen. FirstPostRow is asked instead of taking row 0, and a negative answer leaves the
        // list without a choice.
        if (!ListBoxItems->currentIndex().isValid() && model_->FirstPostRow() >= 0)
            ListBoxItems->setCurrentIndex(model_->index(model_->FirstPostRow()));
    });
    ListBoxItems->setFocusPolicy(Qt::StrongFocus);
    ListBoxItems->setFocus();  // the keys of the rows work from the start
}

void TQueueViews::Reload() {
    // The selection stays on its post wherever the post moves.
    const QString selected = ListBoxItems->currentIndex().data(TaskListModel::KeyRole).toString();
    // Read before the model reloads: if midnight falls in between, the older day is kept, and a
    // comparison with today's date shows the difference.
    listDay_ = skedlo::Now().date();
    model_->Reload();
    // The key was read before the reload because row numbers do not survive it. The row is -1 when
    // nothing was selected, and negative too when the model no longer has the post.
    const int row = selected.isEmpty() ? -1 : model_->RowOfKey(selected);
    if (row >= 0) ListBoxItems->setCurrentIndex(model_->index(row));
    // An empty queue also has no posts in the model, so it is tested first; otherwise the hint
    // would blame the filter.
    if (controller_.VKHistory->Count() == 0) {
        ListBoxItems->SetHint(TaskListView::HintEmptyQueue);
    } else if (model_->PostCount() == 0) {
        ListBoxItems->SetHint(TaskListView::HintNothingMatches);
    } else {
        ListBoxItems->SetHint(TaskListView::HintNone);
    }
    ReloadPlan();
    ShowCommunityChoice();
}

void TQueueViews::ShowCommunityChoice() {
    // The account's communities first, then those of the queue, each once, by name.
    QStringList ids;
    for (const TKnownCommunity& community : usercommunities::CurrentList()) ids << community.id;
    // Starts with the account's ids, so the queue adds only new ones: account 11, 22 and queue 22,
    // 33, 33 give 11, 22, 33.
    QSet<QString> seen(ids.begin(), ids.end());
    for (const TMyVKItems& item : controller_.VKHistory->Items()) {
        if (item.ClubID.isEmpty() || seen.contains(item.ClubID)) continue;
        seen.insert(item.ClubID);
        ids << item.ClubID;
    }
    QList<std::pair<QString, QString>> choices;
    for (const QString& id : ids) {
        const QString name = NameOf(id);
        // A known community reads "Name (11)"; one without a known name shows its bare id, so it
        // can still be chosen.
        choices.append({id, name.isEmpty() ? id : name + QStringLiteral(" (") + id + u')'});
    }
    filter_->SetCommunities(choices);
}

void TQueueViews::ReloadPlan() {
    // Built only while the calendar shows: the list alone costs nothing more.
    if (view_ == TQueueView::List) return;
    plan_->SetEntries(CollectPlanEntries(*controller_.VKHistory, model_->Filter(), NameOf));
}

void TQueueViews::ShowPost(const QString& key) {
    // Reloading first gives a post that was just added or moved its row and its card before either
    // is looked up.
    Reload();
    if (view_ != TQueueView::List) plan_->SelectKey(key);
    const int row = model_->RowOfKey(key);
    // The filter may hide the post; the list then keeps whatever selection Reload left.
    if (row < 0) return;
    ListBoxItems->setCurrentIndex(model_->index(row));
    ListBoxItems->scrollTo(model_->index(row));
}

void TQueueViews::ShowView(TQueueView view) {
    // Must be read before view_ changes, since CurrentKey asks the view that view_ names.
    const QString selected = CurrentKey();
    view_ = view;
    if (view == TQueueView::List) {
        stack_->setCurrentWidget(ListBoxItems);
        // ShowPost reloads the list; view_ already says List, so the calendar is not rebuilt for
        // it.
        if (!selected.isEmpty()) ShowPost(selected);
        ListBoxItems->setFocus(Qt::OtherFocusReason);
        return;
    }
    plan_->ShowKind(view == TQueueView::Week ? TPlanPanel::Kind::Week : TPlanPanel::Kind::Month);
    stack_->setCurrentWidget(plan_);
    ReloadPlan();
    // Selected only after ReloadPlan has handed over the entries, so that the post's card is there
    // to be found.
    if (!selected.isEmpty()) plan_->SelectKey(selected);
    plan_->CurrentView()->setFocus(Qt::OtherFocusReason);
}

QString TQueueViews::CurrentKey(bool orFirst) const {
    if (view_ != TQueueView::List) return plan_->SelectedKey();
    // The method is const, yet this moves the list's selection, so callers passing orFirst change
    // what the user sees. The calendar ignores orFirst.
    if (orFirst && !ListBoxItems->currentIndex().isValid() && model_->FirstPostRow() >= 0)
        ListBoxItems->setCurrentIndex(model_->index(model_->FirstPostRow()));
    const QModelIndex current = ListBoxItems->currentIndex();
    return current.isValid() ? current.data(TaskListModel::KeyRole).toString() : QString();
}
