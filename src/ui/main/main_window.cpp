#include "ui/main/main_window.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/community_names.h"
#include "common/crypter.h"
#include "common/errors.h"
#include "common/options_storage.h"
#include "common/product_config.h"
#include "common/product_constants.h"
#include "common/settings_store.h"
#include "common/sign_in_secrets.h"
#include "common/user_communities.h"
#include "common/web_links.h"
#include "common/work_log.h"
#include "plan/schedule_store.h"
#include "publish/community_list_refresh.h"
#include "publish/held_post.h"
#include "publish/missed_posts.h"
#include "publish/post_edit.h"
#include "publish/publication_engine.h"
#include "publish/rights_check.h"
#include "publish/token_renewal.h"
#include "queue/missing_photos.h"
#include "queue/older_senders.h"
#include "queue/post_naming.h"
#include "ui/common/app_icon.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/task_filter_bar.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_place_keeper.h"
#include "ui/plan/plan_panel.h"
#include "ui/updates/form_updates.h"
#include "ui/updates/update_check.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <tuple>
#include <utility>

TMainForm::TMainForm(TVKClient& client, std::unique_ptr<SignInSecrets> secrets, QWidget* parent)
    : QMainWindow(parent), client_(client) {
    if (!secrets) secrets = std::make_unique<SignInSecrets>(TCrypter::FromSettings());
    secrets_ = secrets.release();
    secrets_->setParent(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(MainWindowCaption);
    setWindowIcon(AppIcon());
    setMinimumSize(480, 400);
    KeepWindowPlace(this);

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
    FormCreate();
    BuildCommands();
    ShowSignInState();
    // Last: the queue is read on a thread of its own from the program's start, so the window
    // takes its posts once everything else is built.
    LoadQueueAndOptions();
    connect(secrets_, &SignInSecrets::noticesWaiting, this, &TMainForm::ShowSecretNotices);
    // What the sign-in window had to say before this window existed.
    QTimer::singleShot(0, this, &TMainForm::ShowSecretNotices);
}

TMainForm::~TMainForm() {
    // FormDestroy: the engine stops first, then the queue and its entries go with the window.
    setAcceptDrops(false);
    delete engine_;
    engine_ = nullptr;
    listModel_->SetMissingPhotos(nullptr);
    delete photoWatch_;  // before the queue whose files it looks at
    photoWatch_ = nullptr;
    saver_->Flush();  // the queue's last copy reaches the disk
    // An update download still running is given up and waited for.
    for (TDownLoader* loader : findChildren<TDownLoader*>()) {
        loader->Cancel();
        loader->wait();
    }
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

    log_ = ProgramLog() != nullptr ? ProgramLog() : new TWorkLog(this);
    engine_ = new PublicationEngine(
        *VKHistory, Options, [this] { return SaveQueueNow(); }, this);
    engine_->SetSaveLater(
        [this](std::function<void(const QString&)> done) { SaveQueueLater(std::move(done)); });
    engine_->SetLog(log_);
    engine_->SetToken(client_.AccessToken);
    connect(engine_, &PublicationEngine::postChanged, this, [this] { ReloadList(); });
    connect(engine_, &PublicationEngine::busyChanged, this, [this](bool busy) {
        // Publications stay five seconds apart: the next tick counts from the end of this one.
        if (!busy && TimerSend->isActive()) TimerSend->start();
        if (!busy && closeAfterPublication_) {
            closeAfterPublication_ = false;
            QTimer::singleShot(0, this, [this] { close(); });
        }
    });
    connect(engine_, &PublicationEngine::saveFailed, this, &TMainForm::ReportError);
    connect(engine_, &PublicationEngine::signInRequired, this, &TMainForm::AskToSignInAgain,
            Qt::QueuedConnection);

    renewal_ = new TokenRenewal(this);
    renewal_->SetSession(client_.VKID);
    connect(renewal_, &TokenRenewal::renewed, this,
            [this](const QString& token, const TVKIDSession& session) {
                // The account window signed in with another account meanwhile: that stands.
                if (client_.VKID.refreshToken != renewal_->RenewedFrom()) return;
                client_.AccessToken = token;
                client_.VKID = session;
                engine_->SignedIn(token);
                rights_->Renewed(token);
                ApplyRightsHold();
                // Kept for the next start only when the user asked to stay signed in.
                if (SignInSecrets::SignInKept()) secrets_->KeepSignIn(token, session, true);
            });
    connect(renewal_, &TokenRenewal::refused, this, &TMainForm::AskToSignInAgain,
            Qt::QueuedConnection);
    communities_ = new CommunityListRefresh(this);
    connect(communities_, &CommunityListRefresh::refreshed, this,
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
    rights_ = new RightsCheck(this);
    connect(rights_, &RightsCheck::checked, this, &TMainForm::OnRightsChecked,
            Qt::QueuedConnection);

    listModel_ = new TaskListModel(*VKHistory, Options, engine_, this);
    photoWatch_ = new MissingPhotoWatch(*VKHistory, this);
    listModel_->SetMissingPhotos(photoWatch_);
    // The rows change only where the look found something else than the last one.
    connect(photoWatch_, &MissingPhotoWatch::checked, this, [this](bool changed) {
        if (changed) ReloadList();
    });
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    filterBar_ = new TaskFilterBar(central);
    // The filter, and beside it the switch between the list and the calendar (its buttons
    // come with the commands).
    auto* filterRow = new QHBoxLayout;
    filterRow->setObjectName(QStringLiteral("FilterRow"));
    filterRow->setContentsMargins(0, 0, 6, 0);
    filterRow->addWidget(filterBar_, 1);
    column->addLayout(filterRow);
    queueViews_ = new QStackedWidget(central);
    ListBoxItems = new TaskListView(queueViews_);
    ListBoxItems->setModel(listModel_);
    planPanel_ = new TPlanPanel(queueViews_);
    planPanel_->SetCardText([this](const TPlanEntry& entry) {
        return PlanCardText(*VKHistory, entry, *engine_, Options, [](const QString& id) {
            return TCommunityNames::Instance().NameOf(id);
        });
    });
    planPanel_->SetOpenSlots([this](QDate from, int days) {
        return plan::OpenSlotsOfAll(*VKHistory, from, days, skedlo::Now());
    });
    queueViews_->addWidget(ListBoxItems);
    queueViews_->addWidget(planPanel_);
    column->addWidget(queueViews_, 1);
    setCentralWidget(central);
    setTabOrder(filterBar_->SearchField(), filterBar_->StateChoice());
    setTabOrder(filterBar_->CommunityChoice(), ListBoxItems);
    connect(filterBar_, &TaskFilterBar::filterChanged, this, [this](const TTaskFilter& filter) {
        listModel_->SetFilter(filter);
        ReloadList();
    });
    connect(filterBar_, &TaskFilterBar::leaveRequested, this, [this] {
        // The view on screen takes the keys: the calendar, or the list.
        if (queueView_ != QueueView::List) {
            planPanel_->CurrentView()->setFocus(Qt::OtherFocusReason);
            return;
        }
        ListBoxItems->setFocus(Qt::OtherFocusReason);
        if (!ListBoxItems->currentIndex().isValid() && listModel_->FirstPostRow() >= 0)
            ListBoxItems->setCurrentIndex(listModel_->index(listModel_->FirstPostRow()));
    });
    ListBoxItems->setFocusPolicy(Qt::StrongFocus);
    ListBoxItems->setFocus();  // the keys of the rows work from the start
    connect(ListBoxItems, &TaskListView::publishRequested, this, &TMainForm::PublishNow);
    connect(ListBoxItems, &TaskListView::publishAgainRequested, this, &TMainForm::PublishAgain);
    connect(ListBoxItems, &TaskListView::moveToTomorrowRequested, this, &TMainForm::MoveToTomorrow);
    connect(ListBoxItems, &TaskListView::editRequested, this, &TMainForm::EditPost);
    connect(ListBoxItems, &TaskListView::deleteRequested, this, &TMainForm::DeleteAfterQuestion);
    connect(ListBoxItems, &TaskListView::openInVKRequested, this, &TMainForm::OpenInVK);
    connect(planPanel_, &TPlanPanel::editRequested, this, &TMainForm::EditPost);
    connect(planPanel_, &TPlanPanel::deleteRequested, this, &TMainForm::DeleteAfterQuestion);
    connect(planPanel_, &TPlanPanel::moveRequested, this, &TMainForm::MovePost);
    connect(planPanel_, &TPlanPanel::slotStepRequested, this, &TMainForm::StepToSlot);
    connect(planPanel_, &TPlanPanel::newPostRequested, this, &TMainForm::AddPostAt);
}

void TMainForm::LoadQueueAndOptions() {
    // The options are read whatever the queue file holds, so nothing later stores defaults
    // over them.
    LastPostDT = skedlo::Now();
    LoadQueueFile();
    engine_->SetLedgerFile(GetAppDataDir() + QStringLiteral("vk-posts.dat"));
    QStringList missingOptions;
    const QStringList unreadable = LoadOptions(Options, LastPostDT, &missingOptions);
    // Posts of a version without a sender per post keep theirs (once).
    if (KeepSendersOfOlderPosts(*VKHistory,
                                !missingOptions.contains(QStringLiteral("OPT_SendByGroup"))) > 0)
        SaveQueueNow();
    if (!unreadable.isEmpty()) {
        // Only those options fall back; everything else works as set.
        const QString text =
            QStringLiteral(
                "В файле настроек испорчены значения: %1. Для них действуют значения "
                "по умолчанию; сохраните настройки, чтобы исправить файл.")
                .arg(unreadable.join(QStringLiteral(", ")));
        WriteLog(text, LogError);
        QTimer::singleShot(0, this, [this, text] { statusBar()->showMessage(text, 15000); });
    }
    ReloadList();
    lastTick_ = skedlo::Now();
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    photoWatch_->CheckNow();      // photo files gone meanwhile are marked on their rows
    LookForMissedPosts();
    TimerUpdate->setInterval(50000);
    TimerUpdate->start();
    if (!client_.AccessToken.isEmpty()) StartVisitorReport();
}

void TMainForm::LoadQueueFile() {
    const QString path = HistoryFilePath();
    QStringList problems;
    try {
        problems = VKHistory->LoadHistoryFromFile(path).problems;
    } catch (const EAppError& error) {
        problems << error.Text();
    }
    std::optional<TLeftoverQueue> leftover = TakeLeftoverQueue(path, problems.isEmpty(), Options);
    if (leftover && leftover->posts) return OfferLeftoverQueue(std::move(*leftover));
    if (leftover) {
        problems << QStringLiteral(
                        "прежняя копия файла, оставшаяся от прерванного сохранения, "
                        "сохранена как «%1»")
                        .arg(leftover->file);
    }
    if (problems.isEmpty()) return;
    // What could not be read stays on disk: the file is kept aside before anything is saved
    // over it.
    const QString aside =
        path + QStringLiteral(".bad-") + skedlo::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString text = QStringLiteral("Файл очереди «%1» прочитан не полностью:\n• %2\n\n")
                       .arg(path, problems.join(QStringLiteral("\n• ")));
    if (QFile::copy(path, aside)) {
        text += QStringLiteral(
                    "Исходный файл сохранён как «%1». Прочитанные записи (%2) — в "
                    "списке; записи с ошибками отмечены и сами не публикуются.")
                    .arg(aside)
                    .arg(VKHistory->Count());
    } else {
        queueFileBlocked_ = true;
        text += QStringLiteral(
            "Не удалось сохранить копию исходного файла, поэтому очередь не "
            "будет записываться поверх него. Сохраните её в другой файл "
            "(Файл → Сохранить историю как...).");
    }
    QTimer::singleShot(
        0, this, [this, text] { skedlo::ShowMessage(this, text, skedlo::PromptIcon::Critical); });
}

void TMainForm::OfferLeftoverQueue(TLeftoverQueue leftover) {
    const int count = leftover.posts->Count();
    const QString file = leftover.file;
    if (count == 0) {
        QTimer::singleShot(0, this, [this, file] {
            statusBar()->showMessage(
                QStringLiteral("Прежняя копия файла очереди сохранена как «%1»").arg(file));
        });
        return;
    }
    // Asked once the window shows; the posts are already out of the saves' way.
    std::shared_ptr<TMyPostHistory> posts = std::move(leftover.posts);
    QTimer::singleShot(0, this, [this, file, posts, count] {
        const bool back = skedlo::AskYesNo(
            this,
            QStringLiteral("Файл очереди пуст, но рядом осталась его прежняя копия с записями "
                           "(%1): похоже, сохранение очереди было прервано. Вернуть эти записи "
                           "в очередь?")
                .arg(count),
            QStringLiteral("Восстановление очереди"));
        if (!back) {
            statusBar()->showMessage(
                QStringLiteral("Прежняя копия очереди оставлена в файле «%1»").arg(file));
            return;
        }
        for (const TMyVKItems& item : posts->Items()) VKHistory->AddHistoryItem(item);
        ReloadList();
        engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
        LookForMissedPosts();         // what the copy holds from long ago waits for the user
        photoWatch_->CheckNow();
        if (!SaveQueueNow().isEmpty()) return;  // the copy stays until the queue is saved
        QFile::remove(file);
        statusBar()->showMessage(QStringLiteral("Записи возвращены в очередь: %1").arg(count),
                                 15000);
    });
}

void TMainForm::StartVisitorReport() {
    if (std::exchange(visitReported_, true)) return;  // once per run
    // Nobody waits for it: it goes out a while after the start, so the start loads no
    // network code for it.
    QTimer::singleShot(kVisitorReportDelayMs, this, [this] {
        if (client_.AccessToken.isEmpty() || terminating_) return;
        TVKClient reporter;
        reporter.AccessToken = client_.AccessToken;
        reporter.apiTimeouts = {5, 8};  // the program waits for it when it ends
        QThreadPool::globalInstance()->start([reporter]() mutable { reporter.VK_TrackVisitor(); });
    });
}

void TMainForm::ReloadList() {
    if (listModel_ == nullptr || engine_ == nullptr) return;
    // The selection stays on its post wherever the post moves.
    const QString selected = ListBoxItems->currentIndex().data(TaskListModel::KeyRole).toString();
    listDay_ = skedlo::Now().date();
    listModel_->Reload();
    const int row = selected.isEmpty() ? -1 : listModel_->RowOfKey(selected);
    if (row >= 0) ListBoxItems->setCurrentIndex(listModel_->index(row));
    if (VKHistory->Count() == 0) {
        ListBoxItems->SetHint(TaskListView::HintEmptyQueue);
    } else if (listModel_->PostCount() == 0) {
        ListBoxItems->SetHint(TaskListView::HintNothingMatches);
    } else {
        ListBoxItems->SetHint(TaskListView::HintNone);
    }
    ReloadPlan();
    ShowCommunityChoice();
    if (tray_ != nullptr) tray_->SetToolTip(TrayToolTip());
}

void TMainForm::ShowCommunityChoice() {
    // The account's communities first, then those of the queue, each once, by name.
    QStringList ids;
    for (const TKnownCommunity& community : usercommunities::CurrentList()) ids << community.id;
    QSet<QString> seen(ids.begin(), ids.end());
    for (const TMyVKItems& item : VKHistory->Items()) {
        if (item.ClubID.isEmpty() || seen.contains(item.ClubID)) continue;
        seen.insert(item.ClubID);
        ids << item.ClubID;
    }
    QList<std::pair<QString, QString>> choices;
    for (const QString& id : ids) {
        const QString name = TCommunityNames::Instance().NameOf(id);
        choices.append({id, name.isEmpty() ? id : name + QStringLiteral(" (") + id + u')'});
    }
    filterBar_->SetCommunities(choices);
}

QString TMainForm::TrayToolTip() const {
    const QString wait = SignInWaitText();
    // What waits, and when the next post goes out, whoever publishes it.
    int waiting = 0;
    const TMyVKItems* first = nullptr;
    for (const TMyVKItems& item : VKHistory->Items()) {
        const bool ahead = item.State == TPostState::Pending ||
                           item.State == TPostState::Publishing ||
                           item.State == TPostState::Postponed;
        if (!ahead) continue;
        ++waiting;
        // Compared by day and time of day: a local time made for every post would cost a
        // large queue a noticeable moment at every change.
        if (first == nullptr ||
            std::pair(item.UserDate, item.UserTime) < std::pair(first->UserDate, first->UserTime))
            first = &item;
    }
    const QDateTime next = first != nullptr ? PlannedTime(*first) : QDateTime();
    QString text = waiting == 0
                       ? ProductName + QStringLiteral(": нет записей в очереди")
                       : QStringLiteral("%1: записей в очереди — %2, следующая %3")
                             .arg(ProductName)
                             .arg(waiting)
                             .arg(skedlo::FormatDateTimeForPeople(next, skedlo::SystemPatterns()));
    return wait.isEmpty() ? text : text + u'\n' + wait;
}

QString TMainForm::FailureOf(const QString& key) const {
    const int id = VKHistory->GetID(key);
    return id < 0 ? QString() : FailureReason(VKHistory->Item(id).Failure);
}

bool TMainForm::IsPublishing() const {
    return engine_->IsBusy();
}

bool TMainForm::RefuseWhileBusy(const QString& key, const QString& what) {
    const int id = VKHistory->GetID(key);
    if (id < 0) return true;
    if (engine_->IsBusyWith(key)) {
        statusBar()->showMessage(
            QStringLiteral("Запись сейчас публикуется — %1 можно после окончания").arg(what), 5000);
        return true;
    }
    if (engine_->IsLeavingVK(key)) {
        statusBar()->showMessage(
            QStringLiteral("Запись сейчас убирается из отложенных ВКонтакте — %1 можно после "
                           "этого")
                .arg(what),
            5000);
        return true;
    }
    if (VKHistory->Item(id).State == TPostState::Publishing) {
        statusBar()->showMessage(QStringLiteral("Запись, возможно, уже на стене: идёт проверка — "
                                                "%1 можно после неё")
                                     .arg(what),
                                 5000);
        return true;
    }
    return false;
}

bool TMainForm::PublishEntry(const QString& key) {
    return engine_->PublishNow(key);
}

void TMainForm::PublishNow(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0) return;
    const TMyVKItems& item = VKHistory->Item(id);
    if (item.State == TPostState::Published) return;  // a published post has no publish area
    if (RefuseWhileBusy(key, QStringLiteral("опубликовать её"))) return;
    THeldPost hold(*engine_, key);  // nothing starts on it while the question is open
    // Nobody knows whether VK has this post: the question names the risk of a second copy.
    QString question = QStringLiteral("Опубликовать запись сейчас?\n\n");
    if (IsStateUnknown(item)) {
        question.prepend(
            QStringLiteral("Неизвестно, есть ли эта запись на стене: ответ ВКонтакте о ней "
                           "не получен. Проверьте стену сообщества. Если запись там уже "
                           "есть, публикация сейчас выложит вторую копию.\n\n"));
    } else if (IsNotFoundInVK(item)) {
        question.prepend(
            QStringLiteral("ВКонтакте больше не хранит эту запись в отложенных, а на стене "
                           "такой записи не нашлось: её могли опубликовать и затем изменить "
                           "или удалить. Проверьте стену сообщества. Если запись там есть, "
                           "публикация сейчас выложит вторую копию.\n\n"));
    }
    const bool yes = skedlo::AskYesNo(this, question + PostSummaryLines(item),
                                      QStringLiteral("Публикация записи"));
    hold.Release();
    if (!yes || RefuseWhileBusy(key, QStringLiteral("опубликовать её"))) return;
    const bool queued = engine_->IsBusy();
    if (!PublishEntry(key)) return;
    if (queued) {
        statusBar()->showMessage(
            QStringLiteral("Запись будет опубликована сразу после текущей публикации"), 5000);
    }
    ReloadList();
}

void TMainForm::PublishAgain(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0 || VKHistory->Item(id).State != TPostState::Published) return;
    THeldPost hold(*engine_, key);
    const int choice = skedlo::AskChoice(
        this,
        QStringLiteral("Запись уже опубликована. Опубликовать её ещё раз, новой записью на "
                       "стене?\n\n«Сейчас» — опубликовать сразу.\n«Выбрать время…» — открыть "
                       "редактор и выбрать время публикации.\n\n") +
            PostSummaryLines(VKHistory->Item(id)),
        {QStringLiteral("Сейчас"), QStringLiteral("Выбрать время…")},
        QStringLiteral("Публикация записи"));
    hold.Release();
    if (choice == 0) engine_->PublishAgain(key);
    if (choice == 1) PublishAgainAt(key);
    ReloadList();
}

