#pragma once

#include <QStyledItemDelegate>

// Where a point falls within a row of the task list.
enum class RowHotArea { None, Publish, Delete };
RowHotArea HotAreaAt(const QRect& row, const QPoint& point);

// Paints one row of the task list: the community and the date and time on the left, the
// first line of the text in the middle, and from the right edge the delete icon, the
// status icon (sent, pending or failed) and, for a pending post, the publish icon.
class TaskListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 34;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
