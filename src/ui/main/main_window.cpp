/*
 * Puts the main window together and turns user actions, timers and controller signals into calls
 * on a few helper objects. The constructor makes the controller first, then the command objects
 * that work on it, the views and the connections, and only then loads the queue, so signals sent
 * during the load find their slots. Commands go on to commands_, signIn_, missed_ or drops_, those
 * about one post by its key; results come back as signals that refresh the rows, the status bar
 * and the tray. Closing is a chain of checks that share IsCloseBtn, AppHidden, terminating_ and
 * closeAfterPublication_.
 */
#include "ui/main/main_window.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/crypter.h"
#include "common/errors.h"
#include "common/product_constants.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "common/user_communities.h"
#include "common/web_links.h"
#include "common/work_log.h"
#include "plan/calendar_layout.h"
#include "publish/community_list_refresh.h"
#include "publish/publication_engine.h"
#include "queue/missing_photos.h"
#include "ui/common/app_icon.h"
#include "ui/common/user_prompts.h"
#include "ui/main/account_commands.h"
#include "ui/main/drop_importer.h"
#include "ui/main/exit_question.h"
#include "ui/main/form_work_log.h"
#include "ui/main/main_actions.h"
#include "ui/main/missed_question.h"
#include "ui/main/post_commands.h"
#include "ui/main/save_failure_banner.h"
#include "ui/main/start_notices.h"
#include "ui/main/task_filter_bar.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/main/tray_icon.h"
#include "ui/main/tray_text.h"
#include "ui/main/window_place_keeper.h"
#include "ui/plan/calendar_view.h"
#include "ui/plan/plan_panel.h"
#include "ui/updates/form_about.h"
#include "ui/updates/form_updates.h"
#include "ui/updates/update_check.h"
#include "vkapi/vk_client.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QMimeData>
#include <QPalette>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kQueueViewSetting = QStringLiteral("QueueView");

QString SettingOf(TMainForm::QueueView view) {
    switch (view) {
        case TMainForm::QueueView::Week:
            return QStringLiteral("week");
        case TMainForm::QueueView::Month:
            return QStringLiteral("month");
        case TMainForm::QueueView::List:
            break;
    }
    return QStringLiteral("list");
}

}  // namespace

// secrets may be null; the window then makes its own from the stored settings. Much of the body
// depends on its order: the command objects take the controller by reference, ConnectCommands
// needs views_ as the central widget, and the load comes after ConnectController.
TMainForm::TMainForm(TVKClient& client, std::unique_ptr<SignInSecrets> secrets, QWidget* parent)
    : QMainWindow(parent) {
    if (!secrets) secrets = std::make_unique<SignInSecrets>(TCrypter::FromSettings());
    // Ownership passes from the unique_ptr to the QObject tree. Without release() both would
    // delete the object.
    secrets_ = secrets.release();
    secrets_->setParent(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainWindowCaption);
    setWindowIcon(AppIcon());
    setMinimumSize(480, 400);
    KeepWindowPlace(this);
    setAcceptDrops(true);

    log_ = ProgramLog() != nullptr ? ProgramLog() : new TWorkLog(this);
    controller_ =
        std::make_unique<TPostController>(client, *log_, TPostController::DataFolderFiles());
    commands_ = new TPostCommands(*controller_, this);
    signIn_ = new TAccountCommands(*controller_, *secrets_, this);
    missed_ = new TMissedQuestion(*controller_, this);
    drops_ = new TDropImporter(*controller_, this);

    // Makes a stopped timer; each is started by hand where its work may begin. handler can be a
    // lambda or a member function, and the window is the receiver in both cases.
    auto makeTimer = [this](const char* name, int interval, auto handler) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        timer->setSingleShot(true);  // each fires once per run
        connect(timer, &QTimer::timeout, this, handler);
        return timer;
    };
    // 50 seconds, counted from the start() that follows the loading of the queue. TimerDialogs
    // asks IsUpdateDue after one second as well; this is the second look in the run.
    TimerUpdate = makeTimer("TimerUpdate", 50000, [this] {
        if (IsUpdateDue()) StartUpdateCheck(true);
    });
    TimerDialogs = makeTimer("TimerDialogs", 1000, &TMainForm::TimerDialogsTimer);
    TimerDialogs->start();

    signInState_ = new QLabel(statusBar());
    signInState_->setObjectName(QStringLiteral("SignInState"));
    // A palette, not a style sheet: a style sheet would bring the style sheet engine into
    // the start.
    QPalette warning = signInState_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xb3, 0x5c, 0x00));
    signInState_->setPalette(warning);
    statusBar()->addWidget(signInState_, 1);
    // Every message drops the detail of the one before; ShowStatus gives its own after it.
    connect(statusBar(), &QStatusBar::messageChanged, this,
            [this] { statusBar()->setToolTip(QString()); });
    views_ = new TQueueViews(*controller_, this);
    setCentralWidget(views_);
    ConnectCommands();
    saveBanner_ = new TSaveFailureBanner(views_);
    auto* column = static_cast<QVBoxLayout*>(views_->layout());
    // ConnectCommands has already put the toolbar into the column, so the place is looked up, not
    // counted: the banner goes right above the widget that holds the list. indexOf gives -1 if
    // that widget is not in the column; insertWidget would then append at the end, and max makes
    // it 0, the top.
    column->insertWidget(std::max(0, column->indexOf(views_->ListBoxItems->parentWidget())),
                         saveBanner_);
    ConnectController();
    ShowSignInState();
    ShowStartLoad(this, *controller_, controller_->LoadQueueAndOptions());
    TimerUpdate->start();
    if (!client.AccessToken.isEmpty()) signIn_->StartVisitorReport();
    connect(secrets_, &SignInSecrets::noticesWaiting, this, &TMainForm::ShowSecretNotices);
    // What the sign-in window had to say before this window existed.
    QTimer::singleShot(0, this, &TMainForm::ShowSecretNotices);
}

