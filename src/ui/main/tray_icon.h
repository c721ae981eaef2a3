#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The tray icon, shown for the whole run whether the main window is shown or hidden, with
// its menu. A double click asks to hide or show the window.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QWidget* window);
    ~TrayIcon() override;

    // False where the desktop has no tray: hiding the window would lose it.
    static bool IsAvailable();

    QMenu* Menu() const { return menu_; }
    // A passing notification from the tray (nothing where there is no tray).
    void Notify(const QString& title, const QString& text);

signals:
    void toggleRequested();  // "Скрыть / Показать" or a double click
    void exitRequested();    // "Выход"

private:
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
};
