/*
 * Carries out the user's commands on queue posts: it asks what must be asked, lets the controller
 * do the work, then reports the result as a short message or through postShown and plansChanged.
 * Most commands on an existing post follow one path: find it by key, refuse while it is busy, hold
 * it while a dialog is open, release it, then act. Dialogs let the rest of the program run, so
 * posts are passed around by key, and an answer is checked against the post's current state before
 * or while it is applied.
 */
#include "ui/main/post_commands.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/errors.h"
#include "common/local_time.h"
#include "common/product_config.h"
#include "common/regional_format.h"
#include "common/web_links.h"
#include "controller/post_controller.h"
#include "plan/calendar_layout.h"
#include "plan/minute_clash.h"
#include "plan/schedule_store.h"
#include "publish/publication_engine.h"
#include "publish/vk_copy.h"
#include "queue/post_naming.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/form_editor.h"
#include "ui/main/form_settings.h"
#include "ui/plan/form_posting_slots.h"

#include <QWidget>

namespace {

// Qt separates the filters of a file dialog with ";;". Opening and saving share this list.
const QString kHistoryFilter =
    QStringLiteral("Файлы истории программы (*.dat);;Текстовые документы (*.txt)");

QString PeopleTime(const QDateTime& when) {
    return skedlo::FormatDateTimeForPeople(when, skedlo::SystemPatterns());
}

}  // namespace

TPostCommands::TPostCommands(TPostController& controller, QWidget* window)
    : QObject(window), controller_(controller), window_(window) {}

// True means the caller must stop; the user has been told why, except when the post no longer
// exists. The phrase in `what` lands in the middle of a Russian sentence before "можно", so it has
// to be an infinitive such as "удалить её".
bool TPostCommands::RefuseWhileBusy(const QString& key, const QString& what) {
    switch (controller_.BusyRefusal(key)) {
        case TBusyRefusal::None:
            return false;
        // Refused without a message. Callers rely on this: once the check has passed, the key had
        // a post.
        case TBusyRefusal::NoSuchPost:
            return true;
        case TBusyRefusal::Publishing:
            Say(QStringLiteral("Запись сейчас публикуется — %1 можно после окончания").arg(what),
                5000);
            return true;
        case TBusyRefusal::LeavingVK:
            Say(QStringLiteral("Запись сейчас убирается из отложенных ВКонтакте — %1 можно после "
                               "этого")
                    .arg(what),
                5000);
            return true;
        case TBusyRefusal::MaybeOnWall:
            Say(QStringLiteral("Запись, возможно, уже на стене: идёт проверка — %1 можно после неё")
                    .arg(what),
                5000);
            return true;
    }
    // Reached only by a value outside the cases above; it counts as busy, so an unknown state
    // blocks the command instead of letting it through.
    return true;
}

// The warning about a second copy is put before the question for the two states where the wall may
// already hold the post. Any other unpublished post gets the plain question.
void TPostCommands::PublishNow(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr) return;
    if (item->State == TPostState::Published) return;  // a published post has no publish area
    if (RefuseWhileBusy(key, QStringLiteral("опубликовать её"))) return;
    THeldPost hold = controller_.Hold(key);  // nothing starts on it while the question is open
    // Nobody knows whether VK has this post: the question names the risk of a second copy.
    QString question = QStringLiteral("Опубликовать запись сейчас?\n\n");
    if (IsStateUnknown(*item)) {
        question.prepend(
            QStringLiteral("Неизвестно, есть ли эта запись на стене: ответ ВКонтакте о ней "
                           "не получен. Проверьте стену сообщества. Если запись там уже "
                           "есть, публикация сейчас выложит вторую копию.\n\n"));
    } else if (IsNotFoundInVK(*item)) {
        question.prepend(
            QStringLiteral("ВКонтакте больше не хранит эту запись в отложенных, а на стене "
                           "такой записи не нашлось: её могли опубликовать и затем изменить "
                           "или удалить. Проверьте стену сообщества. Если запись там есть, "
                           "публикация сейчас выложит вторую копию.\n\n"));
    }
    const bool yes = skedlo::AskYesNo(window_, question + PostSummaryLines(*item),
                                      QStringLiteral("Публикация записи"));
    hold.Release();
    // The post may have changed or gone while the question was open, so the busy check made before
    // it is repeated before anything is published.
    if (!yes || RefuseWhileBusy(key, QStringLiteral("опубликовать её"))) return;
    // Only the Queued outcome gets a message here, because then nothing visible happens at once.
    if (controller_.PublishNow(key) == TPublishOutcome::Queued)
        Say(QStringLiteral("Запись будет опубликована сразу после текущей публикации"), 5000);
}

