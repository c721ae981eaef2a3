/*
 * Puts a week and a month view behind one header and keeps them in step. Entries are handed at
 * once to the view on screen, while the other is marked stale and catches up in ShowKind, which
 * also carries the period and the selected post across. Everything that asks about "the" calendar
 * goes through CurrentView, so kind_ decides which view answers. The legend is built from the
 * panel's own copy of the entries and is the same for both views.
 */
#include "ui/plan/plan_panel.h"

#include "common/clock.h"
#include "ui/common/key_names.h"
#include "ui/plan/month_view.h"
#include "ui/plan/week_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TPlanPanel::TPlanPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlanPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 4, 6, 4);
    back_ = new QToolButton(this);
    back_->setObjectName(QStringLiteral("PlanBack"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setFocusPolicy(Qt::NoFocus);  // PageUp does the same from the view
    auto* today = new QToolButton(this);
    today->setObjectName(QStringLiteral("PlanToday"));
    today->setText(QStringLiteral("Сегодня"));
    today->setToolTip(
        QStringLiteral("К сегодняшнему дню (%1)").arg(KeysAsPrinted(QKeySequence(Qt::Key_Home))));
    today->setFocusPolicy(Qt::NoFocus);
    ahead_ = new QToolButton(this);
    ahead_->setObjectName(QStringLiteral("PlanAhead"));
    ahead_->setArrowType(Qt::RightArrow);
    ahead_->setFocusPolicy(Qt::NoFocus);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("PlanTitle"));
    QFont font = title_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    title_->setFont(font);
    header->addWidget(back_);
    header->addWidget(today);
    header->addWidget(ahead_);
    header->addSpacing(8);
    header->addWidget(title_, 1);
    column->addLayout(header);
    legendLabel_ = new QLabel(this);
    legendLabel_->setObjectName(QStringLiteral("PlanLegend"));
    legendLabel_->setTextFormat(Qt::RichText);
    legendLabel_->setWordWrap(true);
    legendLabel_->setContentsMargins(8, 0, 8, 4);
    legendLabel_->hide();
    column->addWidget(legendLabel_);
    stack_ = new QStackedWidget(this);
    week_ = new TWeekView(stack_);
    month_ = new TMonthView(stack_);
    stack_->addWidget(week_);
    stack_->addWidget(month_);
    column->addWidget(stack_, 1);
    setFocusProxy(week_);
    Wire(week_);
    Wire(month_);
    // The view is looked up at the click, not when connecting, so the arrows move whichever view
    // is on screen by its own step.
    connect(back_, &QToolButton::clicked, this, [this] { CurrentView()->StepPeriod(-1); });
    connect(ahead_, &QToolButton::clicked, this, [this] { CurrentView()->StepPeriod(1); });
    connect(today, &QToolButton::clicked, this,
            [this] { CurrentView()->SetPeriod(skedlo::Now().date()); });
    // "ещё N" opens the week of that day, where every post of it shows.
    connect(month_, &TCalendarView::dayOpened, this, [this](QDate day) {
        week_->SetPeriod(day);
        ShowKind(Kind::Week);
    });
    ShowKind(Kind::Week);
}

void TPlanPanel::Wire(TCalendarView* view) {
    connect(view, &TCalendarView::editRequested, this, &TPlanPanel::editRequested);
    connect(view, &TCalendarView::deleteRequested, this, &TPlanPanel::deleteRequested);
    connect(view, &TCalendarView::moveRequested, this, &TPlanPanel::moveRequested);
    connect(view, &TCalendarView::slotStepRequested, this, &TPlanPanel::slotStepRequested);
    connect(view, &TCalendarView::newPostRequested, this, &TPlanPanel::newPostRequested);
    // The hidden view can change its period too; only the one on screen may set the title.
    connect(view, &TCalendarView::periodChanged, this, [this, view] {
        if (view == CurrentView()) ShowTitle();
    });
}

// The cast gives both branches the common base type, which the conditional operator cannot work
// out from two different derived pointers.
TCalendarView* TPlanPanel::CurrentView() const {
    return kind_ == Kind::Week ? static_cast<TCalendarView*>(week_) : month_;
}

void TPlanPanel::ShowKind(Kind kind) {
    // Read before kind_ changes: SelectedKey asks CurrentView, which after that line is already
    // the other view.
    const QString selected = SelectedKey();
    TCalendarView* before = CurrentView();
    kind_ = kind;
    TCalendarView* view = CurrentView();
    // The other view shows the same time and the same post.
    if (view != before) {
        // Entries come first, then the period, then the selection, so that the post to select is
        // already among the view's entries. When the kind stays the same all of this is skipped
        // and the view keeps its period.
        if (otherStale_) view->SetEntries(entries_);
        otherStale_ = false;
        view->SetPeriod(before->Period());
    }
    if (!selected.isEmpty()) view->SelectKey(selected);
    stack_->setCurrentWidget(view);
    // Focus given to the panel must land on the visible view, or the keys would go to the hidden
    // one.
    setFocusProxy(view);
    const bool week = kind == Kind::Week;
    const QString back = KeysAsPrinted(QKeySequence(Qt::Key_PageUp));
    const QString ahead = KeysAsPrinted(QKeySequence(Qt::Key_PageDown));
    back_->setToolTip(
        (week ? QStringLiteral("Предыдущая неделя (%1)") : QStringLiteral("Предыдущий месяц (%1)"))
            .arg(back));
    ahead_->setToolTip(
        (week ? QStringLiteral("Следующая неделя (%1)") : QStringLiteral("Следующий месяц (%1)"))
            .arg(ahead));
    ShowTitle();
}

void TPlanPanel::SetEntries(std::vector<TPlanEntry> entries) {
    entries_ = std::move(entries);
    CurrentView()->SetEntries(entries_);
    // Set even if the other view is never opened; only ShowKind clears it, after handing over
    // entries_. Several calls in a row thus cost the hidden view one update.
    otherStale_ = true;
    ShowTitle();
    ShowLegend();
}

void TPlanPanel::SetOpenSlots(const TCalendarView::TOpenSlotsOf& slotsOf) {
    // Only the week view is given the free slots.
    week_->SetOpenSlots(slotsOf);
}

// Call it before SetEntries: the legend takes its names from textOf_ and is rebuilt only there.
// Without a function the legend shows community ids.
void TPlanPanel::SetCardText(const TPlanCardTextOf& textOf) {
    textOf_ = textOf;
    week_->SetCardText(textOf);
    month_->SetCardText(textOf);
}

bool TPlanPanel::SelectKey(const QString& key) {
    return CurrentView()->SelectKey(key);
}

QString TPlanPanel::SelectedKey() const {
    return CurrentView()->SelectedKey();
}

QString TPlanPanel::Title() const {
    return CurrentView()->Title();
}

void TPlanPanel::ShowTitle() {
    title_->setText(CurrentView()->Title());
}

void TPlanPanel::ShowLegend() {
    legend_ = PlanLegend(entries_, textOf_);
    QStringList parts;
    for (const TPlanLegendEntry& community : legend_) {
        // The label is rich text, so the name is escaped first and its spaces replaced after; the
        // other way round the ampersand of "&nbsp;" would itself be escaped. Unbroken spaces keep
        // a name on one line when the legend wraps. Both values go into one arg call, so a "%1"
        // inside a name stays as it is.
        parts << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                     .arg(CommunityEdgeColour(community.clubId).name(),
                          community.name.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")));
    }
    legendLabel_->setText(parts.join(QStringLiteral(" &nbsp; ")));
    legendLabel_->setVisible(!legend_.empty());
}
