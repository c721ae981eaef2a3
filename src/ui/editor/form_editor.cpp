/*
 * Runs the dialog in which a post is written, edited or started as a copy of another. CurrentInput
 * gathers the widgets into one TEditorInput, which serves both for saving and, against the
 * snapshot in unchanged_, for noticing unsaved changes. Saving goes from BtnOkClick through local
 * checks to an asynchronous community check, whose answer continues in FinishWithCommunity; that
 * fills post_ and accepts the dialog. EditorMode, original_ and EditIDx tell an edited post from a
 * new one, and givenTime_ holds the seconds the time field does not show. Code that fills the
 * fields for the user ends with MarkUnchanged, or closing would ask about changes nobody made.
 */
#include "ui/editor/form_editor.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/community_senders.h"
#include "common/community_text.h"
#include "common/options.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "plan/minute_clash.h"
#include "plan/schedule_store.h"
#include "publish/community_check.h"
#include "queue/post_history.h"
#include "queue/post_naming.h"
#include "ui/common/focus_ring.h"
#include "ui/common/user_prompts.h"
#include "ui/editor/community_picker.h"
#include "ui/editor/editor_logic.h"
#include "ui/editor/field_typing.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The icon comes from the parent's style, so parent must not be null; it also owns the button.
QToolButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    return button;
}

}  // namespace

