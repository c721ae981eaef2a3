#pragma once

#include "plan/posting_slots.h"
#include "ui/plan/plan_entries.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QTime>

#include <vector>

class QPainter;

// The colour of a community's cards' edge: also its free slots' outline and its square in the
// legend, so a card too narrow for words still tells its community.
QColor CommunityEdgeColour(const QString& clubId);

// What the week and month views share: the posts shown, the selected one, the keyboard and
// dragging a card. Each view paints itself in one widget (no widget per card) and says what
// lies under a point; the moves themselves are the window's, through the signals.
class TCalendarView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCalendarView(QWidget* parent = nullptr);

    // The posts that pass the filter, in time order. The selection stays on its post.
    void SetEntries(std::vector<TPlanEntry> entries);
    const std::vector<TPlanEntry>& Entries() const { return entries_; }
    // Where a card's words come from (read when it is painted).
    void SetCardText(TPlanCardTextOf textOf) { textOf_ = std::move(textOf); }
    // The communities' posting slots that no post holds, for the days shown.
    using TOpenSlotsOf = std::function<std::vector<plan::TOpenSlot>(QDate from, int days)>;
    void SetOpenSlots(TOpenSlotsOf slotsOf) { slotsOf_ = std::move(slotsOf); }
    // Shows the week or month that holds `day`.
    void SetPeriod(QDate day);
    QDate Period() const { return period_; }
    // One week or month back (-1) or ahead (1).
    virtual void StepPeriod(int direction) = 0;
    // The header's words for what is shown: "14–20 декабря 2026", "Декабрь 2026".
    virtual QString Title() const = 0;
    // The first day shown and how many days are shown.
    virtual QDate FirstDay() const = 0;
    virtual int DayCount() const = 0;

    // Selects the post (showing its week or month); false when it is not shown.
    bool SelectKey(const QString& key);
    QString SelectedKey() const;
    // An empty place the user clicked: Enter there plans a new post at that time.
    QDate FocusDay() const { return focusDay_; }
    QTime FocusTime() const { return focusTime_; }
    // Where a card is drawn, in the viewport's coordinates; empty when it is not shown.
    virtual QRect CardRect(const QString& key) const = 0;
    // Where a drop at this point of the viewport takes this post; invalid when nowhere.
    virtual QDateTime DropTarget(const QPoint& point, const QString& key) const = 0;
    // A point of the viewport at this day and time (a free place to drop on or click).
    virtual QPoint PointAt(QDate day, QTime time) const = 0;

signals:
    void editRequested(const QString& key);
    void deleteRequested(const QString& key);
    void moveRequested(const QString& key, QDate day, QTime time);
    // Alt+Up (-1) or Alt+Down (1): to the community's previous or next posting slot.
    void slotStepRequested(const QString& key, int direction);
    // A double click (or Enter) on an empty place; `time` invalid when the place has none.
    void newPostRequested(QDate day, QTime time);
    void selectionChanged(const QString& key);
    void periodChanged();
    // "ещё N" in the month: the week of that day shows all its posts.
    void dayOpened(QDate day);

protected:
    // What lies under a point of the viewport.
    struct THit {
        int entry = -1;     // a card
        QDate day;          // the day under the point (invalid outside the days)
        QTime time;         // the time there (week), invalid where a place has no time (month)
        bool more = false;  // "ещё N"
    };
    virtual THit HitAt(const QPoint& point) const = 0;
    // Which keyboard step an arrow key takes.
    virtual plan::TPlanStep StepFor(int key) const = 0;
    // Where a dragged card would stand at `target`.
    virtual QRect GhostRect(const QDateTime& target) const = 0;
    // Brings the selected card into view (the week scrolls to its time, the month keeps it
    // out of "ещё N").
    virtual void RevealSelected() {}
    // The layout follows the posts, the period or the size.
    virtual void Relayout() = 0;

    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Paints a card: the community's colour, its state's icon, time, the community's short name
    // and first words.
    // `shownTime`: the time a dragged card would take; else its own.
    void PaintCard(QPainter& painter, const QRect& rect, const TPlanEntry& entry, bool selected,
                   QTime shownTime = {}) const;
    // A card being dragged, drawn where it would land.
    void PaintDragGhost(QPainter& painter) const;
    int SelectedIndex() const { return selected_; }
    bool Dragging() const { return dragging_; }
    QPoint DragPoint() const { return dragPoint_; }

    std::vector<TPlanEntry> entries_;
    std::vector<plan::TPlanPost> posts_;
    QDate period_;
    TOpenSlotsOf slotsOf_;

private:
    void Select(int index);

    TPlanCardTextOf textOf_;
    int selected_ = -1;
    QDate focusDay_;
    QTime focusTime_;
    int pressed_ = -1;
    QPoint pressPoint_;
    bool dragging_ = false;
    QPoint dragPoint_;
};
