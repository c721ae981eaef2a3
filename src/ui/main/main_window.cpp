#include "ui/main/main_window.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/product_constants.h"
#include "common/settings_store.h"
#include "common/web_links.h"
#include "ui/common/user_prompts.h"
#include "ui/main/app_icon.h"
#include "ui/main/options_storage.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/main/tray_icon.h"
#include "ui/updates/form_updates.h"
#include "ui/updates/update_check.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>

TMainForm::TMainForm(TVKClient& client, QWidget* parent) : QMainWindow(parent), client_(client) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainWindowCaption);
    setWindowIcon(AppIcon());
    resize(514, 491);
    setMinimumSize(480, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    auto makeTimer = [this](const char* name, int interval, void (TMainForm::*handler)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, handler);
        return timer;
    };
    TimerSend = makeTimer("TimerSend", 5000, &TMainForm::TimerSendTimer);
    TimerAutoSave = makeTimer("TimerAutoSave", 300000, &TMainForm::TimerAutoSaveTimer);
    TimerUpdate = makeTimer("TimerUpdate", 50000, &TMainForm::TimerUpdateTimer);
    TimerDialogs = makeTimer("TimerDialogs", 1000, &TMainForm::TimerDialogsTimer);
    TimerSend->setTimerType(Qt::PreciseTimer);  // five seconds, not "about five"
    TimerSend->start();
    // Auto-save runs from the start; its handler decides by OPT_SaveAuto.
    TimerAutoSave->start();

    statusBar();
    FormUpdates = new TFormUpdates(this);
    FormCreate();
    BuildCommands();
}

TMainForm::~TMainForm() {
    // FormDestroy: the queue and its entries go with the window.
    setAcceptDrops(false);
    VKHistory.reset();
}

QString TMainForm::HistoryFilePath() {
    return GetAppDataDir() + QStringLiteral("history.dat");
}

void TMainForm::FormCreate() {
    TimerDialogs->setInterval(1000);
    TimerDialogs->start();
    setAcceptDrops(true);
    IsCloseBtn = false;
    AppHidden = false;
    VKHistory = std::make_unique<TMyPostHistory>(Options);

    listModel_ = new TaskListModel(
        *VKHistory, [this](const QString& key) { return FailureOf(key); }, this);
    ListBoxItems = new TaskListView(this);
    ListBoxItems->setModel(listModel_);
    setCentralWidget(ListBoxItems);
    connect(ListBoxItems, &TaskListView::publishRequested, this, &TMainForm::PublishNow);
    connect(ListBoxItems, &TaskListView::deleteRequested, this, &TMainForm::DeleteAfterQuestion);

    // A step that fails is reported and the steps after it are left out; the window opens
    // all the same. Options stay unloaded after a failed queue load, so nothing saves a
    // partly read queue over its file.
    try {
        VKHistory->LoadHistoryFromFile(HistoryFilePath());
        LastPostDT = skedlo::Now();
        LoadOptions(Options, LastPostDT);
        ReloadList();
        TimerUpdate->setInterval(50000);
        TimerUpdate->start();
        StartVisitorReport();
    } catch (const EAppError& error) {
        ReloadList();
        const QString text = error.Text();
        // Shown once the window is up, over it.
        QTimer::singleShot(0, this, [this, text] {
            skedlo::ShowMessage(this, text, skedlo::PromptIcon::Critical);
        });
    }
}

void TMainForm::StartVisitorReport() {
    TVKClient reporter;
    reporter.AccessToken = client_.AccessToken;
    reporter.apiTimeouts = {5, 8};  // the program waits for it when it ends
    QThreadPool::globalInstance()->start([reporter]() mutable { reporter.VK_TrackVisitor(); });
}

void TMainForm::ReloadList() {
    if (listModel_ == nullptr) return;
    const int selected = ListBoxItems->currentIndex().row();
    listModel_->Reload();
    if (selected >= 0 && selected < listModel_->rowCount()) {
        ListBoxItems->setCurrentIndex(listModel_->index(selected));
    }
    ListBoxItems->SetHintVisible(listModel_->rowCount() == 0);
}

void TMainForm::PublishNow(const QString& key) {
    if (publishing_) {
        statusBar()->showMessage(QStringLiteral("Идёт публикация записи — дождитесь её окончания"),
                                 5000);
        return;
    }
    backoff_.Reset(key);
    PublishEntry(key);
}

void TMainForm::DeleteAfterQuestion(const QString& key) {
    if (publishing_) {
        statusBar()->showMessage(
            QStringLiteral("Идёт публикация записи — удалить запись можно после её окончания"),
            5000);
        return;
    }
    if (skedlo::AskYesNo(this, QStringLiteral("Вы действительно хотите удалить выбранную запись?"),
                         QStringLiteral("Удаление записи"))) {
        // The question's own event loop may have let the scheduler change the queue: take
        // the entry the question was about, wherever it is now, or nothing if it is gone.
        if (publishing_) {
            statusBar()->showMessage(
                QStringLiteral("Идёт публикация записи — удалить запись можно после её окончания"),
                5000);
            return;
        }
        VKHistory->DelHistoryItem(VKHistory->GetID(key));
        failures_.remove(key);
        backoff_.Reset(key);
    }
    ReloadList();
}

void TMainForm::FormCloseQuery(bool& CanClose) {
    CanClose = true;
    if (Options.OPT_CloseToTray && !IsCloseBtn) {
        CanClose = false;
        if (!AppHidden) MenuHideClick();
    }
}

