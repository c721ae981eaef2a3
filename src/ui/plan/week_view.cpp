/*
 * Draws seven day columns on a scrolling 24-hour scale and translates between points and times.
 * Relayout computes the cards and free slots in days and minutes; pixels are worked out only when
 * needed, by YOfMinute, ColumnRect and RectOf, from the current scroll value and viewport size.
 * Painting, hit testing and dropping share these conversions, so what the user points at matches
 * what is drawn. A card refers to its post by index, so cards_ has to be laid out again whenever
 * the entries change.
 */
#include "ui/plan/week_view.h"

#include "common/clock.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Pixel height of a whole day, the full length of what scrolls.
constexpr int kDayHeight = 24 * TWeekView::kHourHeight;

// Titles and weekday names are Russian whatever the system's locale is.
QLocale Russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}

}  // namespace

TWeekView::TWeekView(QWidget* parent) : TCalendarView(parent) {
    setObjectName(QStringLiteral("WeekView"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kHourHeight / 2);
    // Opens on the working day.
    Relayout();
    // Has to follow Relayout, which sets the scroll range: setValue clamps to the range in force.
    verticalScrollBar()->setValue(kWorkingDayHour * kHourHeight);
}

QDate TWeekView::FirstDay() const {
    return plan::WeekStart(period_);
}

void TWeekView::StepPeriod(int direction) {
    // period_ may be any day of the week shown; moving it by seven keeps its weekday, and FirstDay
    // finds the Monday.
    SetPeriod(period_.addDays(7 * direction));
}

QString TWeekView::Title() const {
    const QDate first = FirstDay();
    const QDate last = first.addDays(6);
    const QLocale ru = Russian();
    // Says the month and year once where they are shared. Monday the 3rd gives "3–9" and the
    // month; 28 April to 4 May names both months and one year; 29 December to 4 January names both
    // years. Equal months are proof enough of equal years, as the days are six apart.
    if (first.month() == last.month())
        return QStringLiteral("%1–%2")
            .arg(first.day())
            .arg(ru.toString(last, QStringLiteral("d MMMM yyyy")));
    if (first.year() == last.year())
        return ru.toString(first, QStringLiteral("d MMMM")) + QStringLiteral(" – ") +
               ru.toString(last, QStringLiteral("d MMMM yyyy"));
    return ru.toString(first, QStringLiteral("d MMMM yyyy")) + QStringLiteral(" – ") +
           ru.toString(last, QStringLiteral("d MMMM yyyy"));
}

double TWeekView::DayWidth() const {
    // At least 1, because HitAt and DropTarget divide by it and a viewport narrower than the
    // gutter would give zero or less.
    return std::max(1.0, double(viewport()->width() - kGutterWidth) / plan::kDaysPerWeek);
}

// Viewport y of a minute of the day: 90 lies one and a half hour heights below the header, less
// what is scrolled away.
int TWeekView::YOfMinute(int minute) const {
    return kHeaderHeight + minute * kHourHeight / 60 - verticalScrollBar()->value();
}

// The inverse of YOfMinute. Both callers make sure y is not above the header's lower edge, so the
// result is not negative. Integer division can lose a minute on the way there and back.
int TWeekView::MinuteAtY(int y) const {
    return (y - kHeaderHeight + verticalScrollBar()->value()) * 60 / kHourHeight;
}

QRect TWeekView::ColumnRect(int day) const {
    // Both edges are rounded from the same products, so neighbours meet without gap or overlap.
    // With a day width of 100.4 the first column spans 0 to 100 and the second 100 to 201, one
    // pixel wider.
    const int left = kGutterWidth + int(std::lround(day * DayWidth()));
    const int right = kGutterWidth + int(std::lround((day + 1) * DayWidth()));
    return QRect(left, kHeaderHeight, right - left, viewport()->height() - kHeaderHeight);
}

QRect TWeekView::RectOf(const plan::TWeekCard& card) const {
    const QRect column = ColumnRect(card.day).adjusted(1, 0, -2, 0);
    const int top = YOfMinute(card.top);
    const int height = YOfMinute(card.bottom) - top - 1;
    // Cards that overlap in time share the day's width. In 97 usable pixels two cards get 48.5
    // each: the first runs from 0 to 49, the second from 49 to 97, each losing one pixel as a gap.
    const double width = double(column.width()) / card.columns;
    const int left = column.left() + int(std::lround(card.column * width));
    const int right = column.left() + int(std::lround((card.column + 1) * width));
    return QRect(left, top, std::max(1, right - left - 1), height);
}

void TWeekView::Relayout() {
    cards_ = plan::LayoutWeek(posts_, FirstDay(), kCardMinutes);
    openSlots_ =
        slotsOf_ ? slotsOf_(FirstDay(), plan::kDaysPerWeek) : std::vector<plan::TOpenSlot>();
    const int visible = std::max(0, viewport()->height() - kHeaderHeight);
    // When the whole day fits the viewport the maximum is 0 and nothing scrolls.
    verticalScrollBar()->setRange(0, std::max(0, kDayHeight - visible));
    verticalScrollBar()->setPageStep(visible);
}

void TWeekView::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels: the header stays in place, and YOfMinute
    // reads the new scroll value. The layout is in minutes and needs no update.
    viewport()->update();
}

