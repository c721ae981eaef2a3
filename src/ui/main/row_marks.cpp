#include "ui/main/row_marks.h"

#include "common/options.h"
#include "queue/post_records.h"

#include <QPainterPath>

int RowMarkWidth(RowMark mark) {
    switch (mark) {
        case RowMark::Photos:
        case RowMark::PhotoMissing:
            return 14;
        case RowMark::Link:
            return 13;
        case RowMark::Signed:
            return 12;
        case RowMark::AsCommunity:
            return 15;
    }
    return 12;
}

int DrawRowMark(QPainter& p, RowMark mark, int x, int middleY, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(x, middleY - 6);
    const QPen pen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (mark) {
        case RowMark::Photos:  // a camera
        case RowMark::PhotoMissing:
            p.drawRoundedRect(QRectF(0.7, 3, 12.6, 8.3), 1.6, 1.6);
            p.drawRect(QRectF(4, 1.2, 5, 1.8));
            p.drawEllipse(QPointF(7, 7.1), 2.3, 2.3);
            if (mark == RowMark::PhotoMissing) {  // struck through
                p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(0.5, 12), QPointF(13.5, 0.5));
            }
            break;
        case RowMark::Link: {  // two chain links
            p.translate(6.5, 6);
            p.rotate(-45);
            p.drawRoundedRect(QRectF(-6.5, -2.2, 7.2, 4.4), 2.2, 2.2);
            p.drawRoundedRect(QRectF(-0.7, -2.2, 7.2, 4.4), 2.2, 2.2);
            break;
        }
        case RowMark::Signed: {  // a pen writing a line
            QPainterPath pen;
            pen.moveTo(2.5, 9.5);
            pen.lineTo(10, 2);
            pen.lineTo(11.8, 3.8);
            pen.lineTo(4.3, 11.3);
            pen.lineTo(2, 12);
            pen.closeSubpath();
            p.drawPath(pen);
            break;
        }
        case RowMark::AsCommunity:  // two people
            p.drawEllipse(QPointF(4.2, 3.3), 2.2, 2.2);
            p.drawArc(QRectF(0.5, 7, 7.4, 8), 0, 180 * 16);
            p.drawEllipse(QPointF(10.3, 3.3), 2.2, 2.2);
            p.drawArc(QRectF(6.6, 7, 7.4, 8), 0, 180 * 16);
            break;
    }
    p.restore();
    return RowMarkWidth(mark);
}

bool ShownAsCommunity(const TMyVKItems& item, const TOptions& options) {
    if (item.FromGroup) return *item.FromGroup;
    return item.State != TPostState::Published && options.OPT_SendByGroup;
}