TMainForm::~TMainForm() {
    // The controller stops the engine first; the rows let go of what they show of it before.
    setAcceptDrops(false);
    views_->ListModel()->SetMissingPhotos(nullptr);
    // Taken down by hand, before the base class deletes the child objects that were given a
    // reference to it. Those must not use the controller in their own destructors.
    controller_.reset();
    // An update download still running is given up and waited for.
    for (TDownLoader* loader : findChildren<TDownLoader*>()) {
        // The loaders are threads and children of the window: deleting a QThread that is still
        // running ends the program, so wait() has to return before the base class deletes them.
        loader->Cancel();
        loader->wait();
    }
}

void TMainForm::ConnectCommands() {
    const TMainActions a =
        BuildMainActions(this, static_cast<QVBoxLayout*>(views_->layout()), views_->FilterRow(),
                         views_->ListBoxItems, views_->Plan());
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    // A row's command takes the post selected in the view on screen.
    auto onRow = [this](QAction* action, void (TMainForm::*command)(const QString&)) {
        // The key is read when the action fires, not when it is connected, and an empty one, with
        // nothing selected, ends the matter.
        connect(action, &QAction::triggered, this, [this, command] {
            const QString key = CurrentKey();
            if (!key.isEmpty()) (this->*command)(key);
        });
    };
    on(a.newPost, &TMainForm::BtnAddClick);
    on(a.addNew, &TMainForm::BtnAddClick);
    on(a.edit, &TMainForm::BtnEditClick);
    on(a.save, [this] { commands_->SaveCommand(); });
    on(a.saveAs, [this] { commands_->SaveAs(); });
    on(a.load, &TMainForm::MI_LoadClick);
    on(a.changeAccount, &TMainForm::MI_ChangeAutorizeClick);
    on(a.rereadSignIn, &TMainForm::LoadKeptSignIn);
    on(a.signOut, &TMainForm::MI_SignOutClick);
    on(a.close, &TMainForm::NI_CloseClick);
    on(a.trayExit, &TMainForm::NI_CloseClick);
    on(a.hide, &TMainForm::MenuHideClick);
    onRow(a.editRow, &TMainForm::EditPost);
    onRow(a.deleteRow, &TMainForm::DeleteAfterQuestion);
    onRow(a.publishRow, &TMainForm::PublishNow);
    onRow(a.duplicate, &TMainForm::DuplicatePost);
    onRow(a.moveToTomorrow, &TMainForm::MoveToTomorrow);
    on(a.undo, &TMainForm::UndoDelete);
    on(a.find, [this] { views_->Filter()->FocusSearch(); });
    on(a.settings, &TMainForm::BtnSettingsClick);
    on(a.about, &TMainForm::BtnAboutClick);
    on(a.community, [] { OpenURL(CommunityPageURL()); });
    on(a.schedule, [this] { EditPostingSchedules(this); });
    on(a.refreshCommunities,
       [this] { controller_->CommunityList()->Refresh(controller_->Client().AccessToken, true); });
    on(a.wwwMain, [] { OpenURL(MainSiteURL()); });
    on(a.wwwFree, [] { OpenURL(FreeProductsURL()); });
    on(a.support, [] { OpenURL(SupportURL()); });
    on(a.workLog, &TMainForm::ShowWorkLog);
    on(a.checkUpdates, &TMainForm::MI_CheckUpdatesClick);
    rereadSignIn_ = a.rereadSignIn;
    viewActions_ = a.views->actions();
    for (QAction* action : viewActions_) {
        const auto view = QueueView(action->data().toInt());
        on(action, [this, view] { ShowQueueView(view); });
    }
    // Read back by comparing words: "month" gives the month, while a missing value or an unknown
    // word such as "day" falls through to the list.
    const QString kept = ReadRegString(kQueueViewSetting);
    ShowQueueView(kept == SettingOf(QueueView::Week)    ? QueueView::Week
                  : kept == SettingOf(QueueView::Month) ? QueueView::Month
                                                        : QueueView::List);

    tray_ = new TrayIcon(this, a.trayMenu);
    connect(tray_, &TrayIcon::toggleRequested, this, &TMainForm::MenuHideClick);
    connect(tray_, &TrayIcon::notificationClicked, this, [this] {
        // The handler is not told which notification was clicked, a failed post's or a sign-in
        // notice, so it acts only while missed posts wait for an answer. Showing a hidden window
        // queues the question by itself, hence the return below: asking here as well would put it
        // twice.
        if (controller_->MissedWaitingForAnswer().isEmpty()) return;
        if (AppHidden) return MenuHideClick();  // shows the window, then the question
        AskAboutMissedPosts();
    });
    connect(views_->ListBoxItems, &QAbstractItemView::doubleClicked, this,
            &TMainForm::BtnEditClick);
    connect(views_->ListBoxItems, &TaskListView::publishRequested, this, &TMainForm::PublishNow);
    connect(views_->ListBoxItems, &TaskListView::publishAgainRequested, this,
            &TMainForm::PublishAgain);
    connect(views_->ListBoxItems, &TaskListView::moveToTomorrowRequested, this,
            &TMainForm::MoveToTomorrow);
    connect(views_->ListBoxItems, &TaskListView::editRequested, this, &TMainForm::EditPost);
    connect(views_->ListBoxItems, &TaskListView::deleteRequested, this,
            &TMainForm::DeleteAfterQuestion);
    connect(views_->ListBoxItems, &TaskListView::openInVKRequested, this, &TMainForm::OpenInVK);
    connect(views_->Plan(), &TPlanPanel::editRequested, this, &TMainForm::EditPost);
    connect(views_->Plan(), &TPlanPanel::deleteRequested, this, &TMainForm::DeleteAfterQuestion);
    connect(views_->Plan(), &TPlanPanel::moveRequested, this, &TMainForm::MovePost);
    connect(views_->Plan(), &TPlanPanel::slotStepRequested, this, &TMainForm::StepToSlot);
    connect(views_->Plan(), &TPlanPanel::newPostRequested, this, &TMainForm::AddPostAt);

    auto status = [this](const QString& text, int ms) { statusBar()->showMessage(text, ms); };
    connect(commands_, &TPostCommands::statusShown, this, status);
    connect(commands_, &TPostCommands::postShown, this, &TMainForm::ShowPost);
    connect(commands_, &TPostCommands::plansChanged, views_, &TQueueViews::ReloadPlan);
    connect(missed_, &TMissedQuestion::statusShown, this, status);
    connect(drops_, &TDropImporter::statusShown, this, status);
    connect(drops_, &TDropImporter::postShown, this, &TMainForm::ShowPost);
    connect(drops_, &TDropImporter::finished, this, &TMainForm::ReloadList);
    connect(signIn_, &TAccountCommands::stateChanged, this, &TMainForm::ShowSignInState);
    connect(signIn_, &TAccountCommands::notified, this, &TMainForm::Notify);
}

