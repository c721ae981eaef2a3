// The editor's list of attachments: its lines and counter, adding photos by the file dialog
// or by dropping them, removing and moving them, and the keys typed in the list.

#include "ui/editor/form_editor.h"

#include "ui/common/user_prompts.h"
#include "ui/editor/editor_logic.h"
#include "vkapi/photo_check.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QUrl>

#include <algorithm>

void TFormEditor::AppendAttachLine(const TVKAttaches& attach) {
    Attaches_.append(attach);
    QString line;
    if (attach.AttachType == u"photo") {
        // A photo only VK has (changed there) has its id and no file.
        line = IsPhotoOnlyOnVK(attach) ? QStringLiteral("фото во ВКонтакте")
                                       : QStringLiteral("фото: ") + attach.FileName;
    }
    if (attach.AttachType == u"audio") line = QStringLiteral("аудио: ") + attach.AttachName;
    auto* row = new QListWidgetItem(line, ListBoxFiles);
    if (attach.AttachType == u"photo" && !attach.FileName.isEmpty()) {
        // A small picture of the photo, read at that size only.
        QImageReader reader(attach.FileName);
        const QSize size = reader.size();
        if (size.isValid()) reader.setScaledSize(size.scaled(48, 48, Qt::KeepAspectRatio));
        const QImage thumbnail = reader.read();
        if (!thumbnail.isNull()) row->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
    }
    UpdateAttachCounter();
}

void TFormEditor::UpdateAttachCounter() {
    const int media = MediaCount(Attaches_);
    AttachCounter->setText(QStringLiteral("%1 из %2").arg(media).arg(kMaxMediaPerPost));
    const bool over = media > kMaxMediaPerPost;
    AttachCounter->setStyleSheet(over ? QStringLiteral("color: #c62828; font-weight: bold;")
                                      : QStringLiteral("color: #6b6b6b;"));
    AttachCounter->setToolTip(over ? QStringLiteral("Фото и видео больше, чем ВКонтакте "
                                                    "принимает в записи: уберите лишние")
                                   : QStringLiteral("Фото и видео в записи из допустимых "
                                                    "ВКонтакте"));
}

void TFormEditor::PI_AddImageClick() {
    // Several photos at once.
    const QStringList files = skedlo::ChooseOpenFiles(
        this,
        QStringLiteral(
            "Изображения (*.jpg *.jpeg *.png *.gif);;*.jpg (*.jpg);;*.png (*.png);;*.gif (*.gif)"));
    AttachPhotos(files);
}

void TFormEditor::AttachPhotos(const QStringList& files) {
    QStringList left;
    for (const QString& file : files) {
        if (MediaCount(Attaches_) >= kMaxMediaPerPost) {
            left << QFileInfo(file).fileName();
            continue;
        }
        AppendAttachLine({QStringLiteral("photo"), file, {}, {}});
    }
    if (left.isEmpty()) return;
    skedlo::ShowMessage(this,
                        QStringLiteral("ВКонтакте принимает в записи не больше %1 фото и видео. "
                                       "Не добавлено:\n%2")
                            .arg(kMaxMediaPerPost)
                            .arg(left.join(u'\n')),
                        skedlo::PromptIcon::Information);
}

namespace {

QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

bool TFormEditor::DropFiles(const QMimeData* mime) {
    const QStringList files = LocalFiles(mime);
    if (files.isEmpty()) return false;
    QStringList refused;
    const QStringList photos = PhotosAmongDropped(files, &refused);
    AttachPhotos(photos);
    if (!refused.isEmpty()) {
        skedlo::ShowMessage(
            this,
            QStringLiteral("Прикрепить можно только фотографии JPG, PNG и GIF. Не добавлено:\n%1")
                .arg(refused.join(u'\n')),
            skedlo::PromptIcon::Information);
    }
    return true;
}

void TFormEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormEditor::dropEvent(QDropEvent* event) {
    if (DropFiles(event->mimeData())) event->acceptProposedAction();
}

bool TFormEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBoxFiles && event->type() == QEvent::KeyPress &&
        PhotoListKey(static_cast<QKeyEvent*>(event)))
        return true;
    // Files dropped onto the text become attachments, never their paths in the text.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!LocalFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DropFiles(drop->mimeData())) {
            drop->acceptProposedAction();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFormEditor::PhotoListKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
        BtnDelClick();
        return true;
    }
    // The list would take typed characters as a search among its lines and show nothing of
    // them: they were meant for the text, left a Tab before (Tab moves on from the text).
    const QString text = key->text();
    const bool typing =
        !text.isEmpty() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
    if (!typing) return false;
    MemoText->setFocus(Qt::OtherFocusReason);
    MemoText->insertPlainText(text);
    return true;
}

void TFormEditor::PI_AddMusicClick() {
    skedlo::ShowMessage(
        this,
        QStringLiteral("К сожалению добавление музыки времеено недоступно. Связано с тем, что в "
                       "вконтакте запретили ее просмотр из приложения и мы не можем получить "
                       "список. В будущих версиях мы постараемся что то придумать ;)"),
        skedlo::PromptIcon::Warning, QStringLiteral("Музыка недоступна "));
}

void TFormEditor::BtnDelClick() {
    const int i = ListBoxFiles->currentRow();
    if (i < 0 || i >= Attaches_.size()) return;
    Attaches_.removeAt(i);
    delete ListBoxFiles->takeItem(i);
    UpdateAttachCounter();
}

void TFormEditor::SwapAttaches(int a, int b) {
    Attaches_.swapItemsAt(a, b);
    QListWidgetItem* item = ListBoxFiles->takeItem(a);
    ListBoxFiles->insertItem(b, item);
    ListBoxFiles->setCurrentRow(b);
}

void TFormEditor::BtnUpClick() {
    const int i = ListBoxFiles->currentRow();
    if (i >= 1) {
        SwapAttaches(i, i - 1);
    } else if (ListBoxFiles->count() > 0) {
        ListBoxFiles->setCurrentRow(0);
    }
}

void TFormEditor::BtnDownClick() {
    const int i = ListBoxFiles->currentRow();
    if (i >= 0 && i < ListBoxFiles->count() - 1) SwapAttaches(i, i + 1);
}