// Widgets come first, then the layout and the Tab order, and the starting values last. The slots
// called along the way use widgets directly, so each call has to stay below the creation of what
// it touches: SetFromGroup needs both check boxes, UpdateTextCounter needs MemoText and
// TextCounter.
TFormEditor::TFormEditor(TMinuteLookups minutes, const TOptions& options, TVKClient& client,
                         QWidget* parent)
    : QDialog(parent), minutes_(std::move(minutes)), options_(options), client_(client) {
    setObjectName(QStringLiteral("FormEditor"));
    setWindowTitle(QStringLiteral("Редактор записи"));
    resize(631, 452);

    EditClubLink = new QLineEdit(this);
    EditClubLink->setObjectName(QStringLiteral("EditClubLink"));
    EditClubLink->setPlaceholderText(
        QStringLiteral("Название, короткое имя, ссылка или ID сообщества"));
    // The user's own communities, by name, when VK listed them.
    AttachCommunityPicker(EditClubLink);
    auto* label1 = new QLabel(QStringLiteral("Введите дату публикации:"), this);
    DateTimePicker_Date = new QDateEdit(this);
    DateTimePicker_Date->setObjectName(QStringLiteral("DateTimePicker_Date"));
    DateTimePicker_Date->setCalendarPopup(true);
    DateTimePicker_Date->setDisplayFormat(skedlo::SystemPatterns().shortDate);
    auto* label2 = new QLabel(QStringLiteral("время публикации:"), this);
    DateTimePicker_Time = new QTimeEdit(QTime(9, 0, 0), this);
    DateTimePicker_Time->setObjectName(QStringLiteral("DateTimePicker_Time"));
    // Posts are planned to the minute; seconds a post already has are kept (PickedTime).
    DateTimePicker_Time->setDisplayFormat(QStringLiteral("HH:mm"));
    // Gives PickedTime a time to compare with even if neither SetDateTime nor EditPost is called:
    // 09:00:00.
    givenTime_ = DateTimePicker_Time->time();
    // These hold typed digits that the fields do not have yet. Whoever reads the date or time for
    // good calls Finish on both first, as reject and BtnOkClick do.
    dateTyping_ = TFieldTyping::ForDate(DateTimePicker_Date);
    timeTyping_ = TFieldTyping::ForTime(DateTimePicker_Time);
    label1->setBuddy(DateTimePicker_Date);
    label2->setBuddy(DateTimePicker_Time);

    MemoText = new QPlainTextEdit(this);
    MemoText->setObjectName(QStringLiteral("MemoText"));
    ListBoxFiles = new QListWidget(this);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBoxFiles->setIconSize(QSize(48, 48));
    AttachCounter = new QLabel(this);
    AttachCounter->setObjectName(QStringLiteral("AttachCounter"));
    AttachCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PopupMenu1 = new QMenu(this);
    QAction* addImage = PopupMenu1->addAction(QStringLiteral("Добавить изображение"));
    addImage->setObjectName(QStringLiteral("PI_AddImage"));
    QAction* addMusic = PopupMenu1->addAction(QStringLiteral("Добавить аудиофайл"));
    addMusic->setObjectName(QStringLiteral("PI_AddMusic"));
    connect(addImage, &QAction::triggered, this, &TFormEditor::PI_AddImageClick);
    connect(addMusic, &QAction::triggered, this, &TFormEditor::PI_AddMusicClick);
    // The position arrives in the viewport's coordinates, as for any Qt scroll area, so it is the
    // viewport that maps it to the screen.
    connect(ListBoxFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(ListBoxFiles->viewport()->mapToGlobal(pos));
    });

    QToolButton* btnAdd =
        IconButton(this, "BtnAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Прикрепить"));
    // One menu serves this button, the button under the list and the list's context menu, so an
    // action added to it appears in all three. InstantPopup opens it on a press, as the button has
    // no action of its own.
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
    CheckBoxUserSign->setToolTip(QStringLiteral("Под записью будет указан автор — вы"));
    // Who the post goes out as is the post's own, starting from what the community's last
    // post chose. VK counts the signature only for a post in the community's name.
    CheckBoxAsCommunity = new QCheckBox(QStringLiteral("От имени сообщества"), this);
    CheckBoxAsCommunity->setObjectName(QStringLiteral("CheckBoxAsCommunity"));
    CheckBoxAsCommunity->setToolTip(
        QStringLiteral("Запись выйдет от имени сообщества; без галочки — от вашего имени"));
    // Uses toggled, which also fires when code changes the box, so the signature follows in both
    // cases.
    connect(CheckBoxAsCommunity, &QCheckBox::toggled, CheckBoxUserSign, &QWidget::setEnabled);
    SetFromGroup(options_.OPT_SendByGroup);
    // Fires on Enter or when the field loses the focus, not on each letter and not after setText.
    // That is why the constructor calls ApplyCommunitySender itself once it has filled the field.
    connect(EditClubLink, &QLineEdit::editingFinished, this, &TFormEditor::ApplyCommunitySender);
    // Uses clicked, which setChecked does not emit: only the user's own choice stops
    // ApplyCommunitySender from changing the box later, not a default set through SetFromGroup.
    connect(CheckBoxAsCommunity, &QCheckBox::clicked, this, [this] { senderChosen_ = true; });
    TextCounter = new QLabel(this);
    TextCounter->setObjectName(QStringLiteral("TextCounter"));
    TextCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(MemoText, &QPlainTextEdit::textChanged, this, &TFormEditor::UpdateTextCounter);
    // The empty text has sent no textChanged, so the first count is made by hand.
    UpdateTextCounter();
    // Photos may be dropped anywhere on the dialog, the text and the attachments included.
    setAcceptDrops(true);
    // Drag and drop over a scroll area goes to its viewport, so a filter on MemoText or
    // ListBoxFiles alone would miss it. Key presses go to the list itself, hence its second
    // filter.
    MemoText->viewport()->installEventFilter(this);
    ListBoxFiles->viewport()->installEventFilter(this);
    ListBoxFiles->installEventFilter(this);  // its keys (eventFilter)
    ListBoxFiles->setAcceptDrops(true);

    auto* btnAddAttach = new QToolButton(this);
    btnAddAttach->setObjectName(QStringLiteral("BtnAddAttach"));
    btnAddAttach->setText(QStringLiteral("Прикрепить"));
    btnAddAttach->setMenu(PopupMenu1);
    btnAddAttach->setPopupMode(QToolButton::InstantPopup);
    btnAddAttach->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BtnOk = new QPushButton(QStringLiteral("Запланировать запись"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    // Written out: Qt's native text of the key says "Return", the key itself says "Enter".
    BtnOk->setToolTip(QStringLiteral("Сохранить запись в очереди (Ctrl+Enter или Ctrl+S)"));
    QFont bold = BtnOk->font();
    bold.setBold(true);
    BtnOk->setFont(bold);
    BtnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnOk, &QPushButton::clicked, this, &TFormEditor::BtnOkClick);
    // reject is virtual, so this connection reaches TFormEditor::reject and its question about
    // unsaved changes, although it names QDialog.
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
    auto* nextSlot = new QPushButton(QStringLiteral("В ближайший свободный слот"), this);
    nextSlot->setObjectName(QStringLiteral("BtnNextSlot"));
    // Push buttons in a dialog take over Enter when they have the focus unless told otherwise;
    // Enter stays with BtnOk.
    nextSlot->setAutoDefault(false);
    nextSlot->setToolTip(QStringLiteral("Время из расписания публикаций сообщества (%1)")
                             .arg(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)
                                      .toString(QKeySequence::NativeText)));
    connect(nextSlot, &QPushButton::clicked, this, &TFormEditor::NextFreeSlotClick);
    // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter), so each
    // needs a shortcut of its own.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &TFormEditor::NextFreeSlotClick);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnAddAttach);
    bottom->addWidget(nextSlot);
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    auto* textTitle = new QHBoxLayout;
    auto* textLabel = new QLabel(QStringLiteral("&Текст записи"), this);
    textLabel->setBuddy(MemoText);
    textTitle->addWidget(textLabel);
    textTitle->addStretch();
    textTitle->addWidget(TextCounter);
    layout->addLayout(textTitle);
    // Spare height is shared 3 to 2 between the text and the attachments.
    layout->addWidget(MemoText, 3);
    auto* attachTitle = new QHBoxLayout;
    attachTitle->addWidget(
        new QLabel(QStringLiteral("Список приложений (фотографии можно перетащить сюда)"), this));
    attachTitle->addStretch();
    attachTitle->addWidget(AttachCounter);
    layout->addLayout(attachTitle);
    layout->addLayout(attachments, 2);
    layout->addWidget(EditLink);
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBoxAsCommunity);  // first: the signature depends on it
    flags->addSpacing(16);
    flags->addWidget(CheckBoxUserSign);
    flags->addStretch();
    layout->addLayout(flags);
    layout->addLayout(bottom);

    // Tab goes from the community straight to the text, the way a post is written: then the
    // photos, the link, the options and the buttons; the date and time come last and are one
    // Tab each (TFieldTyping). In the text Tab moves on too (Ctrl+Tab would not reach a tab
    // character in a post anyway).
    MemoText->setTabChangesFocus(true);
    QWidget* order[] = {EditClubLink,
                        MemoText,
                        ListBoxFiles,
                        btnAdd,
                        btnDel,
                        btnUp,
                        btnDown,
                        btnAddAttach,
                        EditLink,
                        CheckBoxAsCommunity,
                        CheckBoxUserSign,
                        nextSlot,
                        BtnOk,
                        BtnClose,
                        DateTimePicker_Date,
                        DateTimePicker_Time};
    // Links neighbours pair by pair from the front, since each call places the second widget right
    // after the first. A new widget that takes the focus belongs in the array, or its place in the
    // Tab order is left to the order of creation.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Saving from anywhere in the dialog, the text included, where Enter is a new line.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        // Shortcuts of the dialog work even while BtnOk is disabled; the checking_ test in
        // BtnOkClick is what stops a second save during a check.
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &TFormEditor::BtnOkClick);
    }

    // FormCreate: a new post starts with the community last confirmed, and the cursor where
    // the user types next.
    // It shows by its name: a bare number is easily taken for something else than the
    // community the post will go to.
    EditClubLink->setText(CommunityFieldShows(ReadRegString(QStringLiteral("ClubLink"))));
    ApplyCommunitySender();
    UpdateAttachCounter();
    TFocusRing::Attach(this);
    (EditClubLink->text().isEmpty() ? static_cast<QWidget*>(EditClubLink) : MemoText)->setFocus();
    // Comes last so that the community and sender filled in above count as the starting state: a
    // new editor closed untouched asks nothing.
    MarkUnchanged();
}

