// The main window's face: toolbar, main menu and tray menu, and the commands behind them.

#include "common/clock.h"
#include "common/community_names.h"
#include "common/errors.h"
#include "common/product_constants.h"
#include "common/settings_store.h"
#include "common/web_links.h"
#include "plan/schedule_store.h"
#include "publish/community_list_refresh.h"
#include "publish/held_post.h"
#include "publish/local_waiting.h"
#include "publish/post_edit.h"
#include "publish/publication_engine.h"
#include "publish/token_renewal.h"
#include "queue/missing_photos.h"
#include "ui/common/key_names.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/form_settings.h"
#include "ui/main/form_work_log.h"
#include "ui/main/main_window.h"
#include "ui/main/task_filter_bar.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/main/tool_panel.h"
#include "ui/main/tray_icon.h"
#include "ui/plan/plan_panel.h"
#include "ui/updates/form_about.h"
#include "vkapi/vk_client.h"

#include <QBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include <vector>

namespace {

const QString kHistoryFilter =
    QStringLiteral("Файлы истории программы (*.dat);;Текстовые документы (*.txt)");

}  // namespace

void TMainForm::BuildCommands() {
    auto action = [this](const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Toolbar: three buttons from the left edge, two at the right edge, above the filter bar.
    // The queue saves itself after every change: saving by hand is left to the menu and
    // Ctrl+S.
    auto* toolbar = new ToolPanel(centralWidget());
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setFixedHeight(46);
    static_cast<QBoxLayout*>(centralWidget()->layout())->insertWidget(0, toolbar);
    auto button = [this, toolbar](const char* name, QStyle::StandardPixmap icon, const QString& tip,
                                  QAction* command) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(40, 40);
        b->setAutoRaise(true);  // flat until pointed at, as in a toolbar
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(32, 32));
        // The tool tip names the key that does the same.
        const QString keys = KeysAsPrinted(command->shortcut());
        b->setToolTip(keys.isEmpty() ? tip : tip + QStringLiteral(" (") + keys + u')');
        b->setEnabled(command->isEnabled());
        connect(b, &QToolButton::clicked, command, &QAction::trigger);
        toolbar->AddWidget(b);
        return b;
    };
    QAction* newPost =
        action("MI_New", QStringLiteral("Запланировать новую запись"), &TMainForm::BtnAddClick);
    QAction* edit =
        action("MI_Editor", QStringLiteral("Редактировать запись"), &TMainForm::BtnEditClick);
    QAction* save = action("MI_Save", QStringLiteral("Сохранить историю"), &TMainForm::SaveCommand);
    newPost->setShortcut(QKeySequence::New);
    save->setShortcut(QKeySequence::Save);
    edit->setShortcuts({QKeySequence(Qt::Key_F2)});
    // Keys of the selected row, while the list has the focus.
    auto rowAction = [this](const char* name, const QString& text, QList<QKeySequence> keys,
                            void (TMainForm::*command)(const QString&)) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, command] {
            const QString key = CurrentKey();
            if (!key.isEmpty()) (this->*command)(key);
        });
        ListBoxItems->addAction(a);
        return a;
    };
    QAction* editRow = rowAction("MI_EditRow", QStringLiteral("Редактировать запись"),
                                 {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                                 &TMainForm::EditPost);
    QAction* deleteRow = rowAction("MI_DeleteRow", QStringLiteral("Удалить запись"),
                                   {QKeySequence::Delete}, &TMainForm::DeleteAfterQuestion);
    QAction* publishRow =
        rowAction("MI_PublishRow", QStringLiteral("Опубликовать сейчас"),
                  {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                  &TMainForm::PublishNow);
    QAction* duplicate = rowAction("MI_Duplicate", QStringLiteral("Дублировать запись"),
                                   {QKeySequence(Qt::CTRL | Qt::Key_D)}, &TMainForm::DuplicatePost);
    duplicate->setShortcutContext(Qt::WindowShortcut);
    // The one step a post stopped by VK's limit of posts a day needs.
    QAction* tomorrow = rowAction("MI_MoveToTomorrow", QStringLiteral("Перенести на завтра"),
                                  {QKeySequence(Qt::CTRL | Qt::Key_T)}, &TMainForm::MoveToTomorrow);
    // The calendar's cards take the same keys; Enter and Delete are the views' own.
    planPanel_->addAction(publishRow);
    planPanel_->addAction(tomorrow);
    QAction* undo =
        action("MI_UndoDelete", QStringLiteral("Вернуть удалённую запись"), &TMainForm::UndoDelete);
    undo->setShortcut(QKeySequence::Undo);
    (void)editRow;
    QAction* find =
        action("MI_Find", QStringLiteral("Найти запись"), [this] { filterBar_->FocusSearch(); });
    find->setShortcut(QKeySequence::Find);
    QAction* settings =
        action("NI_Settings", QStringLiteral("Настройки"), &TMainForm::BtnSettingsClick);
    QAction* about = action("MI_About", QStringLiteral("О программе"), &TMainForm::BtnAboutClick);
    QAction* community =
        action("MI_WWWVK", QStringLiteral("Группа вконтакте"), &TMainForm::BtnHelpClick);
    button("BtnAdd", QStyle::SP_FileIcon, QStringLiteral("Запланировать новое задание"), newPost);
    button("BtnEdit", QStyle::SP_FileDialogContentsView, QStringLiteral("Редактировать задание"),
           edit);
    button("BtnSettings", QStyle::SP_FileDialogDetailedView, QStringLiteral("Настройки программы"),
           settings);
    toolbar->AddStretch();
    button("BtnAbout", QStyle::SP_MessageBoxInformation, QStringLiteral("О программе"), about);
    button("BtnHelp", QStyle::SP_MessageBoxQuestion, QStringLiteral("Помощь по проекту"),
           community);

    // Main menu.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addAction(newPost);
    file->addSeparator();
    file->addAction(
        action("MI_Load", QStringLiteral("Загрузить файл истории"), &TMainForm::MI_LoadClick));
    file->addAction(save);
    file->addAction(action("MI_SaveAs", QStringLiteral("Сохранить историю как..."),
                           &TMainForm::MI_SaveAsClick));
    file->addSeparator();
    file->addAction(action("MI_ChangeAutorize", QStringLiteral("Сменить учетную запись"),
                           &TMainForm::MI_ChangeAutorizeClick));
    file->addAction(action("MI_RereadSignIn", QStringLiteral("Прочитать вход из хранилища паролей"),
                           &TMainForm::LoadKeptSignIn));
    file->addAction(action("MI_SignOut", QStringLiteral("Выйти из учетной записи"),
                           &TMainForm::MI_SignOutClick));
    file->addSeparator();
    file->addAction(action("NI_Close", QStringLiteral("Выход"), &TMainForm::NI_CloseClick));
    menuBar()->addAction(settings);
    QMenu* editor = menuBar()->addMenu(QStringLiteral("&Редактор"));
    editor->addAction(
        action("MI_AddNew", QStringLiteral("Добавить новую запись"), &TMainForm::BtnAddClick));
    editor->addAction(edit);
    editor->addAction(duplicate);
    editor->addAction(publishRow);
    editor->addAction(deleteRow);
    editor->addAction(undo);
    editor->addSeparator();
    editor->addAction(find);
    editor->addSeparator();
    editor->addAction(action("MI_Schedule", QStringLiteral("Расписание публикаций…"),
                             [this] { EditPostingSchedules(this); }));
    editor->addAction(action("MI_RefreshCommunities", QStringLiteral("Обновить список сообществ"),
                             [this] { communities_->Refresh(client_.AccessToken, true); }));
    QMenu* view = menuBar()->addMenu(QStringLiteral("&Вид"));
    BuildQueueViewCommands(view);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addAction(community);
    help->addSeparator();
    help->addAction(
        action("MI_WWWMain", QStringLiteral("Сайт компании"), &TMainForm::MI_WWWMainClick));
    help->addAction(
        action("MI_WWWFree", QStringLiteral("Бесплатные продукты"), &TMainForm::MI_WWWFreeClick));
    help->addAction(
        action("MI_Support", QStringLiteral("Техническая поддержка"), &TMainForm::BtnSupportClick));
    help->addSeparator();
    help->addAction(
        action("MI_WorkLog", QStringLiteral("&Журнал работы"), &TMainForm::ShowWorkLog));
    help->addAction(action("MI_CheckUpdates", QStringLiteral("Проверить обновления"),
                           &TMainForm::MI_CheckUpdatesClick));
    help->addSeparator();
    help->addAction(about);

    // Tray menu.
    auto* trayMenu = new QMenu(this);
    trayMenu->setObjectName(QStringLiteral("PopupMenu"));
    trayMenu->addAction(
        action("MenuHide", QStringLiteral("Скрыть / Показать"), &TMainForm::MenuHideClick));
    trayMenu->addSeparator();
    trayMenu->addAction(settings);
    trayMenu->addSeparator();
    trayMenu->addAction(community);
    trayMenu->addAction(about);
    trayMenu->addSeparator();
    trayMenu->addAction(action("TrayExit", QStringLiteral("Выход"), &TMainForm::NI_CloseClick));
    for (QMenu* menu : {file, editor, view, help, trayMenu}) PrintKeysInMenu(menu);
    tray_ = new TrayIcon(this, trayMenu);
    connect(tray_, &TrayIcon::toggleRequested, this, &TMainForm::MenuHideClick);
    connect(tray_, &TrayIcon::notificationClicked, this, [this] {
        if (missedWaiting_.isEmpty()) return;
        if (AppHidden) return MenuHideClick();  // shows the window, then the question
        AskAboutMissedPosts();
    });
    connect(engine_, &PublicationEngine::postFailed, this,
            [this](const QString& key, const QString& reason) {
                const int id = VKHistory->GetID(key);
                if (id < 0) return tray_->Notify(QStringLiteral("Запись не опубликована"), reason);
                const TMyVKItems& item = VKHistory->Item(id);
                tray_->Notify(QStringLiteral("Запись не опубликована"),
                              QStringLiteral("%1, %2: %3")
                                  .arg(TCommunityNames::Instance().ShownName(item.ClubID),
                                       skedlo::FormatDateTimeForPeople(PlannedTime(item),
                                                                       skedlo::SystemPatterns()),
                                       reason));
            });

    connect(ListBoxItems, &QAbstractItemView::doubleClicked, this, &TMainForm::BtnEditClick);
}

void TMainForm::BtnAddClick() {
    AddPostWithEditor(EditorStartTime(GetDTForSend(), skedlo::Now()));
}

void TMainForm::AddPostWithEditor(const QDateTime& when) {
    TFormEditor editor(*VKHistory, Options, client_, this);
    editor.SetDateTime(when);
    const bool added = editor.exec() == QDialog::Accepted;
    if (Options.OPT_SaveDT) {
        LastPostDT = GetDateTime_fromDateAndTime(editor.PickedDate(), editor.PickedTime());
    }
    if (!added) return ReloadList();
    const QString key = StoreEditorPost(*VKHistory, {}, editor.Post());
    SaveQueueNow();
    ShowPost(key);
}

void TMainForm::BtnEditClick() {
    if (VKHistory->Count() == 0) return;
    if (queueView_ != QueueView::List) {
        const QString key = CurrentKey();
        if (!key.isEmpty()) EditPost(key);
        return;
    }
    if (!ListBoxItems->currentIndex().isValid()) {
        if (listModel_->FirstPostRow() < 0) return;
        ListBoxItems->setCurrentIndex(listModel_->index(listModel_->FirstPostRow()));
    }
    EditPost(ListBoxItems->currentIndex().data(TaskListModel::KeyRole).toString());
}

void TMainForm::EditPost(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0 || RefuseWhileBusy(key, QStringLiteral("изменить её"))) return;
    const TMyVKItems before = VKHistory->Item(id);
    const bool wasPublished = before.State == TPostState::Published;
    TFormEditor editor(*VKHistory, Options, client_, this);
    editor.EditPost(VKHistory->Item(id));
    THeldPost hold(*engine_, key);  // nothing starts on it while it is being edited
    const bool accepted = editor.exec() == QDialog::Accepted;
    const bool onTheWall = accepted && ApplyEdit(*VKHistory, *engine_, before, editor.Post());
    const bool publishedMeanwhile = onTheWall && !wasPublished;
    hold.Release();
    if (accepted) {
        SaveQueueNow();
        if (onTheWall) {
            statusBar()->showMessage(
                QStringLiteral("%1: изменения сохранены только в очереди. Чтобы выложить её "
                               "заново, выберите «Опубликовать ещё раз»")
                    .arg(publishedMeanwhile
                             ? QStringLiteral("ВКонтакте опубликовал запись, пока она "
                                              "редактировалась")
                             : QStringLiteral("Запись уже опубликована")),
                8000);
        }
    }
    ReloadList();
}