void TPostCommands::PublishAgain(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr || item->State != TPostState::Published) return;
    THeldPost hold = controller_.Hold(key);
    const int choice = skedlo::AskChoice(
        window_,
        QStringLiteral("Запись уже опубликована. Опубликовать её ещё раз, новой записью на "
                       "стене?\n\n«Сейчас» — опубликовать сразу.\n«Выбрать время…» — открыть "
                       "редактор и выбрать время публикации.\n\n") +
            (item->UnsentEdit ? QStringLiteral("Выйдет ваша правка, которая не дошла до "
                                               "ВКонтакте.\n\n")
                              : QString()) +
            PostSummaryLines(*item),
        {QStringLiteral("Сейчас"), QStringLiteral("Выбрать время…")},
        QStringLiteral("Публикация записи"));
    // Released before either branch: choosing a time goes on to PublishAgainAt, which looks the
    // post up again and takes a hold of its own. Any answer other than 0 or 1 does nothing.
    hold.Release();
    if (choice == 0) controller_.PublishAgain(key);
    if (choice == 1) PublishAgainAt(key);
}

void TPostCommands::PublishAgainAt(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr || RefuseWhileBusy(key, QStringLiteral("опубликовать её ещё раз"))) return;
    TFormEditor editor(TMinuteLookups(*controller_.VKHistory), controller_.Options,
                       controller_.Client(), window_);
    editor.EditPost(WithUnsentEdit(*item));  // the user's edit VK never got, when there is one
    // Set after EditPost, so the editor opens at the proposed time whatever date the loaded post
    // brought with it.
    editor.SetDateTime(EditorStartTime(controller_.GetDTForSend(), skedlo::Now()));
    THeldPost hold = controller_.Hold(key);
    if (editor.exec() != QDialog::Accepted) return;
    hold.Release();
    // postShown is sent only when the controller accepted the new publication; a refusal changes
    // nothing in the view.
    if (controller_.PublishAgainAt(key, editor.Post())) emit postShown(key);
}

void TPostCommands::MoveToTomorrow(const QString& key) {
    // No value means the post was not moved, and the command then ends without a message.
    const std::optional<QDateTime> when = controller_.MoveToTomorrow(key);
    if (!when) return;
    emit postShown(key);
    Say(QStringLiteral("Запись перенесена на %1").arg(PeopleTime(*when)), 8000);
}

// Returns 0 to delete nothing, 1 to remove the post from the list only, and 2 to remove it from VK
// as well. DeleteAfterQuestion depends on these numbers, while the order of the buttons differs
// between the questions, so each branch has to translate its own.
int TPostCommands::AskHowToDelete(const TMyVKItems& item) {
    const QString summary = PostSummaryLines(item);
    if (item.State == TPostState::Published) {
        // A published post stays on the wall unless the user says otherwise, and the question
        // says so.
        if (controller_.Engine()->MayDeleteFromWall(item.IDx)) {
            // The buttons stand in the order of the result, so adding one is enough: button 0
            // gives 1, button 1 gives 2, and -1 for no button gives 0.
            return 1 + skedlo::AskChoice(
                           window_,
                           QStringLiteral("Запись опубликована. Удалить её?\n\n«Удалить только из "
                                          "списка» — на стене сообщества она останется.\n«Удалить "
                                          "и со стены ВКонтакте» — она исчезнет и со стены.\n\n") +
                               summary,
                           {QStringLiteral("Удалить только из списка"),
                            QStringLiteral("Удалить и со стены ВКонтакте")},
                           QStringLiteral("Удаление записи"));
        }
        return skedlo::AskYesNo(
                   window_,
                   QStringLiteral(
                       "Удалить запись из списка? На стене сообщества она останется.\n\n") +
                       summary,
                   QStringLiteral("Удаление записи"))
                   ? 1
                   : 0;
    }
    if (item.State == TPostState::Postponed) {
        // A post VK holds goes out at its time unless it is removed there too: one question
        // with every choice.
        const int choice = skedlo::AskChoice(
            window_,
            QStringLiteral("Запись передана в отложенные ВКонтакте. Удалить её?\n\n«Удалить и "
                           "из отложенных ВКонтакте» — она не выйдет.\n«Удалить только из "
                           "списка» — ВКонтакте опубликует её в своё время.\n\n") +
                summary,
            {QStringLiteral("Удалить и из отложенных ВКонтакте"),
             QStringLiteral("Удалить только из списка")},
            QStringLiteral("Удаление записи"));
        // Here the button that also removes the post from VK comes first, so button 0 gives 2 and
        // button 1 gives 1. The shift by one used for published posts would swap the two meanings.
        return choice == 0 ? 2 : choice == 1 ? 1 : 0;
    }
    return skedlo::AskYesNo(
               window_,
               QStringLiteral("Вы действительно хотите удалить выбранную запись?\n\n") + summary,
               QStringLiteral("Удаление записи"))
               ? 1
               : 0;
}

