/*
 * Paints the task list's icons with QPainter and maps a post's look to one of them. TaskIconPixmap
 * paints an icon on the first request for a given scale and afterwards answers from a cache that
 * lives as long as the program. The cache has no lock, so calls belong on the GUI thread, where
 * QPixmap is used anyway.
 */
#include "ui/common/task_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// Coordinates are in a 16 by 16 square whatever the scale; the pixmap's device pixel ratio
// enlarges them. The background must already be transparent, as the shapes leave parts of it
// uncovered.
void DrawIcon(QPainter& p, TaskIcon icon) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 1, 14, 14);
    switch (icon) {
        case TaskIcon::Delete:  // a red circle with a white cross
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xd9, 0x3b, 0x3b));
            p.drawEllipse(circle);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
            p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
            break;
        case TaskIcon::Sent:  // a green circle with a tick
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x3b, 0xa5, 0x4a));
            p.drawEllipse(circle);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(4.5, 8.3), QPointF(7, 10.8), QPointF(11.5, 5.5)}));
            break;
        case TaskIcon::Pending: {  // a clock over a calendar page
            p.setPen(QPen(QColor(0x44, 0x7b, 0xba), 1.2));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(1.5, 2.5, 11, 11), 1.5, 1.5);
            p.fillRect(QRectF(1.5, 2.5, 11, 3), QColor(0x44, 0x7b, 0xba));
            p.setBrush(QColor(0xf5, 0xa6, 0x23));
            p.setPen(QPen(Qt::white, 1));
            // Painted after the page so that it covers the lower right corner; the white pen
            // leaves a rim between the two.
            p.drawEllipse(QRectF(7, 7, 8.5, 8.5));
            p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
            // Both hands start at the centre of the clock: 7 + 8.5 / 2 = 11.25.
            p.drawLine(QPointF(11.25, 11.25), QPointF(11.25, 8.6));
            p.drawLine(QPointF(11.25, 11.25), QPointF(13.2, 11.25));
            break;
        }
        case TaskIcon::Publish: {  // a grey paper plane
            QPainterPath plane;
            plane.moveTo(1, 7.5);
            plane.lineTo(15, 1.5);
            plane.lineTo(11, 14.5);
            plane.lineTo(7.5, 10);
            plane.closeSubpath();
            p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(0xb8, 0xb8, 0xb8));
            p.drawPath(plane);
            // The fold of the plane, from its nose to the inner corner of the outline.
            p.drawLine(QPointF(15, 1.5), QPointF(7.5, 10));
            break;
        }
        case TaskIcon::Failed:  // an orange triangle with an exclamation mark
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xe8, 0x8a, 0x1a));
            p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15.5, 14.5), QPointF(0.5, 14.5)}));
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
            // With a round cap a point becomes a dot as wide as the pen, 2 units.
            p.drawPoint(QPointF(8, 12.2));
            break;
        case TaskIcon::Publishing:  // a blue circle with three white dots: under way
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2f, 0x7f, 0xd6));
            p.drawEllipse(circle);
            p.setBrush(Qt::white);
            // The dots are 3.4 apart around the middle of the circle, at 8.
            for (qreal x : {4.6, 8.0, 11.4}) p.drawEllipse(QPointF(x, 8), 1.25, 1.25);
            break;
        case TaskIcon::Postponed:  // a violet cloud with a clock hand: VK keeps it
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x5e, 0x35, 0xb1));
            // The three shapes overlap in one colour without outlines, so they merge into a single
            // cloud.
            p.drawEllipse(QRectF(1, 5, 8, 8));
            p.drawEllipse(QRectF(5, 2, 10, 10));
            p.drawRoundedRect(QRectF(1, 8, 14, 6), 3, 3);
            p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 7), QPointF(10, 10));
            p.drawLine(QPointF(10, 10), QPointF(12.2, 10));
            break;
    }
}

}  // namespace

QPixmap TaskIconPixmap(TaskIcon icon, qreal devicePixelRatio) {
    static QHash<QPair<int, int>, QPixmap> cache;
    // The scale is kept in whole hundredths, so the key compares integers instead of
    // floating-point numbers: 1.25 becomes 125.
    const QPair<int, int> key(int(icon), qRound(devicePixelRatio * 100));
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Real pixels: at a scale of 1.5 the pixmap is 24 by 24, while painting still uses 16 by
        // 16.
        QPixmap pixmap(QSize(16, 16) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        DrawIcon(painter, icon);
        // Painting has to end before the pixmap is copied into the cache; a copy made under an
        // active painter would cost a full duplicate.
        painter.end();
        it = cache.insert(key, pixmap);
    }
    return *it;
}

TaskIcon StatusIcon(TPostStatus::Look look) {
    switch (look) {
        case TPostStatus::Published:
            return TaskIcon::Sent;
        case TPostStatus::Postponed:
            return TaskIcon::Postponed;
        case TPostStatus::Failed:
        // A post that will be retried gets the same warning as one that failed for good; the row's
        // words tell them apart.
        case TPostStatus::Retrying:
            return TaskIcon::Failed;
        case TPostStatus::Publishing:
            return TaskIcon::Publishing;
        // Pending and LocalOnly both show the clock: either way the post is still waiting.
        default:
            return TaskIcon::Pending;
    }
}
