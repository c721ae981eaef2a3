#include "ui/main/task_list_delegate.h"

#include "ui/common/post_status.h"
#include "ui/common/task_icons.h"
#include "ui/main/row_marks.h"
#include "ui/main/status_fit.h"
#include "ui/main/task_list_model.h"

#include <QPainter>

#include <algorithm>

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
        case TPostStatus::LocalOnly:
            return QColor(0x8d, 0x5a, 0x00);
        default:
            return QColor(0x55, 0x55, 0x55);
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

// What goes with the post, as marks on the second line: each mark with its role.
const std::pair<int, RowMark> kFlagMarks[] = {
    {TaskListModel::HasLinkRole, RowMark::Link},
    {TaskListModel::SignedRole, RowMark::Signed},
    {TaskListModel::AsCommunityRole, RowMark::AsCommunity},
};

int MarksWidth(const QModelIndex& index, const QFontMetrics& metrics) {
    int width = 0;
    if (const int photos = index.data(TaskListModel::PhotoCountRole).toInt(); photos > 0)
        width += RowMarkWidth(RowMark::Photos) + 2 +
                 metrics.horizontalAdvance(QString::number(photos)) + 8;
    for (const auto& [role, mark] : kFlagMarks) {
        if (index.data(role).toBool()) width += RowMarkWidth(mark) + 7;
    }
    return width;
}

// The community is cut down to this before the publication line loses any word.
constexpr int kCommunityLeast = 80;
constexpr int kGap = 10;

// The second line of a post's row, and the first line's right end: the publication line
// takes a second line at the row's right when its words need it.
struct TDetailsLayout {
    QStringList status;  // one or two lines, the last on the row's second line
    int communityWidth = 0;
};

TDetailsLayout LayOutDetails(const QModelIndex& index, const QFontMetrics& metrics, int width,
                             const QString& community) {
    TDetailsLayout layout;
    const int marksWidth = MarksWidth(index, metrics);
    const int communityNeeds = metrics.horizontalAdvance(community) + 2;
    const int statusRoom =
        width - marksWidth - std::min(communityNeeds, kCommunityLeast) - 2 * kGap;
    layout.status = FitStatusLines(
        index.data(TaskListModel::StatusPartsRole).toStringList(), std::max(statusRoom, 0),
        [&](const QString& text) { return metrics.horizontalAdvance(text); });
    const int statusWidth =
        layout.status.isEmpty() ? 0 : metrics.horizontalAdvance(layout.status.last()) + kGap;
    layout.communityWidth = std::clamp(width - marksWidth - statusWidth - kGap, 0, communityNeeds);
    return layout;
}

QString CommunityText(const QModelIndex& index) {
    const QString club = index.data(TaskListModel::ClubRole).toString();
    const QString name = index.data(TaskListModel::CommunityNameRole).toString();
    return name.isEmpty() ? QStringLiteral("Клуб: ") + club : name + QStringLiteral(" · ") + club;
}

// The community, the marks and the publication line's last line, from left to right on the
// second line.
void PaintDetails(QPainter* painter, const QModelIndex& index, const TDetailsLayout& layout,
                  int left, int right, int top, int height) {
    const QColor grey(0x6b, 0x6b, 0x6b);
    const int middle = top + height / 2;
    painter->setFont(RowFont(12));
    painter->setPen(grey);
    DrawLine(painter, QRect(left, top, layout.communityWidth, height), CommunityText(index));
    int x = left + layout.communityWidth + kGap;

    if (const int photos = index.data(TaskListModel::PhotoCountRole).toInt(); photos > 0) {
        // A photo file that is gone: the camera struck through in red; the tool tip names it.
        const bool missing = !index.data(TaskListModel::MissingPhotosRole).toStringList().isEmpty();
        const QColor colour = missing ? QColor(0xc6, 0x28, 0x28) : grey;
        x += DrawRowMark(*painter, missing ? RowMark::PhotoMissing : RowMark::Photos, x, middle,
                         colour) +
             2;
        const QString count = QString::number(photos);
        painter->setPen(colour);
        painter->drawText(QRect(x, top, 30, height), Qt::AlignLeft | Qt::AlignVCenter, count);
        x += painter->fontMetrics().horizontalAdvance(count) + 8;
    }
    for (const auto& [role, mark] : kFlagMarks) {
        if (index.data(role).toBool()) x += DrawRowMark(*painter, mark, x, middle, grey) + 7;
    }

    if (!layout.status.isEmpty()) {
        const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
        painter->setPen(StatusColour(look));
        DrawLine(painter, QRect(x, top, right - x, height), layout.status.last(), Qt::AlignRight);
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
    painter->setFont(RowFont(12));
    const TDetailsLayout details =
        LayOutDetails(index, painter->fontMetrics(), textRight - textLeft, CommunityText(index));
    // A publication line of two lines takes the first line's right end.
    int lineRight = textRight;
    if (details.status.size() > 1) {
        const int width = painter->fontMetrics().horizontalAdvance(details.status.first());
        lineRight = textRight - width - kGap;
        const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
        painter->setPen(StatusColour(look));
        // Pixels to spare: the width is rounded, the text drawn to the fraction.
        DrawLine(painter, QRect(lineRight + kGap - 2, top + 3, width + 2, 18),
                 details.status.first(), Qt::AlignRight);
    }
    painter->setPen(Qt::black);
    painter->setFont(RowFont(13));
    QString line = index.data(TaskListModel::FirstLineRole).toString();
    if (line.isEmpty()) {
        painter->setPen(QColor(0x8a, 0x8a, 0x8a));
        line = QStringLiteral("(без текста)");
    }
    DrawLine(painter, QRect(textLeft, top + 3, lineRight - textLeft, 18), line);
    PaintDetails(painter, index, details, textLeft, textRight, top + 21, 17);

    const auto look = TPostStatus::Look(index.data(TaskListModel::StatusLookRole).toInt());
    const qreal ratio = painter->device()->devicePixelRatioF();
    const int iconTop = IconTop(r);
    painter->drawPixmap(right - 35, iconTop, TaskIconPixmap(StatusIcon(look), ratio));
    if (index.data(TaskListModel::PublishableRole).toBool())
        painter->drawPixmap(right - 55, iconTop, TaskIconPixmap(TaskIcon::Publish, ratio));
    painter->drawPixmap(right - 17, iconTop, TaskIconPixmap(TaskIcon::Delete, ratio));
    painter->restore();
}