void TMainForm::MoveToTomorrow(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0 || !MayMoveToTomorrow(VKHistory->Item(id))) return;
    const QDateTime when = DailyLimitMoveTime(VKHistory->Item(id), skedlo::Now());
    if (!engine_->MoveToTomorrow(key, when)) return;
    ShowPost(key);
    statusBar()->showMessage(
        QStringLiteral("Запись перенесена на %1")
            .arg(skedlo::FormatDateTimeForPeople(when, skedlo::SystemPatterns())),
        8000);
}

void TMainForm::PublishAgainAt(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0 || RefuseWhileBusy(key, QStringLiteral("опубликовать её ещё раз"))) return;
    TFormEditor editor(*VKHistory, Options, client_, this);
    editor.EditPost(VKHistory->Item(id));
    editor.SetDateTime(EditorStartTime(GetDTForSend(), skedlo::Now()));
    THeldPost hold(*engine_, key);
    const bool accepted = editor.exec() == QDialog::Accepted;
    if (accepted) StoreEditorPost(*VKHistory, key, editor.Post());
    hold.Release();
    // The editor keeps a published post published; the new publication starts here.
    if (!accepted || !engine_->PublishAgain(key, false)) return ReloadList();
    engine_->Forget(key);
    SaveQueueNow();
    ShowPost(key);
}