QRect TWeekView::CardRect(const QString& key) const {
    for (const plan::TWeekCard& card : cards_) {
        if (entries_[card.post].post.key == key) return RectOf(card);
    }
    return {};
}

TCalendarView::THit TWeekView::HitAt(const QPoint& point) const {
    THit hit;
    // The header and the gutter belong to no day, so the hit stays empty there. Elsewhere day and
    // time are filled in even when no card lies under the point.
    if (point.y() < kHeaderHeight || point.x() < kGutterWidth) return hit;
    const int day = std::clamp(int((point.x() - kGutterWidth) / DayWidth()), 0, 6);
    hit.day = FirstDay().addDays(day);
    hit.time = plan::TimeOfMinute(plan::SnapMinute(MinuteAtY(point.y())));
    for (const plan::TWeekCard& card : cards_) {
        if (RectOf(card).contains(point)) {
            hit.entry = card.post;
            break;
        }
    }
    return hit;
}

plan::TPlanStep TWeekView::StepFor(int key) const {
    switch (key) {
        case Qt::Key_Up:
            return plan::TPlanStep::Earlier;
        case Qt::Key_Down:
            return plan::TPlanStep::Later;
        case Qt::Key_Left:
            return plan::TPlanStep::DayBefore;
        default:
            // Every key but Up, Down and Left ends here, so only arrow keys should be passed.
            return plan::TPlanStep::DayAfter;
    }
}

QDateTime TWeekView::DropTarget(const QPoint& point, const QString&) const {
    if (point.x() < kGutterWidth || point.x() >= viewport()->width()) return {};
    const int day = std::clamp(int((point.x() - kGutterWidth) / DayWidth()), 0, 6);
    // The card's top follows the pointer: the time is where the card would start.
    const int minute = plan::SnapMinute(MinuteAtY(std::max(point.y(), kHeaderHeight)));
    return QDateTime(FirstDay().addDays(day), plan::TimeOfMinute(minute));
}

QPoint TWeekView::PointAt(QDate day, QTime time) const {
    const int column = int(FirstDay().daysTo(day));
    const QRect rect = ColumnRect(std::clamp(column, 0, 6));
    // Two pixels below the minute's line, so that MinuteAtY does not round this point down to the
    // minute before.
    return QPoint(rect.center().x(), YOfMinute(time.hour() * 60 + time.minute()) + 2);
}

QRect TWeekView::GhostRect(const QDateTime& target) const {
    const int column = int(FirstDay().daysTo(target.date()));
    const QRect rect = ColumnRect(std::clamp(column, 0, 6)).adjusted(1, 0, -2, 0);
    const int minute = target.time().hour() * 60 + target.time().minute();
    // Near midnight the outline is moved up to stay within the day, though the target keeps its
    // time. If kCardMinutes were 30, a target at 23:50 would be drawn from 23:30.
    const int top = YOfMinute(std::min(minute, plan::kMinutesPerDay - kCardMinutes));
    return QRect(rect.left(), top, rect.width(), kCardMinutes * kHourHeight / 60 - 1);
}

void TWeekView::RevealSelected() {
    const QString key = SelectedKey();
    for (const plan::TWeekCard& card : cards_) {
        if (entries_[card.post].post.key != key) continue;
        // Measured from the top of the day, not with YOfMinute, because it is compared with the
        // scroll value itself. A card out of view is brought in with half an hour to spare: a
        // bottom at 900 with 400 visible scrolls to 500 plus that margin. A post outside this week
        // has no card, and nothing moves.
        const int top = card.top * kHourHeight / 60;
        const int bottom = card.bottom * kHourHeight / 60;
        QScrollBar* bar = verticalScrollBar();
        const int visible = viewport()->height() - kHeaderHeight;
        if (top < bar->value()) bar->setValue(top - kHourHeight / 2);
        if (bottom > bar->value() + visible) bar->setValue(bottom - visible + kHourHeight / 2);
        return;
    }
}

