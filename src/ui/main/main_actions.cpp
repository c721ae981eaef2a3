/*
 * Creates the main window's commands as QAction objects and hands the same objects to the toolbar,
 * the main menu and the tray's menu, so a command means the same wherever it is picked.
 * BuildMainActions works in a fixed order: the actions first, since the toolbar's buttons read
 * their shortcuts and enabled state while being made, then the toolbar, then the menus.
 * BuildViewSwitch fills the view menu and the row beside the filter on the way. Nothing here runs
 * a command: the caller gets the actions back in TMainActions and connects their triggered
 * signals.
 */
#include "ui/main/main_actions.h"

#include "ui/common/key_names.h"
#include "ui/main/tool_panel.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>

namespace {

// The action belongs to owner and is deleted with it, but it is not attached to a widget here: a
// shortcut starts to work only once the action is added to a widget or a menu. An empty key list
// leaves the action without a shortcut.
QAction* NewAction(QObject* owner, const char* name, const QString& text,
                   QList<QKeySequence> keys = {}) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    return a;
}

// The switch between the list and the calendar: its actions, and its buttons beside the
// filter.
QActionGroup* BuildViewSwitch(QMainWindow* window, QHBoxLayout* row, QMenu* menu) {
    // The group is exclusive by default: checking one of the three actions unchecks the other two.
    auto* group = new QActionGroup(window);
    struct Choice {
        const char* name;
        QString text;
        Qt::Key key;
    };
    // The order here is the numbering: view++ below gives the list 0, the week 1 and the month 2,
    // and the window turns that number back into its QueueView. A new or moved entry has to keep
    // step with that enumeration.
    const Choice choices[] = {
        {"MI_ViewList", QStringLiteral("Список"), Qt::Key_1},
        {"MI_ViewWeek", QStringLiteral("Неделя"), Qt::Key_2},
        {"MI_ViewMonth", QStringLiteral("Месяц"), Qt::Key_3},
    };
    int view = 0;
    for (const Choice& choice : choices) {
        auto* action = new QAction(choice.text, group);
        action->setObjectName(QString::fromLatin1(choice.name));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::CTRL | choice.key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setData(view++);
        window->addAction(action);
        menu->addAction(action);
        // Without a row the actions, their keys and the menu entries still exist; only the buttons
        // are left out.
        if (row == nullptr) continue;
        auto* button = new QToolButton(window->centralWidget());
        button->setObjectName(
            QString::fromLatin1(choice.name).replace(QStringLiteral("MI_"), QStringLiteral("Btn")));
        // Its own words: the menu adds the key to the action's.
        button->setText(choice.text);
        button->setCheckable(true);
        button->setAutoRaise(true);
        // A click triggers the action, and the action's toggled signal sets the button, so a
        // change made by menu or key reaches the buttons too. setChecked does not emit clicked,
        // which keeps the two connections from calling each other in a circle.
        QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::toggled, button, &QToolButton::setChecked);
        // The digit is the distance from Key_0: Key_3 gives 3, so the month's tip reads "Месяц
        // (Ctrl+3)".
        button->setToolTip(choice.text + QStringLiteral(" (Ctrl+") +
                           QString::number(choice.key - Qt::Key_0) + u')');
        button->setFocusPolicy(Qt::NoFocus);  // Ctrl+1, Ctrl+2, Ctrl+3 from anywhere
        row->addWidget(button);
    }
    return group;
}

}  // namespace

