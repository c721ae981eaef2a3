#include "ui/main/task_list_view.h"

#include "ui/main/task_list_delegate.h"
#include "ui/main/task_list_model.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {

// The command names the time it moves the post to, so the user sees it before choosing.
QString MoveToTomorrowText(const QDateTime& when) {
    return QStringLiteral("Перенести на завтра, %1 в %2")
        .arg(QLocale(QLocale::Russian).toString(when.date(), QStringLiteral("d MMMM")),
             when.time().toString(QStringLiteral("HH:mm")));
}

}  // namespace

TaskListView::TaskListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("ListBoxItems"));
    setItemDelegate(new TaskListDelegate(this));
    // Day headers are lower than posts; each row is as wide as the view (see the delegate).
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    // Palettes rather than style sheets, which would bring the style sheet engine into the
    // start.
    setFrameShape(QFrame::NoFrame);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("PanelHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    hint_->setFixedSize(457, 185);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    hint_->setFont(font);
    QPalette hintColours = hint_->palette();
    hintColours.setColor(QPalette::Window, Qt::white);
    hintColours.setColor(QPalette::WindowText, QColor(44, 44, 44));
    hint_->setPalette(hintColours);
    hint_->setAutoFillBackground(true);
    hint_->hide();
}

void TaskListView::SetHint(HintKind hint) {
    if (hint == HintEmptyQueue) {
        hint_->setText(
            QStringLiteral("Нет ни одной записи для отложенного постинга\n"
                           "Для добавления записей нажмите кнопку на верхней панели"));
    } else if (hint == HintNothingMatches) {
        hint_->setText(
            QStringLiteral("Нет записей, подходящих под фильтр\n"
                           "Измените слова поиска или выберите «все записи»"));
    }
    hint_->setVisible(hint != HintNone);
    hint_->move((width() - hint_->width()) / 2, (height() - hint_->height()) / 2);
}

void TaskListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    hint_->move((width() - hint_->width()) / 2, (height() - hint_->height()) / 2);
}

QModelIndex TaskListView::PinnedHeader() const {
    if (model() == nullptr) return {};
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid()) return {};
    // The day of the top row is named by the nearest header at or above it.
    int row = top.row();
    while (row >= 0 && !model()->index(row, 0).data(TaskListModel::HeaderRole).toBool()) --row;
    if (row < 0) return {};
    const QModelIndex header = model()->index(row, 0);
    if (header == top && visualRect(header).top() >= 0) return {};
    return header;
}

QRect TaskListView::PinnedHeaderRect() const {
    const QModelIndex header = PinnedHeader();
    if (!header.isValid()) return {};
    QRect pinned(0, 0, viewport()->width(), TaskListDelegate::kHeaderHeight);
    // The next day's header, arriving from below, pushes this one out.
    for (int row = indexAt(QPoint(1, 0)).row() + 1; row < model()->rowCount(); ++row) {
        const QRect rect = visualRect(model()->index(row, 0));
        if (rect.top() >= pinned.height()) break;
        if (model()->index(row, 0).data(TaskListModel::HeaderRole).toBool()) {
            pinned.moveBottom(rect.top() - 1);
            break;
        }
    }
    return pinned;
}

bool TaskListView::OnPinnedHeader(const QPoint& point) const {
    return PinnedHeaderRect().contains(point);
}

void TaskListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const QModelIndex header = PinnedHeader();
    if (!header.isValid()) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = PinnedHeaderRect();
    itemDelegate()->paint(&painter, option, header);
}

void TaskListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The viewport's pixels move with the scroll, the pinned header's among them: it is
    // painted again in its place.
    viewport()->update();
}

void TaskListView::mousePressEvent(QMouseEvent* event) {
    if (OnPinnedHeader(event->position().toPoint())) return event->accept();
    QListView::mousePressEvent(event);
}

void TaskListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnPinnedHeader(event->position().toPoint())) return event->accept();
    QListView::mouseDoubleClickEvent(event);
}

void TaskListView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (OnPinnedHeader(pos)) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;  // below the last row the cursor stays as it was
    if (index.data(TaskListModel::HeaderRole).toBool()) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    const RowHotArea area = HotAreaAt(visualRect(index), pos);
    const bool hot =
        area == RowHotArea::Delete ||
        (area == RowHotArea::Publish && index.data(TaskListModel::PublishableRole).toBool());
    viewport()->setCursor(hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TaskListView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (OnPinnedHeader(pos)) return;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.data(TaskListModel::HeaderRole).toBool()) return;
    const QString key = index.data(TaskListModel::KeyRole).toString();
    switch (HotAreaAt(visualRect(index), pos)) {
        case RowHotArea::Publish:
            // A published post, or one under way, has no publish area.
            if (index.data(TaskListModel::PublishableRole).toBool()) emit publishRequested(key);
            break;
        case RowHotArea::Delete:
            emit deleteRequested(key);
            break;
        case RowHotArea::None:
            break;
    }
}

void TaskListView::contextMenuEvent(QContextMenuEvent* event) {
    if (OnPinnedHeader(event->pos())) return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.data(TaskListModel::HeaderRole).toBool()) return;
    setCurrentIndex(index);
    const QString key = index.data(TaskListModel::KeyRole).toString();
    QMenu menu(this);
    if (index.data(TaskListModel::PublishedRole).toBool()) {
        menu.addAction(QStringLiteral("Опубликовать ещё раз"), this,
                       [this, key] { emit publishAgainRequested(key); });
    } else {
        QAction* now = menu.addAction(QStringLiteral("Опубликовать сейчас"), this,
                                      [this, key] { emit publishRequested(key); });
        now->setEnabled(index.data(TaskListModel::PublishableRole).toBool());
    }
    const QDateTime tomorrow = index.data(TaskListModel::TomorrowRole).toDateTime();
    if (tomorrow.isValid()) {
        menu.addAction(MoveToTomorrowText(tomorrow), this,
                       [this, key] { emit moveToTomorrowRequested(key); });
    }
    menu.addAction(QStringLiteral("Редактировать"), this, [this, key] { emit editRequested(key); });
    if (index.data(TaskListModel::OnVKRole).toBool()) {
        menu.addAction(QStringLiteral("Открыть во ВКонтакте"), this,
                       [this, key] { emit openInVKRequested(key); });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Удалить"), this, [this, key] { emit deleteRequested(key); });
    menu.exec(event->globalPos());
}