void TMainForm::DuplicatePost(const QString& key) {
    const int id = VKHistory->GetID(key);
    if (id < 0) return;
    // A new post of its own, nothing of VK's: it is queued only when the user accepts the
    // editor, at a time the user saw there.
    TFormEditor editor(*VKHistory, Options, client_, this);
    editor.setWindowTitle(QStringLiteral("Копия записи"));
    editor.StartAsCopyOf(VKHistory->Item(id));
    // The copy's community's next free slot when it has a schedule, else the proposal.
    const QString club = VKHistory->Item(id).ClubID;
    const std::optional<QDateTime> slot = plan::NextFreeSlot(
        plan::ScheduleOf(club), plan::TakenMinutesOf(*VKHistory, club), skedlo::Now());
    editor.SetDateTime(slot ? *slot : EditorStartTime(GetDTForSend(), skedlo::Now()));
    if (editor.exec() != QDialog::Accepted) return;
    const QString copy = StoreEditorPost(*VKHistory, {}, editor.Post());
    const QDateTime when = GetDateTime_fromDateAndTime(editor.PickedDate(), editor.PickedTime());
    if (Options.OPT_SaveDT) LastPostDT = when;
    SaveQueueNow();
    ShowPost(copy);
    statusBar()->showMessage(
        QStringLiteral("Запись скопирована на %1")
            .arg(skedlo::FormatDateTimeForPeople(when, skedlo::SystemPatterns())),
        5000);
}

