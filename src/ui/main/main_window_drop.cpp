// Files dropped on the main window become posts: text files cut at "***" lines, images as
// photo posts, each for the community last confirmed in the editor.

#include "common/errors.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "publish/community_check.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/editor_logic.h"
#include "ui/main/drop_import.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>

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
    const QString club = ReadRegString(QStringLiteral("ClubLink"));
    if (club.isEmpty()) {
        skedlo::ShowMessage(
            this, QStringLiteral("Не указан ИД сообщества для отправки. Для указания ID сообщества "
                                 "добавьте хотябы 1 запись с помощью редактора"));
        FinishImport();
        return;
    }
    // The community is checked with VK once for the whole drop, off the window's thread.
    statusBar()->showMessage(QStringLiteral("Проверяем сообщество…"));
    ++importsRunning_;
    CheckCommunityAsync(
        club, client_.AccessToken, this, [this, files](const TCommunityCheck& check) {
            --importsRunning_;
            statusBar()->clearMessage();
            if (check.Accepted()) {
                ImportFilesFor(check.id, files);
            } else {
                skedlo::ShowMessage(this, check.message, skedlo::PromptIcon::Information,
                                    kImportCaption);
            }
            FinishImport();
        });
}

void TMainForm::ImportFilesFor(const QString& clubId, const QStringList& files) {
    auto addPost = [&](const QString& text, const TVKAttachesArr& attaches) {
        const QDateTime when = GetDTForSend();
        TMyVKItems item;
        item.ClubID = clubId;
        item.UserDate = when.date();
        item.UserTime = when.time();
        item.UserMSG = text;
        item.UserAttach = attaches;
        VKHistory->AddHistoryItem(item);
        if (Options.OPT_SaveDT) LastPostDT = GetDateTime_fromDateAndTime(when.date(), when.time());
    };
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
            addPost({}, {{QStringLiteral("photo"),
                          PhotoFileToAttach(file, Options.OPT_SaveAppDataFiles),
                          {},
                          {}}});
            continue;
        }
        QString error;
        const auto text = skedlo::ReadTextFile(file, &error);
        if (!text) {
            // The posts added before stay; the rest of the drop is not imported.
            skedlo::ShowMessage(
                this, QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(file, error),
                skedlo::PromptIcon::Critical);
            break;
        }
        for (const QString& post : SplitTextIntoPosts(*text)) addPost(post, {});
    }
    SaveQueueNow();
}

void TMainForm::FinishImport() {
    if (Options.OPT_Msg_DragDropFinish) {
        skedlo::ShowMessage(this, QStringLiteral("Drag and Drop добавление файлов - завершено"),
                            skedlo::PromptIcon::Information, kImportCaption);
    }
    ReloadList();
}
