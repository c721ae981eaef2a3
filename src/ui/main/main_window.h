#pragma once

#include "common/options.h"
#include "queue/post_history.h"
#include "ui/main/scheduler.h"

#include <QDateTime>
#include <QMainWindow>

#include <functional>
#include <memory>

class TaskListView;
class QTimer;
class TaskListModel;
class TFormUpdates;
class TrayIcon;
class TVKClient;

// The main window: the queue, the options, the timers that drive publishing, and the rules
// by which a close request hides the window or ends the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TVKClient& client, QWidget* parent = nullptr);
    ~TMainForm() override;

    // State read by the rest of the program.
    std::unique_ptr<TMyPostHistory> VKHistory;  // the post queue
    TOptions Options;                           // the OPT_ options
    QDateTime LastPostDT;                       // the last chosen publication date and time
    bool AppHidden = false;                     // the window is hidden in the tray
    bool IsCloseBtn = false;  // the user chose "Выход": a close request really closes

    QTimer* TimerSend = nullptr;      // 5 s publishing tick
    QTimer* TimerAutoSave = nullptr;  // 5 min auto-save tick
    QTimer* TimerUpdate = nullptr;    // fires once, 50 s after start
    QTimer* TimerDialogs = nullptr;   // fires once, 1 s after start

    // "Скрыть / Показать": hides the window in the tray, or shows it again.
    void MenuHideClick();
    // "Выход": closes the program whatever OPT_CloseToTray says.
    void NI_CloseClick();
    // SIGTERM, SIGINT and the end of the desktop session close as "Выход" does, without
    // asking anything.
    void CloseForTermination();
    // A second start of the program asked for this window.
    void BringForward();

    // Saves the queue to the data folder's history file; throws EFileError.
    void BtnSaveClick();

    // The window's commands (toolbar, menus, tray).
    void BtnAddClick();
    void BtnEditClick();
    void SaveCommand();
    void MI_SaveAsClick();
    void MI_LoadClick();
    void BtnSettingsClick();
    void MI_ChangeAutorizeClick();
    void BtnAboutClick();
    // The update check: a download on its own thread, then UpdateCheckDone here. A silent
    // check shows nothing unless a newer build is offered.
    void MI_CheckUpdatesClick() { StartUpdateCheck(false); }
    void StartUpdateCheck(bool Silent);
    void UpdateCheckDone();
    TFormUpdates* FormUpdates = nullptr;  // the new-version dialog, hidden until needed
    QStringList UpdateInfoLines;          // lines 2 to 5 of the last newer description
    // Files dropped on the window become posts.
    void ImportDroppedFiles(const QStringList& files);
    void BtnHelpClick();
    void BtnSupportClick();
    void MI_WWWMainClick();
    void MI_WWWFreeClick();
    // Writes LastPostDT to the settings.
    void SaveDateOptions();
    // The publication time proposed for a new post.
    QDateTime GetDTForSend() const { return ProposeDTForSend(Options, LastPostDT); }
    // Publishes the entry with this key now; false when it failed or another publication
    // is running. The result is stored in the entry's Send.
    bool PublishEntry(const QString& key);
    bool IsPublishing() const { return publishing_; }
    // The row actions: publish now, and delete after asking. Both are refused while a
    // publication runs (the status bar says why).
    void PublishNow(const QString& key);
    void DeleteAfterQuestion(const QString& key);
    // Why the last attempt to publish this entry failed; empty when it did not.
    QString FailureOf(const QString& key) const { return failures_.value(key); }
    // The task list shows the queue anew.
    void ReloadList();

    static QString HistoryFilePath();

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormCloseQuery(bool& CanClose);
    // Returns false when the user chose to stay after a failed save.
    bool FormClose();
    void TimerSendTimer();
    void TimerAutoSaveTimer();
    void TimerDialogsTimer();
    void TimerUpdateTimer();
    void ReportError(const QString& text);
    void BuildCommands();  // toolbar, main menu, tray menu
    // Runs a queue file command; its error goes to a message box. True when it succeeded.
    bool ReportFileError(const std::function<void()>& command);

    // Reports this run to VK's application statistics, off the GUI thread: its answer is
    // not used and a slow network must not hold the window back.
    void StartVisitorReport();

    TVKClient& client_;
    bool terminating_ = false;
    bool publishing_ = false;             // one publication at a time
    bool closeAfterPublication_ = false;  // a close came while a post was being published
    bool UpdateSilent = true;             // of the most recent update check
    TPublishBackoff backoff_;             // failed posts wait before they are tried again
    QHash<QString, QString> failures_;    // key -> why its last attempt failed
    TaskListView* ListBoxItems = nullptr;
    TaskListModel* listModel_ = nullptr;
    TrayIcon* tray_ = nullptr;
};