// The window needs its central widget set before this call, since the toolbar and the view buttons
// take it as their parent. column, rows and cards must not be null; viewRow may be.
TMainActions BuildMainActions(QMainWindow* window, QVBoxLayout* column, QHBoxLayout* viewRow,
                              QWidget* rows, QWidget* cards) {
    TMainActions a;
    a.newPost = NewAction(window, "MI_New", QStringLiteral("Запланировать новую запись"),
                          {QKeySequence::New});
    a.edit = NewAction(window, "MI_Editor", QStringLiteral("Редактировать запись"),
                       {QKeySequence(Qt::Key_F2)});
    a.save =
        NewAction(window, "MI_Save", QStringLiteral("Сохранить историю"), {QKeySequence::Save});
    // Keys of the selected row, while the list has the focus.
    auto rowAction = [rows](const char* name, const QString& text, QList<QKeySequence> keys) {
        // Owned by the list and bound to it and its children, so Delete or Enter pressed in a
        // field outside the list is not taken as a command on the selected post. Picking the same
        // action from the editor menu needs no focus.
        QAction* action = NewAction(rows, name, text, keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        rows->addAction(action);
        return action;
    };
    // Return is the key of the main block and Enter that of the keypad; Qt tells them apart, so
    // both are listed.
    a.editRow = rowAction("MI_EditRow", QStringLiteral("Редактировать запись"),
                          {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    a.deleteRow =
        rowAction("MI_DeleteRow", QStringLiteral("Удалить запись"), {QKeySequence::Delete});
    a.publishRow = rowAction(
        "MI_PublishRow", QStringLiteral("Опубликовать сейчас"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    a.duplicate = rowAction("MI_Duplicate", QStringLiteral("Дублировать запись"),
                            {QKeySequence(Qt::CTRL | Qt::Key_D)});
    // Widens the context rowAction has just set: Ctrl+D works across the window, so the action
    // need not be added to the cards below.
    a.duplicate->setShortcutContext(Qt::WindowShortcut);
    // The one step a post stopped by VK's limit of posts a day needs.
    a.moveToTomorrow = rowAction("MI_MoveToTomorrow", QStringLiteral("Перенести на завтра"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_T)});
    // The calendar's cards take the same keys; Enter and Delete are the views' own.
    cards->addAction(a.publishRow);
    cards->addAction(a.moveToTomorrow);
    a.undo = NewAction(window, "MI_UndoDelete", QStringLiteral("Вернуть удалённую запись"),
                       {QKeySequence::Undo});
    a.find = NewAction(window, "MI_Find", QStringLiteral("Найти запись"), {QKeySequence::Find});
    a.settings = NewAction(window, "NI_Settings", QStringLiteral("Настройки"));
    a.about = NewAction(window, "MI_About", QStringLiteral("О программе"));
    a.community = NewAction(window, "MI_WWWVK", QStringLiteral("Группа вконтакте"));
    a.load = NewAction(window, "MI_Load", QStringLiteral("Загрузить файл истории"));
    a.saveAs = NewAction(window, "MI_SaveAs", QStringLiteral("Сохранить историю как..."));
    a.changeAccount =
        NewAction(window, "MI_ChangeAutorize", QStringLiteral("Сменить учетную запись"));
    a.rereadSignIn =
        NewAction(window, "MI_RereadSignIn", QStringLiteral("Прочитать вход из хранилища паролей"));
    a.signOut = NewAction(window, "MI_SignOut", QStringLiteral("Выйти из учетной записи"));
    a.close = NewAction(window, "NI_Close", QStringLiteral("Выход"));
    // No shortcut here: the window connects it to the same slot as newPost, which already has the
    // key, and Qt runs neither of two actions that claim one key in the same context.
    a.addNew = NewAction(window, "MI_AddNew", QStringLiteral("Добавить новую запись"));
    a.schedule = NewAction(window, "MI_Schedule", QStringLiteral("Расписание публикаций…"));
    a.refreshCommunities =
        NewAction(window, "MI_RefreshCommunities", QStringLiteral("Обновить список сообществ"));
    a.wwwMain = NewAction(window, "MI_WWWMain", QStringLiteral("Сайт компании"));
    a.wwwFree = NewAction(window, "MI_WWWFree", QStringLiteral("Бесплатные продукты"));
    a.support = NewAction(window, "MI_Support", QStringLiteral("Техническая поддержка"));
    a.workLog = NewAction(window, "MI_WorkLog", QStringLiteral("&Журнал работы"));
    a.checkUpdates = NewAction(window, "MI_CheckUpdates", QStringLiteral("Проверить обновления"));
    a.hide = NewAction(window, "MenuHide", QStringLiteral("Скрыть / Показать"));
    a.trayExit = NewAction(window, "TrayExit", QStringLiteral("Выход"));

    // Toolbar: three buttons from the left edge, two at the right edge, above the filter bar.
    // The queue saves itself after every change: saving by hand is left to the menu and
    // Ctrl+S.
    auto* toolbar = new ToolPanel(window->centralWidget());
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setFixedHeight(46);
    column->insertWidget(0, toolbar);
    auto button = [window, toolbar](const char* name, QStyle::StandardPixmap icon,
                                    const QString& tip, QAction* command) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(40, 40);
        b->setAutoRaise(true);  // flat until pointed at, as in a toolbar
        b->setIcon(window->style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        // The tool tip names the key that does the same.
        const QString keys = KeysAsPrinted(command->shortcut());
        // With "Ctrl+N" from KeysAsPrinted the tip ends in " (Ctrl+N)"; with an empty string it
        // stays as given. The text is built once, so a shortcut changed later would not show in
        // it.
        b->setToolTip(keys.isEmpty() ? tip : tip + QStringLiteral(" (") + keys + u')');
        b->setEnabled(command->isEnabled());
        QObject::connect(b, &QToolButton::clicked, command, &QAction::trigger);
        toolbar->AddWidget(b);
    };
    button("BtnAdd", QStyle::SP_FileIcon, QStringLiteral("Запланировать новое задание"), a.newPost);
    button("BtnEdit", QStyle::SP_FileDialogContentsView, QStringLiteral("Редактировать задание"),
           a.edit);
    button("BtnSettings", QStyle::SP_FileDialogDetailedView, QStringLiteral("Настройки программы"),
           a.settings);
    toolbar->AddStretch();
    button("BtnAbout", QStyle::SP_MessageBoxInformation, QStringLiteral("О программе"), a.about);
    button("BtnHelp", QStyle::SP_MessageBoxQuestion, QStringLiteral("Помощь по проекту"),
           a.community);

    // Main menu.
    QMenuBar* bar = window->menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->addActions({a.newPost});
    file->addSeparator();
    file->addActions({a.load, a.save, a.saveAs});
    file->addSeparator();
    file->addActions({a.changeAccount, a.rereadSignIn, a.signOut});
    file->addSeparator();
    file->addAction(a.close);
    bar->addAction(a.settings);
    QMenu* editor = bar->addMenu(QStringLiteral("&Редактор"));
    editor->addActions({a.addNew, a.edit, a.duplicate, a.publishRow, a.deleteRow, a.undo});
    editor->addSeparator();
    editor->addAction(a.find);
    editor->addSeparator();
    editor->addActions({a.schedule, a.refreshCommunities});
    QMenu* view = bar->addMenu(QStringLiteral("&Вид"));
    a.views = BuildViewSwitch(window, viewRow, view);
    QMenu* help = bar->addMenu(QStringLiteral("&Справка"));
    help->addAction(a.community);
    help->addSeparator();
    help->addActions({a.wwwMain, a.wwwFree, a.support});
    help->addSeparator();
    help->addActions({a.workLog, a.checkUpdates});
    help->addSeparator();
    help->addAction(a.about);

    // Tray menu.
    a.trayMenu = new QMenu(window);
    a.trayMenu->setObjectName(QStringLiteral("PopupMenu"));
    a.trayMenu->addAction(a.hide);
    a.trayMenu->addSeparator();
    a.trayMenu->addAction(a.settings);
    a.trayMenu->addSeparator();
    a.trayMenu->addActions({a.community, a.about});
    a.trayMenu->addSeparator();
    a.trayMenu->addAction(a.trayExit);
    // Last, when the five menus have their entries: PrintKeysInMenu gets each menu as it stands
    // now.
    for (QMenu* menu : {file, editor, view, help, a.trayMenu}) PrintKeysInMenu(menu);
    return a;
}
