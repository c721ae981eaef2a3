/*
 * Takes a drop of files from the window to queued posts. The drop itself only schedules the work;
 * from the event loop the files are then read into posts, a dialog asks for the community and the
 * times, and the controller queues the result. Reading comes first because the dialog lists what
 * was found, and nothing is queued when it is cancelled. A count of running drops backs
 * IsImporting(), and the signals tell listeners which post to show, what to say and when the drop
 * is over.
 */
#include "ui/main/drop_importer.h"

#include "common/clock.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "controller/post_controller.h"
#include "plan/calendar_layout.h"
#include "plan/schedule_store.h"
#include "publish/missed_posts.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/editor_logic.h"
#include "ui/main/form_drop_import.h"
#include "vkapi/vk_client.h"

#include <QFileInfo>
#include <QTimer>

namespace {
const QString kImportCaption = QStringLiteral("Добавление файлов");
}

// The window becomes the QObject parent and so deletes the importer; the controller is held by
// reference and must outlive it.
TDropImporter::TDropImporter(TPostController& controller, QWidget* window)
    : QObject(window), controller_(controller), window_(window) {}

// running_ rises before the timer is set, so IsImporting() is true from the drop on. It is a count
// because dialog.exec() runs an event loop in which another drop can arrive: with two under way it
// goes 1, 2, 1, 0. finished() also follows a drop that was cancelled or held no posts.
void TDropImporter::ImportDroppedFiles(const QStringList& files) {
    // The dialog opens once the drop has ended: a modal loop inside the drop would hold the
    // file manager's drag until it closed.
    ++running_;
    // The list is captured by value, since the caller's may be gone when the timer fires; `this`
    // as context cancels the call if the importer is destroyed first.
    QTimer::singleShot(0, this, [this, files] {
        ImportFiles(files);
        --running_;
        if (controller_.Options.OPT_Msg_DragDropFinish) {
            skedlo::ShowMessage(window_, QStringLiteral("Добавление перетащенных файлов завершено"),
                                skedlo::PromptIcon::Information, kImportCaption);
        }
        emit finished();
    });
}

QList<TDroppedPost> TDropImporter::ReadDroppedFiles(const QStringList& files) {
    QList<TDroppedPost> posts;
    for (const QString& file : files) {
        // Folders and paths that do not exist are passed over without a message.
        if (file.isEmpty() || !QFileInfo(file).isFile()) continue;
        const DroppedKind kind = KindOfDroppedFile(file);
        if (kind == DroppedKind::Unsupported) {
            skedlo::ShowMessage(window_,
                                QStringLiteral("Данный формат не поддерживается. На данный момент "
                                               "поддерживаются только текстовые документы. В "
                                               "качестве разделителя используйте ***"),
                                skedlo::PromptIcon::Information, kImportCaption);
            continue;
        }
        if (kind == DroppedKind::Image) {
            // An image gives a post without text that holds the path as dropped; ImportFiles()
            // replaces that path once the dialog is accepted.
            posts.append({{}, {{QStringLiteral("photo"), file, {}, {}}}});
            continue;
        }
        QString error;
        qint64 replaced = 0;
        const auto text = skedlo::ReadTextFile(file, &error, &replaced);
        if (!text) {
            // The posts read before stay; the rest of the drop is not imported.
            skedlo::ShowMessage(
                window_, QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, error),
                skedlo::PromptIcon::Critical);
            break;
        }
        if (replaced > 0) {
            skedlo::ShowMessage(window_,
                                QStringLiteral("Файл «%1» прочитан как UTF-8, но в нём %2. "
                                               "Проверьте текст добавленных записей.")
                                    .arg(file, skedlo::ReplacedBytesText(replaced)),
                                skedlo::PromptIcon::Warning);
        }
        for (const QString& post : SplitTextIntoPosts(*text)) posts.append({post, {}});
    }
    return posts;
}

