#pragma once

#include "ui/plan/calendar_view.h"
#include "ui/plan/plan_entries.h"

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class TMonthView;
class TWeekView;

// The week and month views under a header: arrows that move by a week or a month, "Сегодня"
// (Home), what is shown, and the legend of the communities' colours. The views' requests
// come out as the panel's signals.
class TPlanPanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Week, Month };

    explicit TPlanPanel(QWidget* parent = nullptr);

    void ShowKind(Kind kind);
    Kind CurrentKind() const { return kind_; }
    TCalendarView* CurrentView() const;
    TWeekView* WeekView() const { return week_; }
    TMonthView* MonthView() const { return month_; }

    // The posts that pass the filter, in time order: the view on screen takes them at once,
    // the other one when it shows.
    void SetEntries(std::vector<TPlanEntry> entries);
    void SetCardText(const TPlanCardTextOf& textOf);
    void SetOpenSlots(const TCalendarView::TOpenSlotsOf& slotsOf);
    bool SelectKey(const QString& key);
    QString SelectedKey() const;
    QString Title() const;
    // What the cards' colours stand for: each community shown, its colour and its name.
    const std::vector<TPlanLegendEntry>& LegendShown() const { return legend_; }
    QLabel* Legend() const { return legendLabel_; }

signals:
    void editRequested(const QString& key);
    void deleteRequested(const QString& key);
    void moveRequested(const QString& key, QDate day, QTime time);
    void slotStepRequested(const QString& key, int direction);
    void newPostRequested(QDate day, QTime time);

private:
    void Wire(TCalendarView* view);
    void ShowTitle();
    void ShowLegend();

    Kind kind_ = Kind::Week;
    std::vector<TPlanEntry> entries_;
    bool otherStale_ = false;  // the view not on screen still has older entries
    QLabel* title_ = nullptr;
    QLabel* legendLabel_ = nullptr;
    TPlanCardTextOf textOf_;
    std::vector<TPlanLegendEntry> legend_;
    QToolButton* back_ = nullptr;
    QToolButton* ahead_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    TWeekView* week_ = nullptr;
    TMonthView* month_ = nullptr;
};