void TMainForm::ConnectController() {
    TPostController& c = *controller_;
    connect(&c, &TPostController::postsChanged, this, &TMainForm::ReloadList);
    connect(&c, &TPostController::saveOutcome, this, &TMainForm::NoteSaveOutcome);
    connect(&c, &TPostController::publicationEnded, this, [this] {
        // exchange reads the flag and clears it in one step, so a close put off by closeEvent is
        // carried out once. When a publication ends with no close waiting, nothing happens.
        if (!std::exchange(closeAfterPublication_, false)) return;
        // Queued, so that close() runs after the controller has returned from emitting this
        // signal: closeEvent can save and flush the queue, which should not happen inside the
        // controller's own step. IsCloseBtn is already true by then, so the exit question is not
        // asked again.
        QTimer::singleShot(0, this, [this] { close(); });
    });
    connect(&c, &TPostController::missedPostsFound, this, [this] {
        // The question comes once the window is up (or hidden).
        QTimer::singleShot(0, this, [this] {
            // AppHidden is also true for a window minimised for want of a tray; no notification
            // could be clicked there, so that case asks at once, like a visible window.
            if (!AppHidden || !TrayIcon::IsAvailable()) return AskAboutMissedPosts();
            // In the tray (started with the session): the question waits for the user's click
            // on the notification, or for the window to be shown.
            tray_->Notify(
                TMissedQuestion::Caption,
                TMissedQuestion::NoticeText(int(controller_->MissedWaitingForAnswer().size())));
        });
    });
    connect(&c, &TPostController::postFailed, this,
            [this](const QString& key, const QString& reason) {
                const TMyVKItems* item = controller_->VKHistory->Find(key);
                if (item == nullptr)
                    return tray_->Notify(QStringLiteral("Запись не опубликована"), reason);
                // The three values go into one arg() call: with chained calls a community name
                // that contains %2 would itself be filled in.
                tray_->Notify(QStringLiteral("Запись не опубликована"),
                              QStringLiteral("%1, %2: %3")
                                  .arg(TCommunityNames::Instance().ShownName(item->ClubID),
                                       skedlo::FormatDateTimeForPeople(PlannedTime(*item),
                                                                       skedlo::SystemPatterns()),
                                       reason));
            });
    connect(&c, &TPostController::clockOffsetFound, this,
            [this](const QString& text) { ShowStatus(text, {}, 30000); });
    connect(&c, &TPostController::communitiesRefreshed, this,
            [this](bool onDemand, const QString& problem, const QString& detail) {
                ReloadList();  // names in the rows and cards
                if (!onDemand) return;
                ShowStatus(problem.isEmpty()
                               ? QStringLiteral("Список сообществ обновлён: %1")
                                     .arg(usercommunities::CurrentList().size())
                               : QStringLiteral("Список сообществ не обновлён: %1. Используется "
                                                "сохранённый")
                                     .arg(problem),
                           detail, 10000);
            });
}