void TPostCommands::DeleteAfterQuestion(const QString& key) {
    if (RefuseWhileBusy(key, QStringLiteral("удалить её"))) return;
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr) return;
    // A copy, because the row itself can change while the question is open. DeletePost gets it
    // along with the answer and reports Changed when the answer no longer fits the post.
    const TMyVKItems asked = *item;  // as the question shows it
    THeldPost hold = controller_.Hold(key);
    const int answer = AskHowToDelete(asked);
    hold.Release();
    if (answer == 0) return;
    switch (controller_.DeletePost(key, asked, answer == 2)) {
        case TDeleteOutcome::Refused:
            return;
        case TDeleteOutcome::Changed:
            Say(QStringLiteral("Запись изменилась, пока был открыт вопрос: ответьте ещё раз"),
                8000);
            // Starts over with a fresh busy check and a fresh copy, so the next question shows the
            // post as it is now. An answer given for the earlier state is never carried over.
            return DeleteAfterQuestion(key);
        case TDeleteOutcome::VKRefusedNow:
            Say(QStringLiteral("Запись не удалена: удалить её во ВКонтакте сейчас нельзя"), 8000);
            return;
        case TDeleteOutcome::LeavingVK:
            // Reads the state from the copy: it is the one the user answered about, and the row
            // may already be in another state after DeletePost.
            Say(asked.State == TPostState::Postponed
                    ? QStringLiteral("Запись удаляется из отложенных ВКонтакте")
                    : QStringLiteral("Запись удаляется со стены ВКонтакте"),
                5000);
            return;
        case TDeleteOutcome::Deleted:
            Say(QStringLiteral("Запись удалена из списка. Вернуть её — Ctrl+Z"), 8000);
            return;
    }
}

void TPostCommands::UndoDelete() {
    const TUndoOutcome undone = controller_.UndoDelete();
    if (undone.kind == TUndoOutcome::Nothing) {
        Say(QStringLiteral("Нечего возвращать: удалённых записей нет"), 5000);
        return;
    }
    emit postShown(undone.key);
    // A post restored as local no longer exists in VK and waits for publication again, so the user
    // is told that it will go out anew.
    Say(undone.kind == TUndoOutcome::RestoredAsLocal
            ? QStringLiteral("Запись возвращена в список; во ВКонтакте её больше нет — она "
                             "снова ждёт публикации")
            : QStringLiteral("Запись возвращена в список"),
        8000);
}

void TPostCommands::OpenInVK(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr || item->VKPostId.isEmpty() || !IsSentState(item->State)) return;
    // The community recorded with the VK post comes first; the row's own ClubID serves only when
    // none was recorded.
    const QString club = item->VKClub.isEmpty() ? item->ClubID : item->VKClub;
    // VK writes a community as a negative owner, hence the minus: club 123 and post 45 give
    // "wall-123_45".
    OpenURL(QStringLiteral("https://%1/wall-%2_%3")
                .arg(ProductSetting(QStringLiteral("VKWebHost")), club, item->VKPostId));
}

void TPostCommands::AddPostWithEditor(const QDateTime& when) {
    TFormEditor editor(TMinuteLookups(*controller_.VKHistory), controller_.Options,
                       controller_.Client(), window_);
    editor.SetDateTime(when);
    const bool added = editor.exec() == QDialog::Accepted;
    // Runs for a cancelled editor too: the time the user picked is noted even when no post is
    // added.
    controller_.NotePickedTime(
        GetDateTime_fromDateAndTime(editor.PickedDate(), editor.PickedTime()));
    if (added) emit postShown(controller_.AddPost(editor.Post()));
}