void TMainForm::DeleteAfterQuestion(const QString& key) {
    if (RefuseWhileBusy(key, QStringLiteral("удалить её"))) return;
    const int id = VKHistory->GetID(key);
    if (id < 0) return;
    const TMyVKItems& item = VKHistory->Item(id);
    // Where VK's copy stands as the question asks about it.
    auto standing = [](const TMyVKItems& post) {
        return std::tuple(post.State, post.HandOff, post.VKClub, post.VKPostId, post.VKPrint);
    };
    const TPostState askedAbout = item.State;
    const auto askedStanding = standing(item);
    THeldPost hold(*engine_, key);
    bool fromList = false;
    bool fromWall = false;
    if (item.State == TPostState::Published) {
        // A published post stays on the wall unless the user says otherwise, and the question
        // says so.
        const QString summary = PostSummaryLines(item);
        if (engine_->MayDeleteFromWall(key)) {
            const int choice = skedlo::AskChoice(
                this,
                QStringLiteral("Запись опубликована. Удалить её?\n\n«Удалить только из списка» — "
                               "на стене сообщества она останется.\n«Удалить и со стены "
                               "ВКонтакте» — она исчезнет и со стены.\n\n") +
                    summary,
                {QStringLiteral("Удалить только из списка"),
                 QStringLiteral("Удалить и со стены ВКонтакте")},
                QStringLiteral("Удаление записи"));
            fromList = choice == 0;
            fromWall = choice == 1;
        } else {
            fromList = skedlo::AskYesNo(
                this,
                QStringLiteral("Удалить запись из списка? На стене сообщества она останется.\n\n") +
                    summary,
                QStringLiteral("Удаление записи"));
        }
    } else if (item.State == TPostState::Postponed) {
        // A post VK holds goes out at its time unless it is removed there too: one question
        // with every choice.
        const int choice = skedlo::AskChoice(
            this,
            QStringLiteral("Запись передана в отложенные ВКонтакте. Удалить её?\n\n«Удалить и "
                           "из отложенных ВКонтакте» — она не выйдет.\n«Удалить только из "
                           "списка» — ВКонтакте опубликует её в своё время.\n\n") +
                PostSummaryLines(item),
            {QStringLiteral("Удалить и из отложенных ВКонтакте"),
             QStringLiteral("Удалить только из списка")},
            QStringLiteral("Удаление записи"));
        fromWall = choice == 0;
        fromList = choice == 1;
    } else {
        fromList = skedlo::AskYesNo(
            this,
            QStringLiteral("Вы действительно хотите удалить выбранную запись?\n\n") +
                PostSummaryLines(item),
            QStringLiteral("Удаление записи"));
    }
    hold.Release();
    if ((!fromList && !fromWall) || engine_->IsBusyWith(key) || VKHistory->GetID(key) < 0)
        return ReloadList();
    // VK may have published it, or the look at its community found it changed, while the
    // question was open: the answer was about something else, so the question comes again.
    if (standing(VKHistory->Item(VKHistory->GetID(key))) != askedStanding) {
        statusBar()->showMessage(
            QStringLiteral("Запись изменилась, пока был открыт вопрос: ответьте ещё раз"), 8000);
        return DeleteAfterQuestion(key);
    }
    if (fromWall) {
        // Removed from the list only, it would stay on the wall or go out at its time: nothing
        // is deleted unless VK's copy goes too.
        if (!engine_->DeleteFromVK(key)) {
            statusBar()->showMessage(
                QStringLiteral("Запись не удалена: удалить её во ВКонтакте сейчас нельзя"), 8000);
            return ReloadList();
        }
        statusBar()->showMessage(askedAbout == TPostState::Postponed
                                     ? QStringLiteral("Запись удаляется из отложенных ВКонтакте")
                                     : QStringLiteral("Запись удаляется со стены ВКонтакте"),
                                 5000);
        return ReloadList();
    }
    // The question's own event loop may have let the engine change the queue: take the entry
    // the question was about, wherever it is now, or nothing if it is gone.
    if (!engine_->IsBusyWith(key) && VKHistory->GetID(key) >= 0) {
        VKHistory->DelHistoryItem(VKHistory->GetID(key), true);
        engine_->Forget(key);
        SaveQueueNow();
        statusBar()->showMessage(QStringLiteral("Запись удалена из списка. Вернуть её — Ctrl+Z"),
                                 8000);
    }
    ReloadList();
}