void TMainForm::ReloadList() {
    // The destructor empties controller_ while views_ and the connections still exist, and
    // unique_ptr clears itself before it deletes, so a reload asked for during that step stops
    // here.
    if (views_ == nullptr || !controller_) return;
    views_->Reload();
    if (tray_ != nullptr) tray_->SetToolTip(TrayToolTip());
}

QString TMainForm::TrayToolTip() const {
    return TrayToolTipText(*controller_->VKHistory, SignInWaitText());
}

void TMainForm::ShowQueueView(QueueView view) {
    // Compared before ShowView, which changes what View() returns. setChecked below emits toggled
    // but not triggered, so the actions do not call this method again. At the start the settings
    // are written only if the kept view differs from the one already shown.
    const bool changed = view != views_->View();
    for (QAction* action : viewActions_) action->setChecked(action->data().toInt() == int(view));
    views_->ShowView(view);
    if (changed) WriteRegString(kQueueViewSetting, SettingOf(view));
}

QString TMainForm::CurrentKey() const {
    return views_ != nullptr ? views_->CurrentKey() : QString();
}

void TMainForm::ShowPost(const QString& key) {
    views_->ShowPost(key);
    if (tray_ != nullptr) tray_->SetToolTip(TrayToolTip());
}

// The commands: the questions and the controller's calls are in the command objects.
void TMainForm::BtnAddClick() {
    commands_->AddPostWithEditor(EditorStartTime(controller_->GetDTForSend(), skedlo::Now()));
}
void TMainForm::BtnEditClick() {
    if (controller_->VKHistory->Count() == 0) return;
    const QString key = views_->CurrentKey(true);
    if (!key.isEmpty()) EditPost(key);
}
void TMainForm::BtnSettingsClick() {
    commands_->EditSettings(CurrentKey());
}
void TMainForm::MI_LoadClick() {
    commands_->LoadFile();
}
void TMainForm::MI_ChangeAutorizeClick() {
    signIn_->ChangeAccount();
}
void TMainForm::MI_SignOutClick() {
    signIn_->SignOut();
}
void TMainForm::TakeNewSignIn() {
    signIn_->TakeNewSignIn();
}
void TMainForm::StartRightsCheck() {
    signIn_->StartRightsCheck();
}
void TMainForm::LoadKeptSignIn() {
    signIn_->LoadKeptSignIn();
}
QString TMainForm::SignInWaitText() const {
    return signIn_->SignInWaitText();
}
void TMainForm::PublishNow(const QString& key) {
    commands_->PublishNow(key);
}
void TMainForm::PublishAgain(const QString& key) {
    commands_->PublishAgain(key);
}
void TMainForm::MoveToTomorrow(const QString& key) {
    commands_->MoveToTomorrow(key);
}
void TMainForm::DeleteAfterQuestion(const QString& key) {
    commands_->DeleteAfterQuestion(key);
}
void TMainForm::UndoDelete() {
    commands_->UndoDelete();
}
void TMainForm::OpenInVK(const QString& key) {
    commands_->OpenInVK(key);
}
void TMainForm::EditPost(const QString& key) {
    commands_->EditPost(key);
}
void TMainForm::DuplicatePost(const QString& key) {
    commands_->DuplicatePost(key);
}
void TMainForm::MovePost(const QString& key, QDate day, QTime time) {
    commands_->MovePost(key, day, time);
}
void TMainForm::StepToSlot(const QString& key, int direction) {
    commands_->StepToSlot(key, direction);
}
void TMainForm::AddPostAt(QDate day, QTime time) {
    commands_->AddPostAt(day, time);
}
void TMainForm::EditPostingSchedules(QWidget* parent) {
    commands_->EditPostingSchedules(parent, CurrentKey());
}
void TMainForm::ImportDroppedFiles(const QStringList& files) {
    drops_->ImportDroppedFiles(files);
}
bool TMainForm::IsImporting() const {
    return drops_->IsImporting();
}
QString TMainForm::LastImportSummary() const {
    return drops_->LastImportSummary();
}
void TMainForm::AskAboutMissedPosts() {
    missed_->Ask();
}