void TPostCommands::EditPost(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr || RefuseWhileBusy(key, QStringLiteral("изменить её"))) return;
    // A copy, since the row can change while the editor is open. The controller gets it back with
    // the edited post, as the state the edit began from.
    const TMyVKItems before = *item;
    TFormEditor editor(TMinuteLookups(*controller_.VKHistory), controller_.Options,
                       controller_.Client(), window_);
    // A published post whose edit never reached VK opens on that edit, kept beside the row.
    editor.EditPost(WithUnsentEdit(before));
    THeldPost hold = controller_.Hold(key);  // nothing starts on it while it is being edited
    if (editor.exec() != QDialog::Accepted) return;
    // Stored while the hold is still on. Releasing first would let publication start on the old
    // content between closing the editor and saving the edit.
    const TEditOutcome outcome = controller_.EditPost(before, editor.Post());
    hold.Release();
    // The other outcomes mean the post was already out when the edit arrived, so the edit stays in
    // the queue only and the message says how to publish it again.
    if (outcome == TEditOutcome::Stored) return;
    Say(QStringLiteral("%1: изменения сохранены только в очереди. Чтобы выложить её "
                       "заново, выберите «Опубликовать ещё раз»")
            .arg(outcome == TEditOutcome::PublishedMeanwhile
                     ? QStringLiteral("ВКонтакте опубликовал запись, пока она редактировалась")
                     : QStringLiteral("Запись уже опубликована")),
        8000);
}

// The source post is only read, before the editor runs, so this needs neither the busy check nor a
// hold: a post being published can be copied too.
void TPostCommands::DuplicatePost(const QString& key) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr) return;
    // A new post of its own, nothing of VK's: it is queued only when the user accepts the
    // editor, at a time the user saw there.
    TFormEditor editor(TMinuteLookups(*controller_.VKHistory), controller_.Options,
                       controller_.Client(), window_);
    editor.setWindowTitle(QStringLiteral("Копия записи"));
    editor.StartAsCopyOf(*item);
    // The copy's community's next free slot when it has a schedule, else the proposal.
    const QString club = item->ClubID;
    const std::optional<QDateTime> slot = plan::NextFreeSlot(
        plan::ScheduleOf(club), plan::TakenMinutesOf(*controller_.VKHistory, club), skedlo::Now());
    editor.SetDateTime(slot ? *slot : EditorStartTime(controller_.GetDTForSend(), skedlo::Now()));
    if (editor.exec() != QDialog::Accepted) return;
    const QDateTime when = GetDateTime_fromDateAndTime(editor.PickedDate(), editor.PickedTime());
    // Unlike AddPostWithEditor, a cancelled copy returns above and leaves no picked time behind.
    controller_.NotePickedTime(when);
    emit postShown(controller_.AddPost(editor.Post()));
    Say(QStringLiteral("Запись скопирована на %1").arg(PeopleTime(when)), 5000);
}

// Every obstacle is a text in `refusal`, and an empty one means success. The first check comes
// before the question about an occupied minute, so the user is not asked about a move that cannot
// happen.
void TPostCommands::MovePost(const QString& key, QDate day, QTime time) {
    if (RefuseWhileBusy(key, QStringLiteral("перенести её"))) return;
    QString refusal = controller_.RescheduleRefusal(key, day, time);
    // A move that would go asks first when the minute already holds a post of its community.
    if (refusal.isEmpty()) {
        // Dereferenced without a check because RefuseWhileBusy has already returned for a key
        // without a post.
        const TMyVKItems& item = *controller_.VKHistory->Find(key);
        if (const TMyVKItems* holder =
                plan::PostHoldingMinute(*controller_.VKHistory, item.ClubID, day, time, key)) {
            THeldPost hold = controller_.Hold(key);  // nothing starts on it meanwhile
            const bool yes = skedlo::AskYesNo(window_, plan::ClashQuestion(*holder),
                                              QStringLiteral("Время занято"));
            hold.Release();
            if (!yes) return;
        }
        // Its result replaces the first check's: time has passed while the question was open, and
        // the controller may refuse now.
        refusal = controller_.MovePost(key, day, time);
    }
    if (!refusal.isEmpty()) return Say(refusal, 8000);
    emit postShown(key);
    Say(QStringLiteral("Запись перенесена на %1").arg(PeopleTime(LocalMoment(day, time))), 8000);
}

void TPostCommands::StepToSlot(const QString& key, int direction) {
    const TMyVKItems* item = controller_.VKHistory->Find(key);
    if (item == nullptr) return;
    // Seconds are dropped, so the step starts from a whole minute: 14:03:20 counts as 14:03.
    const QTime minute(item->UserTime.hour(), item->UserTime.minute());
    const QDateTime at(item->UserDate, minute);
    // The community's neighbouring slot, free or not; five minutes without a schedule.
    const plan::TPostingSchedule schedule = plan::ScheduleOf(item->ClubID);
    const std::optional<QDateTime> slot =
        direction < 0 ? plan::SlotBefore(schedule, at) : plan::SlotAfter(schedule, at);
    // The slot search uses only the sign of `direction`; without a slot its size counts as well.
    // With a five-minute step, -1 takes 14:03 to 13:58 and 2 takes it to 14:13. MovePost then
    // applies its usual checks to the target.
    const QDateTime target = slot ? *slot : at.addSecs(qint64(direction) * plan::kSnapMinutes * 60);
    MovePost(key, target.date(), target.time());
}

