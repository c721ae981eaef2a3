#pragma once

#include "common/sign_in_secrets.h"
#include "controller/post_controller.h"
#include "ui/main/queue_views.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QLabel;
class QTimer;
class TDropImporter;
class TFormUpdates;
class TFormWorkLog;
class TMissedQuestion;
class TPlanPanel;
class TPostCommands;
class TAccountCommands;
class TrayIcon;
class TSaveFailureBanner;
class TVKClient;
class TWorkLog;

// The main window: it shows the queue (the list, the week, the month), the status bar and the
// tray, asks the user, and hands every command to the controller beneath it, which holds the
// queue and publishes. It also decides whether a close request hides the window or ends the
// program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Without `secrets` of its own the window keeps the sign-in in the desktop's secret store.
    explicit TMainForm(TVKClient& client, std::unique_ptr<SignInSecrets> secrets = nullptr,
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // The queue, the options and publishing.
    TPostController& Controller() const { return *controller_; }

    bool AppHidden = false;          // the window is hidden in the tray
    bool IsCloseBtn = false;         // the user chose "Выход": a close request really closes
    QTimer* TimerUpdate = nullptr;   // fires once, 50 s after start
    QTimer* TimerDialogs = nullptr;  // fires once, 1 s after start

    // "Скрыть / Показать": hides the window in the tray, or shows it again.
    void MenuHideClick();
    // "Выход": closes the program whatever OPT_CloseToTray says.
    void NI_CloseClick();
    // SIGTERM, SIGINT and the end of the desktop session close as "Выход" does, without
    // asking anything.
    void CloseForTermination();
    // A second start of the program asked for this window.
    void BringForward();
    // Starts in the tray (minimised where there is none): the start with the session.
    void StartHidden();

    // The window's commands (toolbar, menus, tray, rows and cards).
    void BtnAddClick();
    void BtnEditClick();
    void BtnSettingsClick();
    void MI_LoadClick();
    void MI_ChangeAutorizeClick();
    void MI_SignOutClick();
    void TakeNewSignIn();
    void StartRightsCheck();
    void LoadKeptSignIn();
    void StopPublishing(const QString& reason);
    void PublishNow(const QString& key);
    void PublishAgain(const QString& key);
    void MoveToTomorrow(const QString& key);
    void DeleteAfterQuestion(const QString& key);
    void UndoDelete();
    void OpenInVK(const QString& key);
    void EditPost(const QString& key);
    void DuplicatePost(const QString& key);
    void MovePost(const QString& key, QDate day, QTime time);
    void StepToSlot(const QString& key, int direction);
    void AddPostAt(QDate day, QTime time);
    void EditPostingSchedules(QWidget* parent);
    void ShowWorkLog();
    void BtnAboutClick();
    // Why publishing waits for the sign-in; empty when it does not.
    QString SignInWaitText() const;
    SignInSecrets& Secrets() const { return *secrets_; }
    // The program's work log; one of the window's own when the program has none (tests).
    TWorkLog& WorkLog() const { return *log_; }
    // The update check: a download on its own thread, then UpdateCheckDone here. A silent
    // check shows nothing unless a newer build is offered.
    void MI_CheckUpdatesClick() { StartUpdateCheck(false); }
    void StartUpdateCheck(bool Silent);
    void UpdateCheckDone();
    TFormUpdates* FormUpdates = nullptr;  // the new-version dialog, hidden until needed
    QStringList UpdateInfoLines;          // lines 2 to 5 of the last newer description
    void ImportDroppedFiles(const QStringList& files);
    bool IsImporting() const;
    QString LastImportSummary() const;
    // The missed posts' question, at once or from a notification when the window is in the
    // tray.
    void AskAboutMissedPosts();
    // The task list (and the calendar, when it shows) shows the queue anew, and the tray's
    // tool tip what waits.
    void ReloadList();
    // The list shows the entry with this key selected and scrolled to.
    void ShowPost(const QString& key);
    // Which view shows the queue: the list, the week or the month (Ctrl+1, Ctrl+2, Ctrl+3;
    // the choice is kept for the next start).
    using QueueView = TQueueView;
    void ShowQueueView(QueueView view);
    QueueView CurrentQueueView() const { return views_->View(); }
    TPlanPanel* PlanPanel() const { return views_->Plan(); }
    // The post selected in the view on screen; empty when none is.
    QString CurrentKey() const;
    QString TrayToolTip() const;

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ConnectCommands();
    void ConnectController();
    // Returns false when the user chose to stay after a failed save.
    bool FormClose();
    void TimerDialogsTimer();
    void ShowSignInState();
    void ShowSecretNotices();
    void NoteSaveOutcome(const QString& error);
    // "Выход" with posts only the program would publish asks first; true to go on.
    bool ConfirmExitWithLocalPosts();
    void Notify(const QString& title, const QString& text);
    // A status bar message in the user's words, with the detail behind it (VK's own words) in
    // the status bar's tool tip while that message shows.
    void ShowStatus(const QString& text, const QString& detail, int milliseconds);

    SignInSecrets* secrets_ = nullptr;  // a child of the window
    TWorkLog* log_ = nullptr;
    std::unique_ptr<TPostController> controller_;
    TPostCommands* commands_ = nullptr;
    TAccountCommands* signIn_ = nullptr;
    TMissedQuestion* missed_ = nullptr;
    TDropImporter* drops_ = nullptr;
    QLabel* signInState_ = nullptr;  // in the status bar while publishing waits for it
    bool terminating_ = false;
    bool closeAfterPublication_ = false;     // a close came while a post was being published
    bool UpdateSilent = true;                // of the most recent update check
    TFormWorkLog* workLogWindow_ = nullptr;  // a child of the window, once opened
    TQueueViews* views_ = nullptr;           // the filter, the list and the calendar
    QList<QAction*> viewActions_;
    QAction* rereadSignIn_ = nullptr;
    TrayIcon* tray_ = nullptr;
    QString lastSaveError_;  // what the status bar says of the last failed save
    TSaveFailureBanner* saveBanner_ = nullptr;  // above the list while saves fail
};
