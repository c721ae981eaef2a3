/*
 * Draws a month as a grid of seven columns by six rows and turns points back into days and posts.
 * Relayout fills cells_ with the day of each cell, the indexes of the posts it shows and a count
 * of those left out. Painting, hit testing and card lookup then read cells_ and take their
 * geometry from CellRect. The indexes point into entries_, so cells_ holds good only until the
 * entries change and has to be laid out again after that, as well as after a change of height,
 * since Fits depends on it.
 */
#include "ui/plan/month_view.h"

#include "common/clock.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

QLocale Russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

}  // namespace

TMonthView::TMonthView(QWidget* parent) : TCalendarView(parent) {
    setObjectName(QStringLiteral("MonthView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QDate TMonthView::FirstDay() const {
    return plan::MonthGridStart(period_);
}

void TMonthView::StepPeriod(int direction) {
    // Steps from the first of the month because addMonths shortens a day the target month lacks:
    // from 31 January one step would give the end of February, and the next one 28 or 29 March.
    const QDate first(period_.year(), period_.month(), 1);
    SetPeriod(first.addMonths(direction));
}

QString TMonthView::Title() const {
    QString month = Russian().standaloneMonthName(period_.month());
    // The standalone name starts with a small letter in Russian. Writing to month[0] needs a
    // non-empty string, hence the test.
    if (!month.isEmpty()) month[0] = month[0].toUpper();
    return month + u' ' + QString::number(period_.year());
}

QRect TMonthView::CellRect(int cell) const {
    const double width = viewport()->width() / 7.0;
    const double height = (viewport()->height() - kHeaderHeight) / 6.0;
    const int column = cell % 7;
    const int row = cell / 7;
    // Both edges are cut down from the same fractional grid, so neighbours share an edge and
    // rounding never adds up. In a viewport 100 wide, columns 2 and 3 span 28 to 42 and 42 to 57.
    const int left = int(column * width);
    const int top = kHeaderHeight + int(row * height);
    return QRect(left, top, int((column + 1) * width) - left,
                 kHeaderHeight + int((row + 1) * height) - top);
}

int TMonthView::CellAt(const QPoint& point) const {
    // The weekday header belongs to no cell. Passing this test also means the grid has some width
    // and height, so neither division below is by zero.
    if (point.y() < kHeaderHeight || !viewport()->rect().contains(point)) return -1;
    const int column = std::clamp(int(point.x() / (viewport()->width() / 7.0)), 0, 6);
    const int row = std::clamp(
        int((point.y() - kHeaderHeight) / ((viewport()->height() - kHeaderHeight) / 6.0)), 0, 5);
    // Cells are numbered row by row. In a viewport of 700 by 624, the point (250, 150) falls in
    // column 2 and row 1, which is cell 9.
    return row * 7 + column;
}

int TMonthView::Fits() const {
    const int height = (viewport()->height() - kHeaderHeight) / 6;
    // A cell 100 high keeps 80 pixels after the day number and a 2-pixel margin, which makes 4
    // lines. The lower limit of 1 holds even when the window is too low for a single card.
    return std::max(1, (height - kDayLine - 2) / kCardLine);
}

void TMonthView::Relayout() {
    // The selected index is an input of the layout, which is why RevealSelected is just another
    // Relayout here.
    cells_ = plan::LayoutMonth(posts_, period_, Fits(), SelectedIndex());
}

// Only a shown card has a rectangle: a post counted under "ещё N" gives an empty one, like an
// unknown key. The offsets have to match those in paintEvent.
QRect TMonthView::CardRect(const QString& key) const {
    for (int c = 0; c < int(cells_.size()); ++c) {
        const QRect cell = CellRect(c);
        for (int line = 0; line < int(cells_[c].shown.size()); ++line) {
            if (entries_[cells_[c].shown[line]].post.key == key)
                return QRect(cell.left() + 2, cell.top() + kDayLine + line * kCardLine,
                             cell.width() - 4, kCardLine - 2);
        }
    }
    return {};
}

TCalendarView::THit TMonthView::HitAt(const QPoint& point) const {
    THit hit;
    const int c = CellAt(point);
    if (c < 0 || c >= int(cells_.size())) return hit;
    hit.day = cells_[c].day;
    const QRect cell = CellRect(c);
    const int line = (point.y() - cell.top() - kDayLine);
    // The offset is still in pixels and must be tested before the division: -5 / 20 is 0, so a
    // click on the day number would count as the first card. The hit keeps its day either way.
    if (line < 0) return hit;
    const int index = line / kCardLine;
    if (index < int(cells_[c].shown.size())) {
        // The "ещё N" line sits right under the last card, so its index equals the number of cards
        // shown. With 3 cards and some left out, an offset of 65 gives index 3 and sets more.
        hit.entry = cells_[c].shown[index];
    } else if (index == int(cells_[c].shown.size()) && cells_[c].more > 0) {
        hit.more = true;
    }
    return hit;
}

// The cell above or below is seven days away, so the vertical arrows step by weeks. Down falls
// under default, as would any other key, so the caller has to pass arrow keys only.
plan::TPlanStep TMonthView::StepFor(int key) const {
    switch (key) {
        case Qt::Key_Left:
            return plan::TPlanStep::Earlier;
        case Qt::Key_Right:
            return plan::TPlanStep::Later;
        case Qt::Key_Up:
            return plan::TPlanStep::WeekBefore;
        default:
            return plan::TPlanStep::WeekAfter;
    }
}

// An invalid result means there is nowhere to drop: the point is outside the cells or no entry has
// this key.
QDateTime TMonthView::DropTarget(const QPoint& point, const QString& key) const {
    const int c = CellAt(point);
    if (c < 0 || c >= int(cells_.size())) return {};
    // Another day, the same time of day.
    for (const TPlanEntry& entry : entries_)
        if (entry.post.key == key) return QDateTime(cells_[c].day, entry.post.time);
    return {};
}

QPoint TMonthView::PointAt(QDate day, QTime) const {
    const int c = int(FirstDay().daysTo(day));
    if (c < 0 || c >= plan::kMonthGridDays) return {};
    const QRect cell = CellRect(c);
    return QPoint(cell.center().x(), cell.bottom() - 3);
}

// A target outside the grid is held to the first or last cell. The ghost takes the place of the
// first card line, whatever the cell already holds.
QRect TMonthView::GhostRect(const QDateTime& target) const {
    const int c = int(FirstDay().daysTo(target.date()));
    const QRect cell = CellRect(std::clamp(c, 0, plan::kMonthGridDays - 1));
    return QRect(cell.left() + 2, cell.top() + kDayLine, cell.width() - 4, kCardLine - 2);
}

void TMonthView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const QDate today = skedlo::Now().date();
    const QLocale ru = Russian();
    const QColor line = pal.color(QPalette::Mid);

    // Weekday names.
    painter.fillRect(QRect(0, 0, viewport()->width(), kHeaderHeight), pal.color(QPalette::Window));
    for (int column = 0; column < 7; ++column) {
        // Cells 0 to 6 are the top row; only their left edge and width are used, so the names line
        // up with the columns. dayName counts from 1 for Monday.
        const QRect cell = CellRect(column);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(QRect(cell.left(), 0, cell.width(), kHeaderHeight), Qt::AlignCenter,
                         ru.dayName(column + 1, QLocale::ShortFormat));
    }
    for (int c = 0; c < int(cells_.size()); ++c) {
        const plan::TMonthCell& data = cells_[c];
        const QRect cell = CellRect(c);
        if (data.day == today) painter.fillRect(cell, pal.color(QPalette::AlternateBase));
        painter.setPen(QPen(line, 1));
        // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to keep
        // the frame inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        QFont font = painter.font();
        font.setBold(data.day == today);
        painter.setFont(font);
        painter.setPen(data.day == today ? pal.color(QPalette::Highlight)
                       : data.inMonth    ? pal.color(QPalette::WindowText)
                                         : pal.color(QPalette::PlaceholderText));
        // The first of a month carries the month's short name, which shows where the neighbouring
        // months begin in the grid.
        const QString number = data.day.day() == 1 ? ru.toString(data.day, QStringLiteral("d MMM"))
                                                   : QString::number(data.day.day());
        painter.drawText(QRect(cell.left() + 4, cell.top(), cell.width() - 8, kDayLine),
                         Qt::AlignLeft | Qt::AlignVCenter, number);
        // The painter keeps its font from one step to the next, so bold must end here, before the
        // cards.
        font.setBold(false);
        painter.setFont(font);
        int y = cell.top() + kDayLine;
        for (int index : data.shown) {
            PaintCard(painter, QRect(cell.left() + 2, y, cell.width() - 4, kCardLine - 2),
                      entries_[index], index == SelectedIndex());
            y += kCardLine;
        }
        // After the loop y is just below the last card, where HitAt looks for this line.
        if (data.more > 0) {
            painter.setPen(pal.color(QPalette::Link));
            painter.drawText(QRect(cell.left() + 6, y, cell.width() - 8, kCardLine - 2),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("ещё %1").arg(data.more));
        }
        if (FocusDay() == data.day && SelectedIndex() < 0) {
            painter.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DashLine));
            painter.drawRect(cell.adjusted(2, 2, -3, -3));
        }
    }
    PaintDragGhost(painter);
}
