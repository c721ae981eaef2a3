#include "ui/editor/form_editor.h"

#include "common/community_names.h"
#include "common/options.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "publish/community_check.h"
#include "queue/post_history.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/editor_logic.h"
#include "vkapi/vk_client.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    return button;
}

}  // namespace

TFormEditor::TFormEditor(TMyPostHistory& queue, const TOptions& options, TVKClient& client,
                         QWidget* parent)
    : QDialog(parent), queue_(queue), options_(options), client_(client) {
    setObjectName(QStringLiteral("FormEditor"));
    setWindowTitle(QStringLiteral("Редактор записи"));
    resize(631, 452);

    EditClubLink = new QLineEdit(this);
    EditClubLink->setObjectName(QStringLiteral("EditClubLink"));
    EditClubLink->setPlaceholderText(QStringLiteral("ID сообщества"));
    auto* label1 = new QLabel(QStringLiteral("Введите дату публикации:"), this);
    DateTimePicker_Date = new QDateEdit(this);
    DateTimePicker_Date->setObjectName(QStringLiteral("DateTimePicker_Date"));
    DateTimePicker_Date->setCalendarPopup(true);
    DateTimePicker_Date->setDisplayFormat(skedlo::SystemPatterns().shortDate);
    auto* label2 = new QLabel(QStringLiteral("время публикации:"), this);
    DateTimePicker_Time = new QTimeEdit(QTime(9, 0, 0), this);
    DateTimePicker_Time->setObjectName(QStringLiteral("DateTimePicker_Time"));
    DateTimePicker_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    label1->setBuddy(DateTimePicker_Date);
    label2->setBuddy(DateTimePicker_Time);

    MemoText = new QPlainTextEdit(this);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBoxFiles->setIconSize(QSize(48, 48));

    PopupMenu1 = new QMenu(this);
    QAction* addImage = PopupMenu1->addAction(QStringLiteral("Добавить изображение"));
    addImage->setObjectName(QStringLiteral("PI_AddImage"));
    QAction* addMusic = PopupMenu1->addAction(QStringLiteral("Добавить аудиофайл"));
    addMusic->setObjectName(QStringLiteral("PI_AddMusic"));
    connect(addImage, &QAction::triggered, this, &TFormEditor::PI_AddImageClick);
    connect(addMusic, &QAction::triggered, this, &TFormEditor::PI_AddMusicClick);
    connect(ListBoxFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(ListBoxFiles->viewport()->mapToGlobal(pos));
    });

    QToolButton* btnAdd =
        IconButton(this, "BtnAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Прикрепить"));
    btnAdd->setMenu(PopupMenu1);
    btnAdd->setPopupMode(QToolButton::InstantPopup);
    QToolButton* btnDel =
        IconButton(this, "BtnDel", QStyle::SP_TrashIcon, QStringLiteral("Удалить"));
    QToolButton* btnUp = IconButton(this, "BtnUp", QStyle::SP_ArrowUp, QStringLiteral("Выше"));
    QToolButton* btnDown =
        IconButton(this, "BtnDown", QStyle::SP_ArrowDown, QStringLiteral("Ниже"));
    connect(btnDel, &QToolButton::clicked, this, &TFormEditor::BtnDelClick);
    connect(btnUp, &QToolButton::clicked, this, &TFormEditor::BtnUpClick);
    connect(btnDown, &QToolButton::clicked, this, &TFormEditor::BtnDownClick);

    EditLink = new QLineEdit(this);
    EditLink->setObjectName(QStringLiteral("EditLink"));
    EditLink->setPlaceholderText(QStringLiteral("Ссылка"));
    CheckBoxUserSign = new QCheckBox(QStringLiteral("Добавить подпись"), this);
    CheckBoxUserSign->setObjectName(QStringLiteral("CheckBoxUserSign"));

    auto* btnAddAttach = new QToolButton(this);
    btnAddAttach->setObjectName(QStringLiteral("BtnAddAttach"));
    btnAddAttach->setText(QStringLiteral("Прикрепить"));
    btnAddAttach->setMenu(PopupMenu1);
    btnAddAttach->setPopupMode(QToolButton::InstantPopup);
    btnAddAttach->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BtnOk = new QPushButton(QStringLiteral("Запланировать запись"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    QFont bold = BtnOk->font();
    bold.setBold(true);
    BtnOk->setFont(bold);
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnOk, &QPushButton::clicked, this, &TFormEditor::BtnOkClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(EditClubLink, 1);
    top->addWidget(label1);
    top->addWidget(DateTimePicker_Date);
    top->addWidget(label2);
    top->addWidget(DateTimePicker_Time);
    auto* listButtons = new QVBoxLayout;
    for (QToolButton* b : {btnAdd, btnDel, btnUp, btnDown}) listButtons->addWidget(b);
    listButtons->addStretch();
    auto* attachments = new QHBoxLayout;
    attachments->addWidget(ListBoxFiles, 1);
    attachments->addLayout(listButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnAddAttach);
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Текст записи"), this));
    layout->addWidget(MemoText, 3);
    layout->addWidget(new QLabel(QStringLiteral("Список приложений"), this));
    layout->addLayout(attachments, 2);
    layout->addWidget(EditLink);
    layout->addWidget(CheckBoxUserSign);
    layout->addLayout(bottom);

    // FormCreate: a new post starts with the community last confirmed.
    EditClubLink->setText(ReadRegString(QStringLiteral("ClubLink")));
}

void TFormEditor::SetDateTime(const QDateTime& when) {
    DateTimePicker_Date->setDate(when.date());
    DateTimePicker_Time->setTime(when.time());
}

QDate TFormEditor::PickedDate() const {
    return DateTimePicker_Date->date();
}
QTime TFormEditor::PickedTime() const {
    return DateTimePicker_Time->time();
}

void TFormEditor::EditPost(const TMyVKItems& item) {
    EditorMode = true;
    original_ = item;
    EditIDx = item.IDx;
    EditClubLink->setText(item.ClubID);
    EditLink->setText(item.UserLink);
    CheckBoxUserSign->setChecked(item.UserSign);
    DateTimePicker_Date->setDate(item.UserDate);
    DateTimePicker_Time->setTime(item.UserTime);
    MemoText->setPlainText(item.UserMSG);
    Attaches_.clear();
    ListBoxFiles->clear();
    for (const TVKAttaches& attach : item.UserAttach) AppendAttachLine(attach);
}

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
}