TFormEditor::~TFormEditor() {
    // The community field loses the focus while QDialog's part is torn down: its signal must
    // not reach this part, already gone.
    EditClubLink->disconnect(this);
}

// Reads the field anew on each call, so an earlier result no longer holds once the text changes.
// BtnOkClick therefore hands its own copy on to the callback.
TTypedCommunity TFormEditor::TypedCommunity() const {
    return ReadCommunityField(EditClubLink->text());
}

// Works without asking VK, so only text that already reads as an id will do; anything else ends in
// the message below. The date and time change only when a slot is found.
void TFormEditor::NextFreeSlotClick() {
    const TTypedCommunity typed = TypedCommunity();
    const QString& id = typed.value;
    QString problem;
    if (typed.kind != TTypedCommunity::Id) {
        problem = QStringLiteral(
            "Расписание публикаций берётся для известного сообщества: укажите его название, "
            "ID или ссылку вида vk.com/club123");
    } else {
        const plan::TPostingSchedule schedule = plan::ScheduleOf(id);
        // The search starts from the present moment, not from the date in the field. An edited
        // post passes its own IDx along with the community, a new one an empty string.
        const std::optional<QDateTime> slot = plan::NextFreeSlot(
            schedule, minutes_.taken(id, EditorMode ? EditIDx : QString()),
            skedlo::Now());
        const QString community = CommunityNaming(id, TCommunityNames::Instance().NameOf(id));
        // Tested before the missing slot, so that a community without a schedule is sent to the
        // settings rather than told that the year is full.
        if (schedule.IsEmpty()) {
            problem = QStringLiteral(
                          "У сообщества %1 нет расписания публикаций: задайте его в "
                          "«Настройки → Расписание публикаций»")
                          .arg(community);
        } else if (!slot) {
            problem = QStringLiteral(
                          "В расписании сообщества %1 на год вперёд нет свободного "
                          "слота")
                          .arg(community);
        } else {
            // A change like any other: the question about unsaved changes sees it.
            DateTimePicker_Date->setDate(slot->date());
            DateTimePicker_Time->setTime(slot->time());
            // Without this, KeptTime could bring back old seconds: with 12:00:30 in givenTime_ and
            // a slot at 12:00:00, the post would be set to 12:00:30.
            givenTime_ = slot->time();
            return;
        }
    }
    skedlo::ShowMessage(this, problem, skedlo::PromptIcon::Information);
}

