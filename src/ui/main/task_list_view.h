#pragma once

#include <QListView>

class QLabel;

// The task list: rows painted by TaskListDelegate, a hand cursor over a row's publish and
// delete areas, a menu of the row's commands, and a hint in the middle while the queue is
// empty. The header of the day at the top stays pinned there while its posts scroll under
// it, until the next day's header pushes it out.
class TaskListView : public QListView {
    Q_OBJECT
public:
    explicit TaskListView(QWidget* parent = nullptr);

    // What the middle of an empty list says.
    enum HintKind { HintNone, HintEmptyQueue, HintNothingMatches };
    void SetHint(HintKind hint);
    QLabel* Hint() const { return hint_; }

    // The day's header pinned at the top, while its own row is scrolled out above; invalid
    // when the top shows a header in its own place, or nothing.
    QModelIndex PinnedHeader() const;
    // Where the pinned header is drawn in the viewport (empty without one).
    QRect PinnedHeaderRect() const;

signals:
    void publishRequested(const QString& key);
    void publishAgainRequested(const QString& key);
    void moveToTomorrowRequested(const QString& key);
    void editRequested(const QString& key);
    void deleteRequested(const QString& key);
    void openInVKRequested(const QString& key);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The point falls on the pinned header, which covers the rows under it.
    bool OnPinnedHeader(const QPoint& point) const;

    QLabel* hint_ = nullptr;
};