void TMainForm::UndoDelete() {
    const bool goneFromVK = VKHistory->LastDeletedGoneFromVK();
    const QString key = VKHistory->RestoreLastDeleted();
    if (key.isEmpty()) {
        statusBar()->showMessage(QStringLiteral("Нечего возвращать: удалённых записей нет"), 5000);
        return;
    }
    TMyVKItems& item = VKHistory->ItemAt(VKHistory->GetID(key));
    QString said = QStringLiteral("Запись возвращена в список");
    if (goneFromVK) {
        // VK's copy is gone: a local post again, a new publication for VK. One whose time is
        // near or past waits for the user rather than going out at once.
        item.VKPostId.clear();
        item.VKPrint.clear();
        item.VKClub.clear();
        item.VKDate = 0;
        item.PublishedAt = 0;
        item.AttemptTime = 0;
        item.HandOff = THandOff::None;
        item.Guid = NewPostGuid();
        item.Failure = {};
        item.State = TPostState::Pending;
        if (PlannedTime(item) < skedlo::Now().addSecs(kProposalLeadSeconds)) {
            item.State = TPostState::Failed;
            item.Failure = {TFailureKind::Permanent,
                            0,
                            QStringLiteral("возвращена после удаления — выберите время или "
                                           "опубликуйте сейчас"),
                            {}};
        }
        NormalizePostState(item);
        said = QStringLiteral(
            "Запись возвращена в список; во ВКонтакте её больше нет — она "
            "снова ждёт публикации");
    }
    engine_->Forget(key);
    SaveQueueNow();
    ShowPost(key);
    statusBar()->showMessage(said, 8000);
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    LookForMissedPosts();         // one deleted long ago does not go out by itself
}

