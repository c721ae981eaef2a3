// Files dropped on the main window become posts: text files cut at "***" lines, images as
// photo posts, each for the community last confirmed in the editor.

#include "common/errors.h"
#include "common/regional_format.h"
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
    // What the files hold, first; then the posts get their times, one after another.
    QList<std::pair<QString, TVKAttachesArr>> posts;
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
            posts.append({{},
                          {{QStringLiteral("photo"),
                            PhotoFileToAttach(file, Options.OPT_SaveAppDataFiles),
                            {},
                            {}}}});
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
    if (posts.isEmpty()) return;

    // Each post takes the next proposed time. Without "add one hour" the proposal is always
    // now, so the drop asks once how far apart its posts go.
    int spacingSeconds = 3600;
    if (!Options.OPT_AddOneHour && posts.size() > 1) {
        static const QList<std::pair<QString, int>> kSpacings = {
            {QStringLiteral("Через 1 час"), 3600},
            {QStringLiteral("Через 30 минут"), 1800},
            {QStringLiteral("Через 2 часа"), 7200},
            {QStringLiteral("Через сутки"), 86400}};
        QStringList choices;
        for (const auto& [text, seconds] : kSpacings) choices << text;
        const int choice = skedlo::AskChoice(
            this,
            QStringLiteral("Добавляется записей: %1. С каким промежутком их публиковать?")
                .arg(posts.size()),
            choices, kImportCaption);
        if (choice >= 0) spacingSeconds = kSpacings[choice].second;
    }
    QDateTime when = GetDTForSend();
    const QDateTime first = when;
    for (int i = 0; i < posts.size(); ++i) {
        if (i > 0) {
            when = Options.OPT_AddOneHour ? ProposeDTForSend(Options, when)
                                          : when.addSecs(spacingSeconds);
        }
        TMyVKItems item;
        item.ClubID = clubId;
        item.UserDate = when.date();
        item.UserTime = QTime(when.time().hour(), when.time().minute(), when.time().second());
        item.UserMSG = posts[i].first;
        item.UserAttach = posts[i].second;
        VKHistory->AddHistoryItem(item);
    }
    if (Options.OPT_SaveDT) LastPostDT = GetDateTime_fromDateAndTime(when.date(), when.time());
    SaveQueueNow();
    const auto& patterns = skedlo::SystemPatterns();
    lastImportSummary_ = posts.size() == 1
                             ? QStringLiteral("Добавлена 1 запись на %1")
                                   .arg(skedlo::FormatDateTimeForPeople(first, patterns))
                             : QStringLiteral("Добавлено записей: %1, с %2 по %3")
                                   .arg(posts.size())
                                   .arg(skedlo::FormatDateTimeForPeople(first, patterns),
                                        skedlo::FormatDateTimeForPeople(when, patterns));
    statusBar()->showMessage(lastImportSummary_, 15000);
}

void TMainForm::FinishImport() {
    if (Options.OPT_Msg_DragDropFinish) {
        skedlo::ShowMessage(this, QStringLiteral("Drag and Drop добавление файлов - завершено"),
                            skedlo::PromptIcon::Information, kImportCaption);
    }
    ReloadList();
}