void TWeekView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.color(QPalette::Base));
    const QDateTime now = skedlo::Now();
    const QDate first = FirstDay();
    // Outside 0 to 6 when another week is shown: on a Wednesday, next week gives -5. Then no
    // column is marked and no red line drawn.
    const int todayColumn = int(first.daysTo(now.date()));

    // Today's column, then the hour lines and the hours down the side.
    painter.setClipRect(QRect(0, kHeaderHeight, viewport()->width(), viewport()->height()));
    if (todayColumn >= 0 && todayColumn < 7)
        painter.fillRect(ColumnRect(todayColumn), pal.color(QPalette::AlternateBase));
    const QColor line = pal.color(QPalette::Mid);
    for (int hour = 0; hour <= 24; ++hour) {
        const int y = YOfMinute(hour * 60);
        // The margin of an hour keeps an hour whose own line is hidden but whose half-hour line
        // still shows. Hour 24 only closes the grid, without label or half-hour line.
        if (y < kHeaderHeight - kHourHeight || y > viewport()->height() + kHourHeight) continue;
        painter.setPen(QPen(line, 1));
        painter.drawLine(kGutterWidth, y, viewport()->width(), y);
        painter.setPen(QPen(line, 1, Qt::DotLine));
        const int half = YOfMinute(hour * 60 + 30);
        if (hour < 24) painter.drawLine(kGutterWidth, half, viewport()->width(), half);
        painter.setPen(pal.color(QPalette::PlaceholderText));
        if (hour < 24)
            painter.drawText(QRect(0, y - 8, kGutterWidth - 6, 16),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    }
    painter.setPen(QPen(line, 1));
    for (int day = 0; day <= 7; ++day) {
        // The eighth line would fall just past the viewport, so it is drawn on the last visible
        // pixel.
        const int x = day < 7 ? ColumnRect(day).left() : viewport()->width() - 1;
        painter.drawLine(x, kHeaderHeight, x, viewport()->height());
    }
    // Free posting slots: dashed outlines in their community's colour, side by side when
    // several communities have one at the same time.
    for (size_t i = 0; i < openSlots_.size();) {
        // Finds the run of slots with the same day and time, which must therefore stand next to
        // each other in openSlots_. For 10:00, 10:00, 12:00 the first run ends at 2, and a place
        // 90 pixels wide is split into two of 45. The first comparison is of a slot with itself,
        // so `end` always moves on.
        size_t end = i;
        while (end < openSlots_.size() && openSlots_[end].day == openSlots_[i].day &&
               openSlots_[end].time == openSlots_[i].time)
            ++end;
        const QRect place = GhostRect(QDateTime(openSlots_[i].day, openSlots_[i].time));
        const double width = double(place.width()) / double(end - i);
        for (size_t k = i; k < end; ++k) {
            const QRect part(place.left() + int((k - i) * width), place.top(), int(width) - 1,
                             place.height());
            painter.setPen(QPen(CommunityEdgeColour(openSlots_[k].clubId), 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(part.adjusted(0, 0, -1, -1));
        }
        i = end;
    }
    // The empty place the user clicked, where Enter plans a post.
    if (FocusDay().isValid() && FocusTime().isValid()) {
        const QRect place = GhostRect(QDateTime(FocusDay(), FocusTime()));
        painter.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(place.adjusted(0, 0, -1, -1));
    }

    // Cards, each in its own column of its group.
    for (const plan::TWeekCard& card : cards_)
        PaintCard(painter, RectOf(card), entries_[card.post], card.post == SelectedIndex());

    // Now: a red line across today.
    if (todayColumn >= 0 && todayColumn < 7) {
        const QRect column = ColumnRect(todayColumn);
        const int y = YOfMinute(now.time().hour() * 60 + now.time().minute());
        painter.setPen(QPen(QColor(0xd9, 0x3b, 0x3b), 2));
        painter.drawLine(column.left(), y, column.right(), y);
        painter.setBrush(QColor(0xd9, 0x3b, 0x3b));
        painter.drawEllipse(QPoint(column.left() + 3, y), 4, 4);
    }
    // Drawn after the cards, so the ghost lies on top of them, but before clipping ends, so it
    // cannot cover the header.
    PaintDragGhost(painter);

    // The header over everything that scrolls: weekday and date, today in bold.
    painter.setClipping(false);
    painter.fillRect(QRect(0, 0, viewport()->width(), kHeaderHeight), pal.color(QPalette::Window));
    painter.setPen(QPen(line, 1));
    painter.drawLine(0, kHeaderHeight - 1, viewport()->width(), kHeaderHeight - 1);
    const QLocale ru = Russian();
    for (int day = 0; day < 7; ++day) {
        const QDate date = first.addDays(day);
        const QRect rect(ColumnRect(day).left(), 0, ColumnRect(day).width(), kHeaderHeight);
        QFont font = painter.font();
        // The painter keeps its font from one day to the next, so bold has to be cleared as well
        // as set.
        font.setBold(day == todayColumn);
        painter.setFont(font);
        painter.setPen(day == todayColumn ? pal.color(QPalette::Highlight)
                                          : pal.color(QPalette::WindowText));
        const QString text = ru.toString(date, QStringLiteral("ddd, d MMM"));
        painter.drawText(rect, Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width() - 4));
    }
}