// The controller stops first, since ShowSignInState reads the engine's StoppedReason: the other
// way round the label would still show the earlier state.
void TMainForm::StopPublishing(const QString& reason) {
    controller_->StopPublishing(reason);
    ShowSignInState();
    Notify(QStringLiteral("Публикация остановлена"), reason);
}

// The reason for which the engine stopped outranks the sign-in's waiting text. With neither, the
// label is hidden.
void TMainForm::ShowSignInState() {
    const QString stopped = controller_->Engine()->StoppedReason();
    const QString text = stopped.isEmpty() ? SignInWaitText() : stopped;
    signInState_->setText(text);
    signInState_->setToolTip(text);
    signInState_->setVisible(!text.isEmpty());
    if (rereadSignIn_ != nullptr) rereadSignIn_->setEnabled(signIn_->MayRereadKept());
    if (tray_ != nullptr) tray_->SetToolTip(TrayToolTip());
}

// With several notices each gets its own tray notification, but the status bar ends up with the
// last one, as each message replaces the one before.
void TMainForm::ShowSecretNotices() {
    for (const QString& text : secrets_->TakeNotices()) {
        statusBar()->showMessage(text, 30000);
        Notify(QStringLiteral("Данные входа"), text);
    }
}

void TMainForm::Notify(const QString& title, const QString& text) {
    if (tray_ != nullptr) tray_->Notify(title, text);
}