void TPostCommands::AddPostAt(QDate day, QTime time) {
    // A place without a time of its own (a day of the month) takes the proposed time of day.
    if (!time.isValid()) {
        const QTime proposed = controller_.GetDTForSend().time();
        // Cut to the whole minute: a proposal of 09:30:45 gives 09:30.
        time = QTime(proposed.hour(), proposed.minute());
    }
    // New posts obey the same limit as moved ones. Only whether there is a refusal matters here,
    // as the message is worded for a new post.
    if (!plan::MoveRefusal(day, time, skedlo::Now()).isEmpty()) {
        Say(QStringLiteral("Новую запись можно запланировать не раньше чем через %1 минут от "
                           "текущего времени")
                .arg(plan::kMoveLeadMinutes),
            8000);
        return;
    }
    AddPostWithEditor(LocalMoment(day, time));
}

// `parent` is passed in because the settings dialog opens this one above itself. `selected` may
// name no post, or one without a community; then no community is preselected.
void TPostCommands::EditPostingSchedules(QWidget* parent, const QString& selected) {
    TFormPostingSlots dialog(
        *controller_.VKHistory,
        [](const QString& id) { return TCommunityNames::Instance().NameOf(id); }, parent);
    const TMyVKItems* item = controller_.VKHistory->Find(selected);
    if (item != nullptr && !item->ClubID.isEmpty()) dialog.SelectCommunity(item->ClubID);
    if (dialog.exec() == QDialog::Accepted) emit plansChanged();
}

// Runs a file command and tells whether it finished. Only EAppError becomes a message; any other
// exception passes through to the caller.
bool TPostCommands::ReportFileError(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const EAppError& error) {
        skedlo::ShowMessage(window_, error.Text(), skedlo::PromptIcon::Critical);
        return false;
    }
}

void TPostCommands::SaveCommand() {
    if (ReportFileError([this] { controller_.BtnSaveClick(); }))
        Say(QStringLiteral("Очередь сохранена"), 3000);
}

void TPostCommands::SaveAs() {
    const QString file = skedlo::ChooseSaveFile(window_, kHistoryFilter);
    if (!file.isEmpty()) ReportFileError([&] { controller_.SaveAs(file); });
}

void TPostCommands::LoadFile() {
    const QString file = skedlo::ChooseOpenFile(window_, kHistoryFilter);
    if (file.isEmpty()) return;
    THistoryLoadReport report;
    // A file read in part is not an error: the command returns normally and the report lists the
    // problems. After an exception the report was never filled, so `read` is tested first.
    const bool read = ReportFileError([&] { report = controller_.LoadFile(file); });
    if (read && !report.Complete()) {
        skedlo::ShowMessage(window_,
                            QStringLiteral("Файл «%1» прочитан не полностью (добавлено записей: "
                                           "%2):\n• %3")
                                .arg(file)
                                .arg(report.added)
                                .arg(report.problems.join(QStringLiteral("\n• "))),
                            skedlo::PromptIcon::Warning);
    }
}

void TPostCommands::EditSettings(const QString& selected) {
    // Read before the dialog can change the options, so that HandOffChanged can compare the old
    // choice with the new one.
    const bool postponedBefore = controller_.Options.OPT_VKPostponed;
    TFormSettings settings(controller_.Options, controller_.LastPostDT, window_);
    // Capturing the local dialog by reference works because it is also the sender: the connection
    // ends when it is destroyed.
    connect(&settings, &TFormSettings::scheduleRequested, this,
            [this, &settings, selected] { EditPostingSchedules(&settings, selected); });
    settings.exec();
    if (controller_.HandOffChanged(postponedBefore) &&
        skedlo::AskYesNo(window_,
                         QStringLiteral("Забрать записи из отложенных ВКонтакте? Тогда их "
                                        "опубликует программа, пока она запущена.\n\n«Нет» — "
                                        "оставить их во ВКонтакте: они выйдут в своё время."),
                         QStringLiteral("Отложенные записи ВКонтакте"))) {
        // Reached only on "yes". Otherwise the posts already handed over stay in VK and go out
        // from there, whatever the new setting says.
        controller_.TakeBackAll();
    }
}
