#pragma once

#include <QStyledItemDelegate>

// Where a point falls within a row of the task list.
enum class RowHotArea { None, Publish, Delete };
RowHotArea HotAreaAt(const QRect& row, const QPoint& point);

// Paints the rows of the task list. A day's header is a grey band with the day's name. A
// post has two lines beside its time: the first line of its text, and below it the
// community, marks for what goes with the post (photos with their count, a link, the
// signature, posting as the community) and what happens to its publication; the community
// gives way to the publication's words first, and those that still do not fit take the first
// line's right end (FitStatusLines). From the right edge, centred in the row: the delete
// icon, the status icon and, for a post that may be published now, the publish icon. Rows
// take the width of the view, whatever it is.
class TaskListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 42;
    static constexpr int kHeaderHeight = 24;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
