#pragma once

class QAction;
class QActionGroup;
class QHBoxLayout;
class QMainWindow;
class QMenu;
class QVBoxLayout;
class QWidget;

// The main window's commands as actions, with their names, words and keys, and where they
// show: the toolbar, the main menu and the tray's menu. The window connects them to what
// they do.
struct TMainActions {
    QAction* newPost = nullptr;
    QAction* addNew = nullptr;  // the editor menu's "Добавить новую запись"
    QAction* edit = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* load = nullptr;
    QAction* changeAccount = nullptr;
    QAction* rereadSignIn = nullptr;
    QAction* signOut = nullptr;
    QAction* close = nullptr;
    QAction* trayExit = nullptr;
    QAction* hide = nullptr;
    // Keys of the selected row (or card).
    QAction* editRow = nullptr;
    QAction* deleteRow = nullptr;
    QAction* publishRow = nullptr;
    QAction* duplicate = nullptr;
    QAction* moveToTomorrow = nullptr;
    QAction* undo = nullptr;
    QAction* find = nullptr;
    QAction* settings = nullptr;
    QAction* about = nullptr;
    QAction* community = nullptr;
    QAction* schedule = nullptr;
    QAction* refreshCommunities = nullptr;
    QAction* wwwMain = nullptr;
    QAction* wwwFree = nullptr;
    QAction* support = nullptr;
    QAction* workLog = nullptr;
    QAction* checkUpdates = nullptr;
    // The switch between the list, the week and the month (Ctrl+1, Ctrl+2, Ctrl+3), with its
    // buttons at the end of `viewRow`; each action's data is the view's number.
    QActionGroup* views = nullptr;
    QMenu* trayMenu = nullptr;
};

// `column` is the central widget's layout: the toolbar goes on top of it. The row keys work
// while `rows` or `cards` has the focus.
TMainActions BuildMainActions(QMainWindow* window, QVBoxLayout* column, QHBoxLayout* viewRow,
                              QWidget* rows, QWidget* cards);
