#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The tray icon, shown for the whole run whether the main window is shown or hidden, with
// its menu. A click asks to hide or show the window.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The menu is the window's; the tray shows it on a right click.
    TrayIcon(QWidget* window, QMenu* menu);
    ~TrayIcon() override;

    // False where the desktop has no tray: hiding the window would lose it.
    static bool IsAvailable();

    // A passing notification from the tray (nothing where there is no tray).
    void Notify(const QString& title, const QString& text);
    void SetToolTip(const QString& text);
    QString ToolTip() const;

signals:
    void toggleRequested();  // a click
    // A notification was given (also where the desktop has no tray to show it).
    void notified(const QString& title, const QString& text);
    void notificationClicked();

private:
    QSystemTrayIcon* icon_ = nullptr;
};
