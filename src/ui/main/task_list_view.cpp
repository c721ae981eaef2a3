#include "ui/main/task_list_view.h"

#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"

#include <QLabel>
#include <QMouseEvent>

TaskListView::TaskListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("ListBoxItems"));
    setItemDelegate(new TaskListDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));

    hint_ = new QLabel(QStringLiteral("Нет ни одной записи для отложенного постинга\n"
                                      "Для добавления записей нажмите кнопку на верхней панели"),
                       this);
    hint_->setObjectName(QStringLiteral("PanelHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setFixedSize(457, 185);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    hint_->setFont(font);
    hint_->setStyleSheet(QStringLiteral("background: white; color: rgb(44, 44, 44);"));
    hint_->hide();
}

void TaskListView::SetHintVisible(bool visible) {
    hint_->setVisible(visible);
    if (visible) hint_->move((width() - hint_->width()) / 2, (height() - hint_->height()) / 2);
}

void TaskListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    hint_->move((width() - hint_->width()) / 2, (height() - hint_->height()) / 2);
}

void TaskListView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;  // below the last row the cursor stays as it was
    const bool hot = HotAreaAt(visualRect(index), pos) != RowHotArea::None;
    viewport()->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TaskListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;
    const QString key = index.data(TaskListModel::KeyRole).toString();
    switch (HotAreaAt(visualRect(index), pos)) {
        case RowHotArea::Publish:
            emit publishRequested(key);
            break;
        case RowHotArea::Delete:
            emit deleteRequested(key);
            break;
        case RowHotArea::None:
            break;
    }
}