void TMainForm::ShowPost(const QString& key) {
    ReloadList();
    if (queueView_ != QueueView::List) planPanel_->SelectKey(key);
    const int row = listModel_->RowOfKey(key);
    if (row < 0) return;
    ListBoxItems->setCurrentIndex(listModel_->index(row));
    ListBoxItems->scrollTo(listModel_->index(row));
}

void TMainForm::SaveCommand() {
    if (ReportFileError([this] { BtnSaveClick(); })) {
        statusBar()->showMessage(QStringLiteral("Очередь сохранена"), 3000);
    }
}

void TMainForm::MI_SaveAsClick() {
    const QString file = skedlo::ChooseSaveFile(this, kHistoryFilter);
    if (!file.isEmpty()) {
        ReportFileError([&] {
            VKHistory->SaveHistoryToFile(file, skedlo::SystemPatterns(),
                                         TMyPostHistory::TSaveKind::Export);
        });
    }
}

void TMainForm::MI_LoadClick() {
    const QString file = skedlo::ChooseOpenFile(this, kHistoryFilter);
    if (file.isEmpty()) return;
    // The posts come in after those in the queue; what VK holds of them cannot be known
    // from here, so one being published or handed to VK comes in as failed.
    THistoryLoadReport report;
    const bool read = ReportFileError([&] {
        report = VKHistory->LoadHistoryFromFile(file, skedlo::SystemPatterns(),
                                                THistoryLoadMode::Append);
    });
    if (read && !report.Complete()) {
        skedlo::ShowMessage(this,
                            QStringLiteral("Файл «%1» прочитан не полностью (добавлено записей: "
                                           "%2):\n• %3")
                                .arg(file)
                                .arg(report.added)
                                .arg(report.problems.join(QStringLiteral("\n• "))),
                            skedlo::PromptIcon::Warning);
    }
    SaveQueueNow();
    ReloadList();
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    LookForMissedPosts();         // posts of the file whose time passed long ago wait for the user
    photoWatch_->CheckNow();      // the file's posts may name photos that are gone
}