// Meant for filling the dialog before the user starts: whatever else the fields hold at this
// moment becomes part of the unchanged state too.
void TFormEditor::SetDateTime(const QDateTime& when) {
    DateTimePicker_Date->setDate(when.date());
    DateTimePicker_Time->setTime(when.time());
    givenTime_ = when.time();
    MarkUnchanged();
}

QDate TFormEditor::PickedDate() const {
    return DateTimePicker_Date->date();
}
// Relies on givenTime_ being set wherever code sets the time field, as the constructor,
// SetDateTime, NextFreeSlotClick and EditPost each do. A new place that sets the field has to do
// the same.
QTime TFormEditor::PickedTime() const {
    return KeptTime(DateTimePicker_Time->time(), givenTime_);
}

// Finish has to run first where half-typed dates or times matter; this function only reads the
// fields and changes nothing.
TEditorInput TFormEditor::CurrentInput() const {
    TEditorInput input;
    input.clubText = EditClubLink->text().trimmed();
    input.date = PickedDate();
    input.time = PickedTime();
    // The text widget separates lines with a single \n, while the post carries \r\n.
    // UpdateTextCounter counts before this step: "a\nb" is counted from 3 characters and stored as
    // 4.
    input.message = MemoText->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    input.attaches = Attaches_;
    input.link = EditLink->text();
    input.sign = CheckBoxUserSign->isChecked();
    input.fromGroup = CheckBoxAsCommunity->isChecked();
    return input;
}

