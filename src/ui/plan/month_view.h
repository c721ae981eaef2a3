#pragma once

#include "ui/plan/calendar_view.h"

#include <QRect>

// Six weeks of day cells from the Monday before the first of the month, each with the day's
// posts as one-line cards and "ещё N" when they do not fit (a click there opens that week).
// Today's cell is marked; days of the months around are dimmed.
class TMonthView : public TCalendarView {
    Q_OBJECT
public:
    explicit TMonthView(QWidget* parent = nullptr);

    static constexpr int kHeaderHeight = 24;
    static constexpr int kDayLine = 18;
    static constexpr int kCardLine = 20;

    void StepPeriod(int direction) override;
    QString Title() const override;
    QDate FirstDay() const override;
    int DayCount() const override { return plan::kMonthGridDays; }
    QRect CardRect(const QString& key) const override;
    QDateTime DropTarget(const QPoint& point, const QString& key) const override;
    QPoint PointAt(QDate day, QTime time) const override;

protected:
    THit HitAt(const QPoint& point) const override;
    plan::TPlanStep StepFor(int key) const override;
    QRect GhostRect(const QDateTime& target) const override;
    void RevealSelected() override { Relayout(); }
    void Relayout() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CellRect(int cell) const;
    int CellAt(const QPoint& point) const;  // -1 outside the grid
    int Fits() const;                       // card lines a cell holds

    std::vector<plan::TMonthCell> cells_;
};