void TMainForm::OpenInVK(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0) return;
    const TMyVKItems& item = VKHistory->Item(id);
    const QString club = item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
    if (item.VKPostId.isEmpty() || !IsSentState(item.State)) return;
    OpenURL(QStringLiteral("https://%1/wall-%2_%3")
                .arg(ProductSetting(QStringLiteral("VKWebHost")), club, item.VKPostId));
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
    // The window's close button ends the program as "Выход" does: with its question.
    if (canClose && !IsCloseBtn) {
        if (!ConfirmExitWithLocalPosts()) {
            event->ignore();
            return;
        }
        IsCloseBtn = true;
    }
    if (canClose && engine_->IsBusy()) {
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
    saver_->Flush();  // the program ends with the queue on disk
    emit closed();
}

void TMainForm::ShowStatus(const QString& text, const QString& detail, int milliseconds) {
    statusBar()->showMessage(text, milliseconds);
    statusBar()->setToolTip(detail);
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
        if (!missedWaiting_.isEmpty()) QTimer::singleShot(0, this, &TMainForm::AskAboutMissedPosts);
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
    if (!ConfirmExitWithLocalPosts()) return;
    IsCloseBtn = true;
    close();
}

void TMainForm::CloseForTermination() {
    terminating_ = true;
    // Dialogs close without their questions (the editor's "close without saving?").
    qApp->setProperty("skedloTerminating", true);
    // A modal dialog or message box would hold the close back: close them first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close()) break;
    }
    NI_CloseClick();
}