void TDropImporter::ImportFiles(const QStringList& files) {
    const QList<TDroppedPost> found = ReadDroppedFiles(files);
    if (found.isEmpty()) return;
    const TMyPostHistory& queue = *controller_.VKHistory;
    // The first post: tomorrow at the proposal's time, or the proposal when it is later.
    const QDateTime proposal = EditorStartTime(controller_.GetDTForSend(), skedlo::Now());
    // On 10 March a proposal of 10 March 18:20 gives 11 March 18:20, while one of 14 March 09:00
    // is later than 11 March 09:00 and stays as it is.
    QDateTime first(skedlo::Now().date().addDays(1),
                    QTime(proposal.time().hour(), proposal.time().minute()));
    if (proposal > first) first = proposal;
    TFormDropImport dialog(found, ReadRegString(QStringLiteral("ClubLink")), first,
                           controller_.Client().AccessToken, window_);
    // The queue is read each time the dialog asks, so the answer reflects the posts queued at that
    // moment.
    dialog.SetNextSlotOf([&queue](const QString& clubId) {
        return plan::NextFreeSlot(plan::ScheduleOf(clubId), plan::TakenMinutesOf(queue, clubId),
                                  skedlo::Now());
    });
    if (dialog.exec() != QDialog::Accepted) return;
    QList<TDroppedPost> posts = dialog.Posts();
    // Remembered only on acceptance, but before the times are worked out, so it is kept even when
    // the schedule turns out too short.
    WriteRegString(QStringLiteral("ClubLink"), dialog.ClubText());
    QList<QDateTime> times;
    if (dialog.BySchedule()) {
        // The community's free slots from the first time on, each at least ten minutes ahead.
        const QDateTime from =
            std::max(dialog.FirstTime().addSecs(-plan::kMoveLeadMinutes * 60), skedlo::Now());
        for (const QDateTime& slot :
             plan::FreeSlots(plan::ScheduleOf(dialog.ClubId()),
                             plan::TakenMinutesOf(queue, dialog.ClubId()), from, int(posts.size())))
            times.append(slot);
        // All or nothing: with fewer free slots than posts none is queued, rather than the first
        // few.
        if (times.size() < posts.size()) {
            skedlo::ShowMessage(window_,
                                QStringLiteral("В расписании сообщества на год вперёд меньше "
                                               "свободных слотов, чем записей (%1): выберите "
                                               "промежуток вместо расписания")
                                    .arg(posts.size()),
                                skedlo::PromptIcon::Information);
            return;
        }
    } else {
        times = SpreadTimes(dialog.FirstTime(), dialog.SpacingMinutes(), int(posts.size()));
    }
    // Photos are copied into the data folder only now that the posts are queued.
    for (TDroppedPost& post : posts) {
        // The returns above all come before this step, so a cancelled drop or a schedule that is
        // too full leaves no copied photos behind.
        for (TVKAttaches& attach : post.attaches)
            attach = {attach.AttachType,
                      PhotoFileToAttach(attach.FileName, controller_.Options.OPT_SaveAppDataFiles),
                      {},
                      {}};
    }
    const TImportedPosts imported = controller_.ImportPosts(posts, dialog.ClubId(), times);
    // With nothing added, lastSummary_ keeps the text of an earlier drop, and neither postShown()
    // nor statusShown() is emitted.
    if (imported.count == 0) return;
    emit postShown(imported.lastKey);
    const auto& patterns = skedlo::SystemPatterns();
    lastSummary_ = imported.count == 1
                       ? QStringLiteral("Добавлена 1 запись на %1")
                             .arg(skedlo::FormatDateTimeForPeople(imported.first, patterns))
                       : QStringLiteral("Добавлено записей: %1, с %2 по %3")
                             .arg(imported.count)
                             .arg(skedlo::FormatDateTimeForPeople(imported.first, patterns),
                                  skedlo::FormatDateTimeForPeople(imported.last, patterns));
    emit statusShown(lastSummary_, 15000);
}
