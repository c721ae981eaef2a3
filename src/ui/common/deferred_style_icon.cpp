#include "ui/common/deferred_style_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace {

class DeferredStyleIconEngine final : public QIconEngine {
public:
    explicit DeferredStyleIconEngine(QStyle::StandardPixmap which) : which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("DeferredStyleIconEngine"); }
    QIconEngine* clone() const override { return new DeferredStyleIconEngine(*this); }
    bool isNull() override { return false; }

private:
    const QIcon& Icon() {
        if (!icon_) icon_ = QApplication::style()->standardIcon(which_);
        return *icon_;
    }

    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon DeferredStyleIcon(QStyle::StandardPixmap which) {
    // QIcon owns the engine.
    return QIcon(new DeferredStyleIconEngine(which));
}
