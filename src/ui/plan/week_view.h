#pragma once

#include "ui/plan/calendar_view.h"

#include <QRect>

// Seven day columns from Monday, the hours down the side, each post a card at its time. It
// opens scrolled to the working day; today's column and the current time are marked. Cards
// that overlap stand side by side, the selected one too: its frame shows the selection, and it
// never covers a neighbour (the tool tip has what a narrow card cannot show).
class TWeekView : public TCalendarView {
    Q_OBJECT
public:
    explicit TWeekView(QWidget* parent = nullptr);

    static constexpr int kHeaderHeight = 40;
    static constexpr int kGutterWidth = 52;
    static constexpr int kHourHeight = 48;
    static constexpr int kCardMinutes = 30;
    static constexpr int kWorkingDayHour = 8;

    void StepPeriod(int direction) override;
    QString Title() const override;
    QDate FirstDay() const override;
    int DayCount() const override { return plan::kDaysPerWeek; }
    QRect CardRect(const QString& key) const override;
    QDateTime DropTarget(const QPoint& point, const QString& key) const override;
    QPoint PointAt(QDate day, QTime time) const override;
    // The free posting slots outlined in the week shown.
    const std::vector<plan::TOpenSlot>& OpenSlotsShown() const { return openSlots_; }

protected:
    THit HitAt(const QPoint& point) const override;
    plan::TPlanStep StepFor(int key) const override;
    QRect GhostRect(const QDateTime& target) const override;
    void RevealSelected() override;
    void Relayout() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double DayWidth() const;
    int YOfMinute(int minute) const;  // in the viewport, scrolled
    int MinuteAtY(int y) const;
    QRect ColumnRect(int day) const;  // the day's column below the header
    QRect RectOf(const plan::TWeekCard& card) const;

    std::vector<plan::TWeekCard> cards_;
    std::vector<plan::TOpenSlot> openSlots_;
};