// An empty error means the save went well; lastSaveError_ is filled while the latest outcome was a
// failure. A first failure notifies in the tray, a second one after it changes only the banner and
// the status bar, and a success empties the field, so the next failure notifies again.
void TMainForm::NoteSaveOutcome(const QString& error) {
    if (!error.isEmpty()) {
        // The tray tells once for a run of failures: the controller tries again every 30 s.
        if (lastSaveError_.isEmpty()) Notify(QStringLiteral("Очередь не сохранена"), error);
        lastSaveError_ = error;
        saveBanner_->ShowFailure(error);
        statusBar()->showMessage(error);
        return;
    }
    saveBanner_->hide();
    // A save failure the status bar still shows no longer holds.
    if (!lastSaveError_.isEmpty() && statusBar()->currentMessage() == lastSaveError_)
        statusBar()->clearMessage();
    lastSaveError_.clear();
}

// When the time runs out messageChanged comes again, with an empty text, so the detail goes away
// together with its message.
void TMainForm::ShowStatus(const QString& text, const QString& detail, int milliseconds) {
    statusBar()->showMessage(text, milliseconds);
    statusBar()->setToolTip(detail);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Web addresses dragged from a browser are passed over; a drop of nothing else still calls
        // ImportDroppedFiles, with an empty list.
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    event->acceptProposedAction();
    ImportDroppedFiles(files);
}

// Says whether closing may go on. Without OPT_SaveOnClose it agrees at once and stores neither the
// queue nor the date options here. If the save throws, Yes goes on to SaveDateOptions and true,
// while No returns false and closeEvent keeps the window. During termination nobody is asked: the
// error goes to stderr and the close goes on.
bool TMainForm::FormClose() {
    if (!controller_->Options.OPT_SaveOnClose) return true;
    try {
        controller_->BtnSaveClick();
    } catch (const EAppError& error) {
        if (terminating_) {
            std::fprintf(stderr, "Skedlo: %s\n", qPrintable(error.Text()));
        } else if (!skedlo::AskYesNo(
                       this, error.Text() + QStringLiteral("\n\nВыйти без сохранения очереди?"))) {
            return false;
        }
    }
    controller_->SaveDateOptions();
    return true;
}

// Four gates can refuse with ignore(): hiding instead of closing, the exit question, a publication
// under way and a failed save. Example: with OPT_CloseToTray off and a post being published, the
// first close passes the exit question, sets IsCloseBtn and waits; publicationEnded then closes
// again, skips the question, saves and is accepted.
void TMainForm::closeEvent(QCloseEvent* event) {
    // With OPT_CloseToTray a close request hides the window, unless "Выход" asked for it.
    const bool canClose = !controller_->Options.OPT_CloseToTray || IsCloseBtn;
    if (!canClose) {
        event->ignore();
        if (!AppHidden) MenuHideClick();
        return;
    }
    // The window's close button ends the program as "Выход" does: with its question.
    if (!IsCloseBtn) {
        if (!ConfirmExitWithLocalPosts()) {
            event->ignore();
            return;
        }
        IsCloseBtn = true;
    }
    if (controller_->IsPublishing()) {
        // Saving now would store the post being published as pending, and the next run
        // would publish it again: close once the publication has ended.
        closeAfterPublication_ = true;
        statusBar()->showMessage(QStringLiteral("Программа закроется после окончания публикации"));
        event->ignore();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Past this point nothing refuses. Ticks and timers stop before the last flush, so they start
    // no new work after it, and closed goes out when the flush is done.
    controller_->StopTicks();
    TimerUpdate->stop();
    TimerDialogs->stop();
    controller_->FlushSaves();  // the program ends with the queue on disk
    emit closed();
}

void TMainForm::changeEvent(QEvent* event) {
    // Without a tray a hidden window is a minimised one: restoring it by hand shows it.
    if (event->type() == QEvent::WindowStateChange && AppHidden && isVisible() && !isMinimized()) {
        // Otherwise the next MenuHideClick would take the window for hidden and show it instead of
        // hiding it.
        AppHidden = false;
    }
    QMainWindow::changeEvent(event);
}

// Switches both ways, so callers that want one direction test AppHidden first. In both branches
// the flag changes before the window does, and the events that follow see the new state.
void TMainForm::MenuHideClick() {
    if (AppHidden) {
        AppHidden = false;
        if (isMinimized()) {
            showNormal();
        } else {
            show();
        }
        raise();
        activateWindow();
        if (!controller_->MissedWaitingForAnswer().isEmpty())
            QTimer::singleShot(0, this, &TMainForm::AskAboutMissedPosts);
        return;
    }
    AppHidden = true;
    if (TrayIcon::IsAvailable()) {
        hide();
    } else {
        showMinimized();  // no tray to come back from
    }
}

// True lets the program end. Stay returns false and leaves the window as it is; HandOff and Hide
// also return false but put the window away, so the program goes on in the background.
bool TMainForm::ConfirmExitWithLocalPosts() {
    if (terminating_) return true;
    switch (AskBeforeExit(this, *controller_, AppHidden)) {
        case TExitAnswer::Exit:
            return true;
        case TExitAnswer::Stay:
            return false;
        case TExitAnswer::HandOff:
            controller_->TurnHandOffOn();
            Notify(QStringLiteral("Передача в отложенные ВКонтакте"),
                   QStringLiteral("Настройка включена; записи передаются ВКонтакте. "
                                  "Программа работает в трее."));
            break;
        case TExitAnswer::Hide:
            break;
    }
    if (!AppHidden) MenuHideClick();
    return false;
}

void TMainForm::NI_CloseClick() {
    if (!ConfirmExitWithLocalPosts()) return;
    // Set before close(), so closeEvent neither hides the window nor asks the question a second
    // time.
    IsCloseBtn = true;
    close();
}

void TMainForm::CloseForTermination() {
    terminating_ = true;
    signIn_->Terminate();
    missed_->Terminate();
    // Dialogs close without their questions (the editor's "close without saving?").
    qApp->setProperty("skedloTerminating", true);
    // A modal dialog or message box would hold the close back: close them first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close()) break;
    }
    // The questions are gone but the wait is not: a post being published still puts the close off
    // until it ends.
    NI_CloseClick();
}