void TFormEditor::MarkUnchanged() {
    unchanged_ = CurrentInput();
}

// Compares values field by field and does not record that something was touched, so typing a word
// and deleting it again leaves no change. A changed signature box counts even while it is
// disabled.
bool TFormEditor::HasChanges() const {
    return CurrentInput() != unchanged_;
}

// The way out for the Close button, Esc and the window's own close button, since QDialog sends all
// of them here. Returning without calling QDialog::reject keeps the dialog open with everything in
// it.
void TFormEditor::reject() {
    // What is being typed into the date or time counts as a change too.
    dateTyping_->Finish();
    // Both must finish before HasChanges, which reads the values of the fields and not the digits
    // still being typed. If the property below was never set, it reads as false and the question
    // is asked.
    timeTyping_->Finish();
    // The program is ending (a signal, the session's end): nothing may wait for an answer.
    const bool terminating = qApp->property("skedloTerminating").toBool();
    if (!terminating && HasChanges() &&
        !skedlo::AskYesNo(this, QStringLiteral("Закрыть редактор без сохранения изменений?"))) {
        return;
    }
    QDialog::reject();
}

// Replaces the whole content of the dialog, the attachments included. The item is kept in
// original_ because ConfirmFreeMinute later compares the community and minute with it.
void TFormEditor::EditPost(const TMyVKItems& item) {
    EditorMode = true;
    original_ = item;
    EditIDx = item.IDx;
    EditClubLink->setText(CommunityFieldText(item.ClubID, KnownCommunities()));
    EditLink->setText(item.UserLink);
    CheckBoxUserSign->setChecked(item.UserSign);
    // A post that does not say who it goes out as takes the general option; a stored false is a
    // real choice and stays false.
    SetFromGroup(item.FromGroup.value_or(options_.OPT_SendByGroup));
    DateTimePicker_Date->setDate(item.UserDate);
    DateTimePicker_Time->setTime(item.UserTime);
    givenTime_ = item.UserTime;
    MemoText->setPlainText(item.UserMSG);
    // The list shows what Attaches_ holds, so both are emptied together before AppendAttachLine
    // adds the post's attachments.
    Attaches_.clear();
    ListBoxFiles->clear();
    for (const TVKAttaches& attach : item.UserAttach) AppendAttachLine(attach);
    UpdateAttachCounter();
    MemoText->setFocus();
    // Has to follow all the setters above. The snapshot is read back from the widgets, so any
    // change they make to the text, such as to its line ends, is on both sides of the comparison.
    MarkUnchanged();
}

void TFormEditor::ApplyCommunitySender() {
    // A new post takes its community's default until the user sets it himself.
    if (EditorMode || senderChosen_) return;
    // Only text that reads as an id has a sender to look up. For a short name VK would have to
    // resolve, the box stays as it was.
    const TTypedCommunity typed = TypedCommunity();
    if (typed.kind == TTypedCommunity::Id)
        SetFromGroup(TCommunitySenders::Instance().FromGroupFor(typed.value, options_));
}

void TFormEditor::SetFromGroup(bool fromGroup) {
    CheckBoxAsCommunity->setChecked(fromGroup);
    // Not left to the toggled signal, which is silent when the value stays the same: the box
    // starts unticked, so a first call with false would leave the signature enabled.
    CheckBoxUserSign->setEnabled(fromGroup);
}

// Fills the fields as for an edit, then drops the ties to the source post, so ConfirmFreeMinute
// treats the copy as new and checks its minute even if nothing was changed. The snapshot EditPost
// took remains, and an untouched copy closes without a question.
void TFormEditor::StartAsCopyOf(const TMyVKItems& item) {
    EditPost(item);
    EditorMode = false;
    original_ = {};
    EditIDx.clear();
}

