#pragma once

#include "common/options.h"
#include "common/sign_in_secrets.h"
#include "publish/scheduler.h"
#include "queue/leftover_queue.h"
#include "queue/post_history.h"
#include "queue/queue_saver.h"
#include "ui/main/form_drop_import.h"

#include <QDateTime>
#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>

class PublicationEngine;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class TPlanPanel;
class TaskListView;
class TokenRenewal;
class RightsCheck;
class CommunityListRefresh;
class TaskFilterBar;
class QTimer;
class TaskListModel;
class MissingPhotoWatch;
class TFormUpdates;
class TFormWorkLog;
class TWorkLog;
class TrayIcon;
class TVKClient;

// The main window: the queue, the options, the timers that drive publishing, and the rules
// by which a close request hides the window or ends the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Without `secrets` of its own the window keeps the sign-in in the desktop's secret store.
    explicit TMainForm(TVKClient& client, std::unique_ptr<SignInSecrets> secrets = nullptr,
                       QWidget* parent = nullptr);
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
    // Starts in the tray (minimised where there is none): the start with the session.
    void StartHidden();

    // Saves the queue to the data folder's history file; throws EFileError.
    void BtnSaveClick();
    // Saves the queue after a change; returns why it failed (also shown in the status bar),
    // empty when it did not.
    QString SaveQueueNow();
    // The engine's saves: off the window's thread; `done` hears how it went.
    void SaveQueueLater(std::function<void(const QString&)> done);
    // Whether the queue file is being written (or a write waits).
    bool SavesUnderWay() const { return saver_->Busy(); }

    // The window's commands (toolbar, menus, tray).
    void BtnAddClick();
    void BtnEditClick();
    void SaveCommand();
    void MI_SaveAsClick();
    void MI_LoadClick();
    void BtnSettingsClick();
    void MI_ChangeAutorizeClick();
    // The sign-in window gave a token (any of its ways): publishing goes on with it, the
    // renewal takes its session, and VK is asked which rights it has.
    void TakeNewSignIn();
    // Asks VK which rights the token has (account.getAppPermissions) off the window's thread;
    // publishing waits meanwhile. Without `wall` or `groups` the window says at once what is
    // missing and what to do, and nothing is published; without `photos` only posts with
    // photos wait. Called at start and after every sign-in.
    void StartRightsCheck();
    RightsCheck* Rights() const { return rights_; }
    CommunityListRefresh* CommunityList() const { return communities_; }
    // "Выйти из учетной записи": after asking, the token, the refresh token and the password
    // go from this computer; publishing waits for a new sign-in.
    void MI_SignOutClick();
    // Reads the sign-in kept from an earlier run without holding the window back: until it is
    // there publishing waits, and the status bar and the tray say why. Also the command
    // "Прочитать вход из хранилища паролей" after the store was locked.
    void LoadKeptSignIn();
    // Why publishing waits for the sign-in; empty when it does not.
    QString SignInWaitText() const;
    // Nothing goes to VK in this run, for the reason shown in the status bar; the queue can
    // still be seen, edited and saved.
    void StopPublishing(const QString& reason);
    SignInSecrets& Secrets() const { return *secrets_; }
    void BtnAboutClick();
    // "Журнал работы": the window with this run's work log, opened once and brought forward
    // after that.
    void ShowWorkLog();
    // The program's work log; one of the window's own when the program has none (tests).
    TWorkLog& WorkLog() const { return *log_; }
    // The update check: a download on its own thread, then UpdateCheckDone here. A silent
    // check shows nothing unless a newer build is offered.
    void MI_CheckUpdatesClick() { StartUpdateCheck(false); }
    void StartUpdateCheck(bool Silent);
    void UpdateCheckDone();
    TFormUpdates* FormUpdates = nullptr;  // the new-version dialog, hidden until needed
    QStringList UpdateInfoLines;          // lines 2 to 5 of the last newer description
    // Files dropped on the window become posts, after a dialog that lists them and asks for
    // the community, the first time and the spacing (opened once the drop has ended).
    void ImportDroppedFiles(const QStringList& files);
    bool IsImporting() const { return importsRunning_ > 0; }
    // What the last drop added, as the status bar said it.
    QString LastImportSummary() const { return lastImportSummary_; }
    void BtnHelpClick();
    void BtnSupportClick();
    void MI_WWWMainClick();
    void MI_WWWFreeClick();
    // Writes LastPostDT to the settings.
    void SaveDateOptions();
    // The publication time proposed for a new post.
    QDateTime GetDTForSend() const { return ProposeDTForSend(Options, LastPostDT); }
    // Asks the engine to publish the entry with this key as soon as nothing else runs; false
    // when it cannot (unknown, published, being published or looked for on the wall).
    bool PublishEntry(const QString& key);
    bool IsPublishing() const;
    TokenRenewal* Renewal() const { return renewal_; }
    // One tick of the publishing timer: a due VK ID renewal, else the engine's next job.
    void TimerSendTimer();
    // The row actions: publish now and publish again after asking, delete after asking.
    // Each is refused while that post is being published (the status bar says why); every
    // other post stays free.
    void PublishNow(const QString& key);
    void PublishAgain(const QString& key);
    // "Опубликовать ещё раз" at a time chosen in the editor.
    void PublishAgainAt(const QString& key);
    // A post VK's daily limit stopped goes tomorrow at its own time.
    void MoveToTomorrow(const QString& key);
    void DeleteAfterQuestion(const QString& key);
    // Ctrl+Z: the entry deleted last comes back as it was; one whose VK copy was deleted too
    // comes back as a local post.
    void UndoDelete();
    // The post's page in the browser, for a post VK has.
    void OpenInVK(const QString& key);
    // Edits the post with this key (refused while it is being published).
    void EditPost(const QString& key);
    // The editor on a copy of the post at the next proposed time (Ctrl+D).
    void DuplicatePost(const QString& key);
    // The list shows the entry with this key selected and scrolled to.
    void ShowPost(const QString& key);
    // Posts due more than OPT_MissedTolerance minutes ago, at start and after the clock jumped
    // forward (sleep): they are held, and one question asks what becomes of them (at once, or
    // from a notification when the window is in the tray).
    void LookForMissedPosts();
    void AskAboutMissedPosts();
    QStringList MissedWaitingForAnswer() const { return missedWaiting_; }
    // Why the last attempt to publish this entry failed; empty when it did not.
    QString FailureOf(const QString& key) const;
    PublicationEngine* Engine() const { return engine_; }
    // The task list (and the calendar, when it shows) shows the queue anew, and the tray's
    // tool tip what waits.
    void ReloadList();
    // Which view shows the queue: the list, the week or the month (Ctrl+1, Ctrl+2, Ctrl+3;
    // the choice is kept for the next start).
    enum class QueueView { List, Week, Month };
    void ShowQueueView(QueueView view);
    QueueView CurrentQueueView() const { return queueView_; }
    TPlanPanel* PlanPanel() const { return planPanel_; }
    // The post selected in the view on screen; empty when none is.
    QString CurrentKey() const;
    // The calendar's commands: a post to another day or time (refused into the past, within
    // ten minutes, or for a published post, with the reason in the status bar); a step to
    // the community's previous (-1) or next (1) slot, five minutes without a schedule; the
    // editor for a new post at a chosen time.
    void MovePost(const QString& key, QDate day, QTime time);
    void StepToSlot(const QString& key, int direction);
    void AddPostAt(QDate day, QTime time);
    // "Расписание публикаций": the posting slots of each community, over `parent`; the
    // selected post's community comes first.
    void EditPostingSchedules(QWidget* parent);
    QString TrayToolTip() const;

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
    void LoadQueueAndOptions();
    void FormCloseQuery(bool& CanClose);
    // Returns false when the user chose to stay after a failed save.
    bool FormClose();
    void TimerAutoSaveTimer();
    void TimerDialogsTimer();
    void TimerUpdateTimer();
    void ReportError(const QString& text);
    // Reads the queue file; what could not be read is reported and the file kept aside.
    void LoadQueueFile();
    // A queue file left empty by a save cut short, while the file it replaced survived.
    void OfferLeftoverQueue(TLeftoverQueue leftover);
    // Refuses a command on a post that is being published; true when refused.
    bool RefuseWhileBusy(const QString& key, const QString& what);
    void AskToSignInAgain();
    // The rights check ended: the engine holds what the token may not do, and a missing right
    // is told once per sign-in.
    void OnRightsChecked();
    void ApplyRightsHold();
    void OnKeptSignIn(const TKeptSignIn& kept);
    // A sign-in or sign-out of the user: a kept sign-in still being read no longer counts.
    void SettleSignIn();
    void ShowSignInState();
    void ShowSecretNotices();
    // "Выход" with posts only the program would publish asks first; true to go on.
    bool ConfirmExitWithLocalPosts();
    // What the dropped files hold; what cannot be read is said, and the rest stays.
    QList<TDroppedPost> ReadDroppedFiles(const QStringList& files);
    void ImportFiles(const QStringList& files);
    void FinishImport();
    void BuildCommands();  // toolbar, main menu, tray menu
    // The switch between the list, the week and the month, its keys and its menu.
    void BuildQueueViewCommands(QMenu* menu);
    void ReloadPlan();
    // The filter's list of communities follows the account's and the queue's.
    void ShowCommunityChoice();
    // The editor for a new post, starting at `when`.
    void AddPostWithEditor(const QDateTime& when);
    // Runs a queue file command; its error goes to a message box. True when it succeeded.
    bool ReportFileError(const std::function<void()>& command);

    // Reports this run to VK's application statistics, off the GUI thread: its answer is
    // not used and a slow network must not hold the window back.
    void StartVisitorReport();

    TVKClient& client_;
    SignInSecrets* secrets_ = nullptr;  // a child of the window
    // Where the kept sign-in stands: not asked for, being read, or the store's refusal or
    // silence (TKeptSignIn's outcome).
    enum class KeptSignInState { Settled, Reading, Refused, NoAnswer };
    KeptSignInState keptState_ = KeptSignInState::Settled;
    quint64 keptReading_ = 0;  // which reading of the kept sign-in counts
    bool retryWhenStoreAnswers_ = false;
    bool visitReported_ = false;
    QLabel* signInState_ = nullptr;  // in the status bar while publishing waits for it
    bool terminating_ = false;
    bool closeAfterPublication_ = false;  // a close came while a post was being published
    bool UpdateSilent = true;             // of the most recent update check
    PublicationEngine* engine_ = nullptr;
    TWorkLog* log_ = nullptr;
    TFormWorkLog* workLogWindow_ = nullptr;        // a child of the window, once opened
    TokenRenewal* renewal_ = nullptr;              // keeps a VK ID sign-in alive
    RightsCheck* rights_ = nullptr;                // what VK lets the token do
    CommunityListRefresh* communities_ = nullptr;  // the user's communities, by name
    int rightsTold_ = 0;        // the missing rights the user was told of (VK's bits)
    QString askedToSignInFor_;  // the token VK refused that the user was asked about
    bool queueFileBlocked_ = false;
    static constexpr int kVisitorReportDelayMs = 20000;
    int importsRunning_ = 0;
    QString lastImportSummary_;  // an unread queue file could not be kept aside
    TaskListView* ListBoxItems = nullptr;
    TaskListModel* listModel_ = nullptr;
    MissingPhotoWatch* photoWatch_ = nullptr;  // photo files gone from the disk, for the rows
    TaskFilterBar* filterBar_ = nullptr;
    QStackedWidget* queueViews_ = nullptr;  // the list, or the calendar
    TPlanPanel* planPanel_ = nullptr;
    QActionGroup* queueViewActions_ = nullptr;
    QueueView queueView_ = QueueView::List;
    QDate listDay_;  // the day the list's headers were named on ("Сегодня")
    TrayIcon* tray_ = nullptr;
    QStringList missedWaiting_;    // held missed posts the question has not settled yet
    QSet<QString> missedSettled_;  // released by the user: not asked about again this run
    bool missedQuestionOpen_ = false;
    QDateTime lastTick_;  // when the publishing timer last ticked, to see the clock jump
    void NoteSaveOutcome(const QString& error);
    std::unique_ptr<TQueueSaver> saver_ = std::make_unique<TQueueSaver>();
    QString lastSaveError_;  // what the status bar says of the last failed save
    // A status bar message in the user's words, with the detail behind it (VK's own words) in
    // the status bar's tool tip while that message shows.
    void ShowStatus(const QString& text, const QString& detail, int milliseconds);
};