void TFormEditor::PI_AddImageClick() {
    // Several photos at once.
    const QStringList files = skedlo::ChooseOpenFiles(
        this,
        QStringLiteral(
            "Изображения (*.jpg *.jpeg *.png *.gif);;*.jpg (*.jpg);;*.png (*.png);;*.gif (*.gif)"));
    for (const QString& file : files) AppendAttachLine({QStringLiteral("photo"), file, {}, {}});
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

void TFormEditor::BtnOkClick() {
    if (checking_) return;
    TEditorInput input;
    input.clubText = EditClubLink->text().trimmed();
    input.date = DateTimePicker_Date->date();
    input.time = DateTimePicker_Time->time();
    input.message = MemoText->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    input.attaches = Attaches_;
    input.link = EditLink->text();
    input.sign = CheckBoxUserSign->isChecked();
    const QString problem = CheckEditorInput(input);
    if (!problem.isEmpty()) {
        skedlo::ShowMessage(this, problem, skedlo::PromptIcon::Information);
        return;
    }
    // The community is checked with VK off the window's thread; the dialog stays usable and
    // says what it waits for.
    checking_ = true;
    BtnOk->setEnabled(false);
    BtnOk->setText(QStringLiteral("Проверяем сообщество…"));
    CheckCommunityAsync(input.clubText, client_.AccessToken, this,
                        [this, input](const TCommunityCheck& check) {
                            checking_ = false;
                            BtnOk->setEnabled(true);
                            BtnOk->setText(QStringLiteral("Запланировать запись"));
                            FinishWithCommunity(input, check);
                        });
}

void TFormEditor::FinishWithCommunity(const TEditorInput& input, const TCommunityCheck& check) {
    if (!check.Accepted()) {
        skedlo::ShowMessage(this, check.message, skedlo::PromptIcon::Information);
        EditClubLink->setFocus();
        return;
    }
    WriteRegString(QStringLiteral("ClubLink"), input.clubText);
    TMyVKItems post = AssemblePost(input, check.id, options_.OPT_SaveAppDataFiles);
    if (EditorMode && original_.State == TPostState::Published) {
        // An edit never publishes a post again by itself: that is "publish again".
        post.State = TPostState::Published;
        post.VKPostId = original_.VKPostId;
        post.Guid = original_.Guid;
    }
    if (EditorMode) {
        queue_.UpdateHistoryItem(EditIDx, post);
    } else {
        queue_.AddHistoryItem(post);
    }
    accept();
}