void TFormEditor::UpdateTextCounter() {
    const int length = PostTextLength(MemoText->toPlainText());
    TextCounter->setText(TextCounterText(length));
    // A text exactly at the limit is still within it; the first character beyond turns the counter
    // red.
    const bool over = length > kWallPostTextLimit;
    TextCounter->setStyleSheet(over ? QStringLiteral("color: #c62828; font-weight: bold;")
                                    : QStringLiteral("color: #6b6b6b;"));
    TextCounter->setToolTip(over ? QStringLiteral("Текст длиннее, чем ВКонтакте принимает в "
                                                  "записи на стене: сократите его")
                                 : QStringLiteral("Символов в тексте из допустимых ВКонтакте"));
}

void TFormEditor::BtnOkClick() {
    if (checking_) return;
    // Saved by a key from within the date or time: what is typed there counts.
    dateTyping_->Finish();
    timeTyping_->Finish();
    // Taken once, after both Finish calls, and captured by value below: the post is built from
    // what the dialog held at the click, which is also what was checked.
    const TEditorInput input = CurrentInput();
    const QString problem = CheckEditorInput(input);
    if (!problem.isEmpty()) {
        skedlo::ShowMessage(this, problem, skedlo::PromptIcon::Information);
        return;
    }
    const TTypedCommunity typed = TypedCommunity();
    if (typed.kind == TTypedCommunity::Refused) {
        skedlo::ShowMessage(this, typed.message, skedlo::PromptIcon::Information);
        EditClubLink->setFocus();
        return;
    }
    // The community is checked with VK off the window's thread; the dialog stays usable and
    // says what it waits for.
    checking_ = true;
    BtnOk->setEnabled(false);
    BtnOk->setText(QStringLiteral("Проверяем сообщество…"));
    // A community found by its name is checked by its id: VK would not know the name.
    CheckCommunityAsync(typed.value, client_.AccessToken, this,
                        [this, input, typed](const TCommunityCheck& check) {
                            // Restored before the result is handled, because a refused community
                            // or a declined minute leaves the dialog open, and the user must be
                            // able to save again.
                            checking_ = false;
                            BtnOk->setEnabled(true);
                            BtnOk->setText(QStringLiteral("Запланировать запись"));
                            FinishWithCommunity(input, typed, check);
                        });
}

// Returns true when saving may go on. A new post is always looked up; an edited one only if its
// community or minute changed, for example from 09:15 to 09:20. The community is compared by the
// id from the check, not by the typed text.
bool TFormEditor::ConfirmFreeMinute(const TEditorInput& input, const QString& clubId) {
    // An edit that keeps its community and minute was asked about when it got there.
    const bool moved = !EditorMode || original_.ClubID != clubId ||
                       plan::MinuteKey(original_.UserDate, original_.UserTime) !=
                           plan::MinuteKey(input.date, input.time);
    if (!moved) return true;
    // The answer is the text of the question itself; empty means there is nothing to ask.
    const QString clash =
        minutes_.clash(clubId, input.date, input.time, EditorMode ? EditIDx : QString());
    if (clash.isEmpty()) return true;
    if (skedlo::AskYesNo(this, clash, QStringLiteral("Время занято")))
        return true;
    DateTimePicker_Time->setFocus();
    return false;
}

// Nothing is stored until the community is accepted and the minute confirmed, so a refusal at
// either step leaves the settings as they were and the dialog open.
void TFormEditor::FinishWithCommunity(const TEditorInput& input, const TTypedCommunity& typed,
                                      const TCommunityCheck& check) {
    if (!check.Accepted()) {
        skedlo::ShowMessage(this, check.message, skedlo::PromptIcon::Information);
        EditClubLink->setFocus();
        return;
    }
    if (!ConfirmFreeMinute(input, check.id)) return;
    // The next new editor reads this setting in its constructor. The sender remembered below comes
    // back through ApplyCommunitySender when the same community is entered.
    WriteRegString(QStringLiteral("ClubLink"), CommunityTextToKeep(input.clubText, typed));
    TCommunitySenders::Instance().Remember(check.id, input.fromGroup);
    // Photos are copied only here, after the last question, so an editor that is cancelled leaves
    // no copies in the data folder. post_ is filled before accept ends the dialog.
    post_ = AssemblePost(input, check.id, options_.OPT_SaveAppDataFiles);
    accept();
}
