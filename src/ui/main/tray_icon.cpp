#include "ui/main/tray_icon.h"

#include "common/product_constants.h"
#include "ui/common/app_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QWidget* window, QMenu* menu) : QObject(window) {
    icon_ = new QSystemTrayIcon(AppIcon(), this);
    icon_->setToolTip(ProductName);
    icon_->setContextMenu(menu);
    // A click shows or hides the window. A double click begins with a click, which has done
    // that already: taking its second click too would undo it at once.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) emit toggleRequested();
    });
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::notificationClicked);
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Notify(const QString& title, const QString& text) {
    if (IsAvailable()) icon_->showMessage(title, text, QSystemTrayIcon::Warning, 10000);
    emit notified(title, text);
}

void TrayIcon::SetToolTip(const QString& text) {
    icon_->setToolTip(text);
}

QString TrayIcon::ToolTip() const {
    return icon_->toolTip();
}

bool TrayIcon::IsAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
