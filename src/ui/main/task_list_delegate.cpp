#include "ui/main/task_list_delegate.h"

#include "ui/main/post_status.h"
#include "ui/main/row_marks.h"
#include "ui/main/task_icons.h"
#include "ui/main/task_list_model.h"

#include <QPainter>

namespace {

const QColor kSelected(189, 224, 255);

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

// A single line in the box, cut with "…" where it does not fit.
void DrawLine(QPainter* painter, const QRect& box, const QString& text,
              Qt::Alignment align = Qt::AlignLeft) {
    if (box.width() <= 0) return;
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, box.width());
    painter->drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QFont RowFont(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The top of the row's icons, centred in the row.
int IconTop(const QRect& row) {
    return row.top() + (row.height() - 16) / 2;
}

void PaintHeader(QPainter* painter, const QRect& r, const QString& text) {
    painter->fillRect(r, QColor(0xe9, 0xee, 0xf4));
    painter->setPen(QColor(0xc9, 0xd3, 0xdf));
    painter->drawLine(r.left(), BottomOf(r) - 1, RightOf(r) - 1, BottomOf(r) - 1);
    painter->setFont(RowFont(12, true));
    painter->setPen(QColor(0x2c, 0x3e, 0x55));
    DrawLine(painter, QRect(r.left() + 10, r.top(), r.width() - 20, r.height() - 1), text);
}

// The community, the marks and the publication line, from left to right on the second line.
void PaintDetails(QPainter* painter, const QModelIndex& index, int left, int right, int top,
                  int height) {
    const QColor grey(0x6b, 0x6b, 0x6b);
    const int middle = top + height / 2;
    painter->setFont(RowFont(12));

    const QString club = index.data(TaskListModel::ClubRole).toString();
    const QString name = index.data(TaskListModel::CommunityNameRole).toString();
    const QString community =
        name.isEmpty() ? QStringLiteral("Клуб: ") + club : name + QStringLiteral(" · ") + club;
    // The community takes at most two fifths of the line, the rest is for marks and status.
    const int width = right - left;
    const int communityWidth =
        std::min(painter->fontMetrics().horizontalAdvance(community) + 2, width * 2 / 5);
    painter->setPen(grey);
    DrawLine(painter, QRect(left, top, communityWidth, height), community);
    int x = left + communityWidth + 10;

    const int photos = index.data(TaskListModel::PhotoCountRole).toInt();
    if (photos > 0 && x + 30 < right) {
        x += DrawRowMark(*painter, RowMark::Photos, x, middle, grey) + 2;
        const QString count = QString::number(photos);
        painter->setPen(grey);
        painter->drawText(QRect(x, top, 30, height), Qt::AlignLeft | Qt::AlignVCenter, count);
        x += painter->fontMetrics().horizontalAdvance(count) + 8;
    }
    const std::pair<int, RowMark> flags[] = {
        {TaskListModel::HasLinkRole, RowMark::Link},
        {TaskListModel::SignedRole, RowMark::Signed},
        {TaskListModel::AsCommunityRole, RowMark::AsCommunity},
    };
    for (const auto& [role, mark] : flags) {
        if (index.data(role).toBool() && x + 16 < right)
            x += DrawRowMark(*painter, mark, x, middle, grey) + 7;
    }

    const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
    const QString status = index.data(TaskListModel::StatusTextRole).toString();
    if (!status.isEmpty()) {
        painter->setPen(StatusColour(look));
        DrawLine(painter, QRect(x + 4, top, right - x - 4, height), status, Qt::AlignRight);
    }
}

}  // namespace

RowHotArea HotAreaAt(const QRect& row, const QPoint& p) {
    const int right = RightOf(row);
    const int top = IconTop(row);
    if (p.y() < top - 2 || p.y() > top + 18) return RowHotArea::None;
    if (p.x() >= right - 55 && p.x() <= right - 37) return RowHotArea::Publish;
    if (p.x() >= right - 17 && p.x() <= right - 1) return RowHotArea::Delete;
    return RowHotArea::None;
}

QSize TaskListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The width is left to the view, which makes every row as wide as itself: a row never
    // keeps the width of a larger window.
    return {1, index.data(TaskListModel::HeaderRole).toBool() ? kHeaderHeight : kRowHeight};
}

void TaskListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect r = option.rect;
    painter->save();
    painter->setClipRect(r);
    if (index.data(TaskListModel::HeaderRole).toBool()) {
        PaintHeader(painter, r, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const int left = r.left(), top = r.top(), right = RightOf(r);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(r, selected ? kSelected : QColor(Qt::white));
    painter->setPen(QColor(0xee, 0xee, 0xee));
    painter->drawLine(left, BottomOf(r) - 1, right - 1, BottomOf(r) - 1);

    // The time, then the text's first line across the row's width up to the icons.
    const int textLeft = left + 58, textRight = right - 64;
    painter->setPen(Qt::black);
    painter->setFont(RowFont(13, true));
    DrawLine(painter, QRect(left + 10, top + 3, 46, 18),
             index.data(TaskListModel::ShortTimeRole).toString());
    painter->setFont(RowFont(13));
    QString line = index.data(TaskListModel::FirstLineRole).toString();
    if (line.isEmpty()) {
        painter->setPen(QColor(0x8a, 0x8a, 0x8a));
        line = QStringLiteral("(без текста)");
    }
    DrawLine(painter, QRect(textLeft, top + 3, textRight - textLeft, 18), line);
    PaintDetails(painter, index, textLeft, textRight, top + 21, 17);

    const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
    const qreal ratio = painter->device()->devicePixelRatioF();
    const int iconTop = IconTop(r);
    painter->drawPixmap(right - 35, iconTop, TaskIconPixmap(StatusIcon(look), ratio));
    if (index.data(TaskListModel::PublishableRole).toBool())
        painter->drawPixmap(right - 55, iconTop, TaskIconPixmap(TaskIcon::Publish, ratio));
    painter->drawPixmap(right - 17, iconTop, TaskIconPixmap(TaskIcon::Delete, ratio));
    painter->restore();
}