void TMainForm::StartHidden() {
    AppHidden = true;
    if (!TrayIcon::IsAvailable()) showMinimized();
}

void TMainForm::BringForward() {
    if (AppHidden) MenuHideClick();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void TMainForm::BtnSaveClick() {
    if (queueFileBlocked_) {
        throw EFileError(QStringLiteral("Очередь не записывается поверх файла «%1»: его не "
                                        "удалось прочитать полностью и сохранить копию")
                             .arg(HistoryFilePath()));
    }
    saver_->SaveNow(*VKHistory, HistoryFilePath());
}

void TMainForm::SaveQueueLater(std::function<void(const QString&)> done) {
    if (queueFileBlocked_) {
        try {
            BtnSaveClick();  // says why the file is not written over
        } catch (const EAppError& error) {
            lastSaveError_ = error.Text();
            if (done) done(error.Text());
        }
        return;
    }
    saver_->SaveLater(*VKHistory, HistoryFilePath(),
                      [this, done = std::move(done)](const QString& error) {
                          NoteSaveOutcome(error);
                          if (done) done(error);
                      });
}

void TMainForm::NoteSaveOutcome(const QString& error) {
    if (!error.isEmpty()) {
        lastSaveError_ = error;
        return;
    }
    // A save failure the status bar still shows no longer holds.
    if (!lastSaveError_.isEmpty() && statusBar()->currentMessage() == lastSaveError_)
        statusBar()->clearMessage();
    lastSaveError_.clear();
}

QString TMainForm::SaveQueueNow() {
    try {
        BtnSaveClick();
        NoteSaveOutcome({});
        return {};
    } catch (const EAppError& error) {
        lastSaveError_ = error.Text();
        ReportError(error.Text());
        return error.Text();
    }
}

void TMainForm::SaveDateOptions() {
    WriteRegDate(QStringLiteral("LastPostDT"), LastPostDT);
}

void TMainForm::ReportError(const QString& text) {
    statusBar()->showMessage(text);
}

void TMainForm::TimerSendTimer() {
    TimerSend->stop();
    // At most one job starts per tick; the engine picks the earliest due post that is not
    // waiting out a pause, and a post that may be on the wall already is looked for first.
    // A VK ID token is renewed between publications, and nothing is published meanwhile.
    if (renewal_->IsRenewing() || (!engine_->IsBusy() && renewal_->Start())) {
        TimerSend->start();
        return;
    }
    // After a sleep or a clock set forward, what was missed meanwhile waits for the user.
    const QDateTime now = skedlo::Now();
    if (ClockJumpedForward(lastTick_, now, Options.OPT_MissedTolerance)) LookForMissedPosts();
    lastTick_ = now;
    // A rights check that found no network asks again, and publishing waits for its answer.
    if (rights_->RetryIfDue()) ApplyRightsHold();
    communities_->RefreshIfDue(client_.AccessToken, now);
    engine_->SetToken(client_.AccessToken);
    engine_->Tick();
    TimerSend->start();
    // "Сегодня" and "Завтра" move on at midnight.
    if (skedlo::Now().date() != listDay_) ReloadList();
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
            if (FormUpdates == nullptr) FormUpdates = new TFormUpdates(this);
            FormUpdates->ShowLines(UpdateInfoLines);
            return;
        case TUpdateDescription::NotNewer:
            if (!UpdateSilent) skedlo::ShowMessage(this, LatestVersionMessage);
            return;
    }
}
