#include "ui/common/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QColor blue(0x44, 0x7b, 0xba);

    // The page.
    const QRectF page(s * 0.08, s * 0.14, s * 0.84, s * 0.78);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, s * 0.12, s * 0.12);
    QPainterPath header;
    header.addRoundedRect(page, s * 0.12, s * 0.12);
    p.setClipPath(header);
    p.fillRect(QRectF(page.left(), page.top(), page.width(), s * 0.22), blue);
    p.setClipping(false);
    p.setPen(QPen(blue, s * 0.05));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(page, s * 0.12, s * 0.12);

    // The rings.
    p.setPen(QPen(QColor(0x2a, 0x4d, 0x78), s * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.32, s * 0.06), QPointF(s * 0.32, s * 0.24));
    p.drawLine(QPointF(s * 0.68, s * 0.06), QPointF(s * 0.68, s * 0.24));

    // A clock hand pair: planned for a time.
    const QPointF centre(s * 0.5, s * 0.62);
    p.setPen(QPen(blue, s * 0.06, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(centre, s * 0.2, s * 0.2);
    p.drawLine(centre, QPointF(s * 0.5, s * 0.5));
    p.drawLine(centre, QPointF(s * 0.6, s * 0.66));
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    static const QIcon icon = [] {
        QIcon result;
        for (int size : {16, 22, 24, 32, 48, 64, 128}) result.addPixmap(DrawIcon(size));
        return result;
    }();
    return icon;
}
