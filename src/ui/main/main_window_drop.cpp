// Files dropped on the main window become posts: text files cut at "***" lines, images as
// photo posts. One dialog asks for the community, the first time and the spacing.

#include "common/clock.h"
#include "common/community_senders.h"
#include "common/errors.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "plan/drop_import.h"
#include "publish/missed_posts.h"
#include "publish/publication_engine.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/editor_logic.h"
#include "ui/main/form_drop_import.h"
#include "ui/main/main_window.h"

#include "plan/calendar_layout.h"
#include "plan/schedule_store.h"
#include "vkapi/vk_client.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

namespace {
const QString kImportCaption = QStringLiteral("Добавление файлов");
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files << url.toLocalFile();
    }
    event->acceptProposedAction();
    ImportDroppedFiles(files);
}

void TMainForm::ImportDroppedFiles(const QStringList& files) {
    // The dialog opens once the drop has ended: a modal loop inside the drop would hold the
    // file manager's drag until it closed.
    ++importsRunning_;
    QTimer::singleShot(0, this, [this, files] {
        ImportFiles(files);
        --importsRunning_;
        FinishImport();
    });
}

QList<TDroppedPost> TMainForm::ReadDroppedFiles(const QStringList& files) {
    QList<TDroppedPost> posts;
    for (const QString& file : files) {
        if (file.isEmpty() || !QFileInfo(file).isFile()) continue;
        const DroppedKind kind = KindOfDroppedFile(file);
        if (kind == DroppedKind::Unsupported) {
            skedlo::ShowMessage(this,
                                QStringLiteral("Данный формат не поддерживается. На данный момент "
                                               "поддерживаются только текстовые документы. В "
                                               "качестве разделителя используйте ***"),
                                skedlo::PromptIcon::Information, kImportCaption);
            continue;
        }
        if (kind == DroppedKind::Image) {
            posts.append({{}, {{QStringLiteral("photo"), file, {}, {}}}});
            continue;
        }
        QString error;
        qint64 replaced = 0;
        const auto text = skedlo::ReadTextFile(file, &error, &replaced);
        if (!text) {
            // The posts read before stay; the rest of the drop is not imported.
            skedlo::ShowMessage(
                this, QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, error),
                skedlo::PromptIcon::Critical);
            break;
        }
        if (replaced > 0) {
            skedlo::ShowMessage(this,
                                QStringLiteral("Файл «%1» прочитан как UTF-8, но в нём %2. "
                                               "Проверьте текст добавленных записей.")
                                    .arg(file, skedlo::ReplacedBytesText(replaced)),
                                skedlo::PromptIcon::Warning);
        }
        for (const QString& post : SplitTextIntoPosts(*text)) posts.append({post, {}});
    }
    return posts;
}

void TMainForm::ImportFiles(const QStringList& files) {
    const QList<TDroppedPost> found = ReadDroppedFiles(files);
    if (found.isEmpty()) return;
    // The first post: tomorrow at the proposal's time, or the proposal when it is later.
    const QDateTime proposal = EditorStartTime(GetDTForSend(), skedlo::Now());
    QDateTime first(skedlo::Now().date().addDays(1),
                    QTime(proposal.time().hour(), proposal.time().minute()));
    if (proposal > first) first = proposal;
    TFormDropImport dialog(found, ReadRegString(QStringLiteral("ClubLink")), first,
                           client_.AccessToken, this);
    dialog.SetNextSlotOf([this](const QString& clubId) {
        return plan::NextFreeSlot(plan::ScheduleOf(clubId),
                                  plan::TakenMinutesOf(*VKHistory, clubId), skedlo::Now());
    });
    if (dialog.exec() != QDialog::Accepted) return;
    const QList<TDroppedPost> posts = dialog.Posts();
    WriteRegString(QStringLiteral("ClubLink"), dialog.ClubText());
    QList<QDateTime> times;
    if (dialog.BySchedule()) {
        // The community's free slots from the first time on, each at least ten minutes ahead.
        const QDateTime from =
            std::max(dialog.FirstTime().addSecs(-plan::kMoveLeadMinutes * 60), skedlo::Now());
        for (const QDateTime& slot : plan::FreeSlots(
                 plan::ScheduleOf(dialog.ClubId()),
                 plan::TakenMinutesOf(*VKHistory, dialog.ClubId()), from, int(posts.size())))
            times.append(slot);
        if (times.size() < posts.size()) {
            skedlo::ShowMessage(this,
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
    QString lastKey;
    for (int i = 0; i < posts.size(); ++i) {
        TMyVKItems item;
        item.ClubID = dialog.ClubId();
        item.UserDate = times[i].date();
        item.UserTime = times[i].time();
        item.UserMSG = posts[i].text;
        item.FromGroup = TCommunitySenders::Instance().FromGroupFor(dialog.ClubId(), Options);
        // Photos are copied into the data folder only now that the posts are queued.
        for (const TVKAttaches& attach : posts[i].attaches)
            item.UserAttach.append(
                {attach.AttachType,
                 PhotoFileToAttach(attach.FileName, Options.OPT_SaveAppDataFiles),
                 {},
                 {}});
        lastKey = VKHistory->AddHistoryItem(item);
    }
    if (Options.OPT_SaveDT) LastPostDT = times.last();
    SaveQueueNow();
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    ShowPost(lastKey);
    const auto& patterns = skedlo::SystemPatterns();
    lastImportSummary_ = posts.size() == 1
                             ? QStringLiteral("Добавлена 1 запись на %1")
                                   .arg(skedlo::FormatDateTimeForPeople(times.first(), patterns))
                             : QStringLiteral("Добавлено записей: %1, с %2 по %3")
                                   .arg(posts.size())
                                   .arg(skedlo::FormatDateTimeForPeople(times.first(), patterns),
                                        skedlo::FormatDateTimeForPeople(times.last(), patterns));
    statusBar()->showMessage(lastImportSummary_, 15000);
}

void TMainForm::FinishImport() {
    if (Options.OPT_Msg_DragDropFinish) {
        skedlo::ShowMessage(this, QStringLiteral("Добавление перетащенных файлов завершено"),
                            skedlo::PromptIcon::Information, kImportCaption);
    }
    ReloadList();
}