bool TMainForm::FormClose() {
    if (!Options.OPT_SaveOnClose) return true;
    try {
        BtnSaveClick();
    } catch (const EAppError& error) {
        if (terminating_) {
            std::fprintf(stderr, "Skedlo: %s\n", qPrintable(error.Text()));
        } else if (!skedlo::AskYesNo(
                       this, error.Text() + QStringLiteral("\n\nВыйти без сохранения очереди?"))) {
            return false;
        }
    }
    SaveDateOptions();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose && publishing_) {
        // Saving now would store the post being published as pending, and the next run
        // would publish it again: close once the publication has ended.
        closeAfterPublication_ = true;
        statusBar()->showMessage(QStringLiteral("Программа закроется после окончания публикации"));
        event->ignore();
        return;
    }
    if (!canClose || !FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    TimerSend->stop();
    TimerAutoSave->stop();
    TimerUpdate->stop();
    TimerDialogs->stop();
    emit closed();
}

void TMainForm::changeEvent(QEvent* event) {
    // Without a tray a hidden window is a minimised one: restoring it by hand shows it.
    if (event->type() == QEvent::WindowStateChange && AppHidden && isVisible() && !isMinimized()) {
        AppHidden = false;
    }
    QMainWindow::changeEvent(event);
}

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
        return;
    }
    AppHidden = true;
    if (TrayIcon::IsAvailable()) {
        hide();
    } else {
        showMinimized();  // no tray to come back from
    }
}

void TMainForm::NI_CloseClick() {
    IsCloseBtn = true;
    close();
}

void TMainForm::CloseForTermination() {
    terminating_ = true;
    // A modal dialog or message box would hold the close back: close them first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close()) break;
    }
    NI_CloseClick();
}

void TMainForm::BringForward() {
    if (AppHidden) MenuHideClick();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TMainForm::BtnSaveClick() {
    VKHistory->SaveHistoryToFile(HistoryFilePath());
}

void TMainForm::SaveDateOptions() {
    WriteRegDate(QStringLiteral("LastPostDT"), LastPostDT);
}

void TMainForm::ReportError(const QString& text) {
    statusBar()->showMessage(text);
}

void TMainForm::TimerSendTimer() {
    TimerSend->stop();
    // One post per tick, the first due one in queue order; a post that failed waits for its
    // pause to pass, and the posts behind it wait with it.
    const int id = VKHistory->GetNextPost();
    if (id >= 0 && !publishing_) {
        const QString key = VKHistory->Item(id).IDx;
        if (backoff_.MayTry(key, skedlo::Now())) PublishEntry(key);
    }
    TimerSend->start();
}

bool TMainForm::PublishEntry(const QString& key) {
    if (publishing_ || VKHistory->GetID(key) < 0) return false;
    publishing_ = true;
    const bool timerWasActive = TimerSend->isActive();
    TimerSend->stop();
    const TMyVKItems item = VKHistory->Item(VKHistory->GetID(key));
    const bool sent = client_.VK_AddPost(item.ClubID, item.UserMSG, item.UserAttach, item.UserLink,
                                         item.UserSign, PostGuid(item));
    // Window events ran during the publication: find the entry again by its key.
    const int position = VKHistory->GetID(key);
    if (position >= 0) {
        VKHistory->SetSend(position, sent);
        if (sent) {
            backoff_.Reset(key);
            failures_.remove(key);
            if (Options.OPT_DelOnSend) VKHistory->DelHistoryItem(position);
        } else {
            backoff_.Failed(key, skedlo::Now());
            const bool firstFailure = !failures_.contains(key);
            failures_.insert(key, client_.LastError);
            if (firstFailure) {
                tray_->Notify(QStringLiteral("Запись не опубликована"),
                              QStringLiteral("Клуб %1: %2").arg(item.ClubID, client_.LastError));
            }
        }
    }
    ReloadList();
    publishing_ = false;
    if (timerWasActive) TimerSend->start();
    if (closeAfterPublication_) {
        closeAfterPublication_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return sent;
}

void TMainForm::TimerAutoSaveTimer() {
    TimerAutoSave->stop();
    if (Options.OPT_SaveAuto) {
        try {
            BtnSaveClick();
        } catch (const EAppError& error) {
            ReportError(error.Text());
        }
    }
    TimerAutoSave->start();
}

void TMainForm::TimerDialogsTimer() {
    TimerDialogs->stop();  // fires once per run
    if (ReadCountRuns() == 1) OpenURL(WelcomeURL());
    if (IsUpdateDue()) StartUpdateCheck(true);
    IncCountRuns();
}

void TMainForm::TimerUpdateTimer() {
    TimerUpdate->stop();  // fires once per run
    if (IsUpdateDue()) StartUpdateCheck(true);
}

void TMainForm::StartUpdateCheck(bool Silent) {
    UpdateSilent = Silent;
    auto* loader = new TDownLoader(UpdateInfoURL(), UpdateDescriptionPath(), this);
    connect(loader, &QThread::finished, this, &TMainForm::UpdateCheckDone);
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();
}

void TMainForm::UpdateCheckDone() {
    const TUpdateDescription description = ReadUpdateDescription(UpdateDescriptionPath());
    switch (description.verdict) {
        case TUpdateDescription::Unreadable:
        case TUpdateDescription::Empty:
            return;
        case TUpdateDescription::NewerButShort:
            UpdateInfoLines = description.lines;  // as far as they go; nothing is shown
            return;
        case TUpdateDescription::Newer:
            UpdateInfoLines = description.lines;
            FormUpdates->ShowLines(UpdateInfoLines);
            return;
        case TUpdateDescription::NotNewer:
            if (!UpdateSilent) skedlo::ShowMessage(this, LatestVersionMessage);
            return;
    }
}