void TMainForm::StartHidden() {
    AppHidden = true;
    if (!TrayIcon::IsAvailable()) showMinimized();
}

void TMainForm::BringForward() {
    // Two cases are covered: hidden by the program, which MenuHideClick undoes, bringing up the
    // waiting question too, and minimised by the user, where AppHidden is false and showNormal is
    // needed.
    if (AppHidden) MenuHideClick();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TMainForm::ShowWorkLog() {
    if (workLogWindow_ == nullptr) workLogWindow_ = new TFormWorkLog(*log_, this);
    workLogWindow_->show();
    workLogWindow_->raise();
    workLogWindow_->activateWindow();
}

void TMainForm::BtnAboutClick() {
    TFormAbout about(this);
    about.exec();
}

void TMainForm::TimerDialogsTimer() {
    // The count is read before IncCountRuns at the end, so the welcome page depends on the value
    // as it stood before this run was counted: 1 opens it, other values do not.
    if (ReadCountRuns() == 1) OpenURL(WelcomeURL());
    if (IsUpdateDue()) StartUpdateCheck(true);
    IncCountRuns();
}

void TMainForm::StartUpdateCheck(bool Silent) {
    UpdateSilent = Silent;
    auto* loader = new TDownLoader(UpdateInfoURL(), UpdateDescriptionPath(), this);
    // finished is emitted from the loader's thread, while both receivers belong to the window's
    // thread, so the slots run there from the event loop. deleteLater frees the loader after each
    // check.
    connect(loader, &QThread::finished, this, &TMainForm::UpdateCheckDone);
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();
}

void TMainForm::UpdateCheckDone() {
    const TUpdateDescription description = ReadUpdateDescription(UpdateDescriptionPath());
    // Two verdicts can show something: Newer does in both kinds of check, NotNewer only when the
    // check is not silent. An unreadable or empty description ends quietly even then.
    switch (description.verdict) {
        case TUpdateDescription::Unreadable:
        case TUpdateDescription::Empty:
            return;
        case TUpdateDescription::NewerButShort:
            UpdateInfoLines = description.lines;  // as far as they go; nothing is shown
            return;
        case TUpdateDescription::Newer:
            UpdateInfoLines = description.lines;
            if (FormUpdates == nullptr) FormUpdates = new TFormUpdates(this);
            FormUpdates->ShowLines(UpdateInfoLines);
            return;
        case TUpdateDescription::NotNewer:
            if (!UpdateSilent) skedlo::ShowMessage(this, LatestVersionMessage);
            return;
    }
}
