#include "ui/main/task_list_delegate.h"

#include "ui/main/post_status.h"
#include "ui/main/task_icons.h"
#include "ui/main/task_list_model.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

const QColor kSelected(189, 224, 255);
const QColor kOddRow(243, 243, 243);

// Rows are measured from their right edge as the first pixel past the row.
int RightOf(const QRect& row) {
    return row.left() + row.width();
}
int BottomOf(const QRect& row) {
    return row.top() + row.height();
}

// The colour of the publication line, by what it says.
QColor StatusColour(TPostStatus::Look look) {
    switch (look) {
        case TPostStatus::Published:
            return QColor(0x2e, 0x7d, 0x32);
        case TPostStatus::Failed:
            return QColor(0xc6, 0x28, 0x28);
        case TPostStatus::Retrying:
            return QColor(0xb2, 0x5d, 0x00);
        case TPostStatus::Publishing:
            return QColor(0x1f, 0x5f, 0xaa);
        case TPostStatus::Postponed:
            return QColor(0x5e, 0x35, 0xb1);
        default:
            return QColor(0x55, 0x55, 0x55);
    }
}

TaskIcon StatusIcon(TPostStatus::Look look) {
    switch (look) {
        case TPostStatus::Published:
            return TaskIcon::Sent;
        case TPostStatus::Postponed:
            return TaskIcon::Postponed;
        case TPostStatus::Failed:
        case TPostStatus::Retrying:
            return TaskIcon::Failed;
        case TPostStatus::Publishing:
            return TaskIcon::Publishing;
        default:
            return TaskIcon::Pending;
    }
}

void DrawText(QPainter* painter, const QRect& box, const QString& text) {
    const QString firstLine = text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0);
    const QString shown = painter->fontMetrics().elidedText(firstLine, Qt::ElideRight, box.width());
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

RowHotArea HotAreaAt(const QRect& row, const QPoint& p) {
    const int right = RightOf(row);
    if (p.y() < row.top() + 1 || p.y() > row.top() + 19) return RowHotArea::None;
    if (p.x() >= right - 55 && p.x() <= right - 37) return RowHotArea::Publish;
    if (p.x() >= right - 17 && p.x() <= right - 1) return RowHotArea::Delete;
    return RowHotArea::None;
}

QSize TaskListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

void TaskListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect r = option.rect;
    const int left = r.left(), top = r.top(), right = RightOf(r), bottom = BottomOf(r);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->fillRect(r,
                      selected ? kSelected : (index.row() % 2 == 1 ? kOddRow : QColor(Qt::white)));
    painter->setClipRect(r);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    painter->setFont(font);
    painter->setPen(Qt::black);

    const QString name = index.data(TaskListModel::CommunityNameRole).toString();
    DrawText(painter, QRect(QPoint(left + 10, top), QPoint(left + 259, top + 13)),
             QStringLiteral("Клуб: ") + index.data(TaskListModel::ClubRole).toString() +
                 (name.isEmpty() ? QString() : QStringLiteral(" — ") + name));
    DrawText(painter, QRect(QPoint(left + 10, bottom - 14), QPoint(left + 259, bottom - 1)),
             QStringLiteral("[Дата: ") + index.data(TaskListModel::DateTextRole).toString() +
                 QStringLiteral(" время:") + index.data(TaskListModel::TimeTextRole).toString() +
                 QStringLiteral("]"));
    DrawText(painter,
             QRect(QPoint(left + 350, bottom - 14),
                   QPoint(std::min(left + 599, right - 60), bottom - 1)),
             index.data(TaskListModel::MessageRole).toString());

    // The post's publication: what happens to it, in its own colour.
    const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
    const QString statusText = index.data(TaskListModel::StatusTextRole).toString();
    if (!statusText.isEmpty() && right - 60 > left + 280) {
        painter->setPen(StatusColour(look));
        DrawText(painter, QRect(QPoint(left + 270, top), QPoint(right - 61, top + 13)), statusText);
        painter->setPen(Qt::black);
    }

    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->drawPixmap(right - 35, top + 1, TaskIconPixmap(StatusIcon(look), ratio));
    if (index.data(TaskListModel::PublishableRole).toBool())
        painter->drawPixmap(right - 55, top + 1, TaskIconPixmap(TaskIcon::Publish, ratio));
    painter->drawPixmap(right - 17, top + 1, TaskIconPixmap(TaskIcon::Delete, ratio));
    painter->restore();
}