bool TMainForm::ReportFileError(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const EAppError& error) {
        skedlo::ShowMessage(this, error.Text(), skedlo::PromptIcon::Critical);
        return false;
    }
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

void TMainForm::BtnSettingsClick() {
    const bool postponedBefore = Options.OPT_VKPostponed;
    TFormSettings settings(Options, LastPostDT, this);
    connect(&settings, &TFormSettings::scheduleRequested, this,
            [this, &settings] { EditPostingSchedules(&settings); });
    settings.exec();
    if (Options.OPT_VKPostponed == postponedBefore) return;
    if (Options.OPT_VKPostponed) return engine_->OfferRefusedAgain();
    bool anyWithVK = false;
    for (const TMyVKItems& item : VKHistory->Items())
        anyWithVK |= item.State == TPostState::Postponed;
    if (anyWithVK &&
        skedlo::AskYesNo(this,
                         QStringLiteral("Забрать записи из отложенных ВКонтакте? Тогда их "
                                        "опубликует программа, пока она запущена.\n\n«Нет» — "
                                        "оставить их во ВКонтакте: они выйдут в своё время."),
                         QStringLiteral("Отложенные записи ВКонтакте"))) {
        engine_->TakeBackAll();
    }
    ReloadList();
}

namespace {

// Why posts still wait for the running program, a line a reason; empty where the hand-off
// would take them all once turned on.
QString WhyPostsWaitForTheProgram(const TLocalWaiting& w, bool handOffOn) {
    QStringList lines;
    if (w.refused > 0)
        lines << QStringLiteral("ВКонтакте не принял в отложенные: %1.").arg(w.refused);
    if (w.tooClose > 0)
        lines << QStringLiteral("До времени публикации меньше двух минут: %1.").arg(w.tooClose);
    if (w.overdue > 0) {
        lines << QStringLiteral(
                     "Время публикации уже наступило (идут по очереди, ждут повторной "
                     "попытки или вашего решения): %1.")
                     .arg(w.overdue);
    }
    if (w.underWay > 0) lines << QStringLiteral("Публикуются сейчас: %1.").arg(w.underWay);
    if (const int handing = w.handingOver + (handOffOn ? w.handOffPossible : 0); handing > 0) {
        lines << QStringLiteral(
                     "Ещё не переданы ВКонтакте (программа передаёт их по очереди): "
                     "%1.")
                     .arg(handing);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

bool TMainForm::ConfirmExitWithLocalPosts() {
    const TLocalWaiting waiting =
        CountLocalWaiting(VKHistory->Items(), skedlo::Now().toSecsSinceEpoch());
    if (waiting.total == 0 || terminating_) return true;
    // Only what would change something is offered; each answer says in the question itself
    // what it does, and the first, the default, keeps everything publishing.
    enum class Answer { Hide, HandOff, Exit };
    struct Offer {
        Answer answer;
        QString label;
        QString does;  // what the answer does, in the question after «label» —
    };
    std::vector<Offer> offers;
    offers.push_back(
        {Answer::Hide,
         AppHidden ? QStringLiteral("Остаться в трее") : QStringLiteral("Скрыть в трей"),
         QStringLiteral("программа продолжит работу в трее и опубликует их в своё время.")});
    if (!Options.OPT_VKPostponed && waiting.handOffPossible > 0) {
        offers.push_back({Answer::HandOff, QStringLiteral("Передавать в отложенные ВКонтакте"),
                          QStringLiteral("включит эту настройку и передаст ВКонтакте записи, до "
                                         "времени которых больше двух минут (%1): он опубликует "
                                         "их сам, даже при выключенном компьютере. Программа "
                                         "останется в трее, пока передаёт их.")
                              .arg(waiting.handOffPossible)});
    }
    offers.push_back({Answer::Exit, QStringLiteral("Выйти"),
                      QStringLiteral("программа закроется, и эти записи не выйдут, пока она не "
                                     "запущена; пропущенные она покажет при следующем запуске.")});
    QStringList labels;
    QStringList explained;
    for (const Offer& offer : offers) {
        labels << offer.label;
        explained << QStringLiteral("«%1» — %2").arg(offer.label, offer.does);
    }
    QString text = QStringLiteral("Записей, которые опубликует только запущенная программа: %1.")
                       .arg(waiting.total);
    const QString why = WhyPostsWaitForTheProgram(waiting, Options.OPT_VKPostponed);
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    text += QStringLiteral("\n\n") + explained.join(QLatin1Char('\n'));
    const int choice = skedlo::AskChoice(this, text, labels, QStringLiteral("Выход"));
    if (choice < 0 || choice >= int(offers.size())) return false;
    const Answer answer = offers[size_t(choice)].answer;
    if (answer == Answer::Exit) return true;
    if (answer == Answer::HandOff) {
        Options.OPT_VKPostponed = true;
        WriteRegBool(QStringLiteral("OPT_VKPostponed"), true);
        engine_->OfferRefusedAgain();
        tray_->Notify(QStringLiteral("Передача в отложенные ВКонтакте"),
                      QStringLiteral("Настройка включена; записи передаются ВКонтакте. "
                                     "Программа работает в трее."));
    }
    if (!AppHidden) MenuHideClick();
    return false;
}

void TMainForm::BtnHelpClick() {
    OpenURL(CommunityPageURL());
}
void TMainForm::BtnSupportClick() {
    OpenURL(SupportURL());
}
void TMainForm::MI_WWWMainClick() {
    OpenURL(MainSiteURL());
}
void TMainForm::MI_WWWFreeClick() {
    OpenURL(FreeProductsURL());
}
