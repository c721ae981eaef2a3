#pragma once

#include <QListView>

class QLabel;

// The task list: rows painted by TaskListDelegate, a hand cursor over a row's publish and
// delete areas, a menu of the row's commands, and a hint in the middle while the queue is
// empty.
class TaskListView : public QListView {
    Q_OBJECT
public:
    explicit TaskListView(QWidget* parent = nullptr);

    // What the middle of an empty list says.
    enum HintKind { HintNone, HintEmptyQueue, HintNothingMatches };
    void SetHint(HintKind hint);
    QLabel* Hint() const { return hint_; }

signals:
    void publishRequested(const QString& key);
    void publishAgainRequested(const QString& key);
    void editRequested(const QString& key);
    void deleteRequested(const QString& key);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* hint_ = nullptr;
};
