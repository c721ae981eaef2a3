#include "ui/common/focus_ring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace {

constexpr int kGap = 1;    // between the control and the ring
constexpr int kWidth = 2;  // of the ring

// The control as the user sees it: a date field or a combo box rather than its text line.
QWidget* ControlOf(QWidget* focused) {
    QWidget* parent = focused->parentWidget();
    if (qobject_cast<QAbstractSpinBox*>(parent) != nullptr ||
        qobject_cast<QComboBox*>(parent) != nullptr)
        return parent;
    return focused;
}

}  // namespace

TFocusRing* TFocusRing::Attach(QWidget* window) {
    return new TFocusRing(window);
}

TFocusRing::TFocusRing(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { Follow(now); });
}

void TFocusRing::Follow(QWidget* focused) {
    QWidget* window = parentWidget();
    if (target_ != nullptr) target_->removeEventFilter(this);
    target_ = nullptr;
    if (focused == nullptr || focused == window || !window->isAncestorOf(focused)) {
        hide();
        return;
    }
    target_ = ControlOf(focused);
    target_->installEventFilter(this);
    Place();
}

void TFocusRing::Place() {
    if (target_ == nullptr || !target_->isVisible()) {
        hide();
        return;
    }
    const int margin = kGap + kWidth;
    const QRect around = QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size())
                             .adjusted(-margin, -margin, margin, margin);
    setGeometry(around);
    // Only the ring itself is part of the widget: whatever lies inside it stays untouched.
    const QRect outer = rect();
    setMask(QRegion(outer).subtracted(QRegion(outer.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
    raise();
    show();
    update();
}

bool TFocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                Place();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
