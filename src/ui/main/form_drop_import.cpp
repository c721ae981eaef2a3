#include "ui/main/form_drop_import.h"

#include "common/community_text.h"
#include "common/local_time.h"
#include "publish/community_check.h"
#include "ui/common/user_prompts.h"
#include "vkapi/photo_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

const QList<std::pair<QString, int>> kSpacings = {{QStringLiteral("30 минут"), 30},
                                                  {QStringLiteral("1 час"), 60},
                                                  {QStringLiteral("2 часа"), 120},
                                                  {QStringLiteral("3 часа"), 180},
                                                  {QStringLiteral("Сутки"), 24 * 60}};

// The spacing item that stands for the community's posting schedule.
constexpr int kByScheduleData = 0;

QString PostsWord(qsizetype n) {
    if (n % 10 == 1 && n % 100 != 11) return QStringLiteral("запись");
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return QStringLiteral("записи");
    return QStringLiteral("записей");
}

}  // namespace

QString DroppedPostSummary(const TDroppedPost& post) {
    QString first;
    for (const QString& line : post.text.split(u'\n')) {
        first = line.trimmed();
        if (!first.isEmpty()) break;
    }
    if (first.size() > 70) first = first.left(67) + QStringLiteral("…");
    int photos = 0;
    for (const TVKAttaches& attach : post.attaches) photos += attach.AttachType == u"photo";
    QString summary = first.isEmpty() ? QStringLiteral("(без текста)") : first;
    if (photos > 0) summary += QStringLiteral(" · фото: %1").arg(photos);
    return summary;
}

TFormDropImport::TFormDropImport(const QList<TDroppedPost>& posts, const QString& clubText,
                                 const QDateTime& first, const QString& token, QWidget* parent)
    : QDialog(parent), found_(posts), token_(token) {
    setObjectName(QStringLiteral("FormDropImport"));
    setWindowTitle(QStringLiteral("Добавление файлов"));
    resize(560, 420);

    PostList = new QListWidget(this);
    PostList->setObjectName(QStringLiteral("PostList"));
    // The community last chosen shows by its name, as in the editor.
    EditClub = new QLineEdit(CommunityFieldShows(clubText), this);
    EditClub->setObjectName(QStringLiteral("EditClub"));
    EditClub->setPlaceholderText(
        QStringLiteral("Название, ID, короткое имя или ссылка на сообщество"));
    FirstDate = new QDateEdit(first.date(), this);
    FirstDate->setObjectName(QStringLiteral("FirstDate"));
    FirstDate->setCalendarPopup(true);
    FirstDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    FirstTimeOfDay = new QTimeEdit(QTime(first.time().hour(), first.time().minute()), this);
    FirstTimeOfDay->setObjectName(QStringLiteral("FirstTimeOfDay"));
    FirstTimeOfDay->setDisplayFormat(QStringLiteral("HH:mm"));
    Spacing = new QComboBox(this);
    Spacing->setObjectName(QStringLiteral("Spacing"));
    for (const auto& [name, minutes] : kSpacings) Spacing->addItem(name, minutes);
    Spacing->setCurrentIndex(1);

    auto* when = new QHBoxLayout;
    when->addWidget(FirstDate);
    when->addWidget(FirstTimeOfDay);
    when->addStretch();
    qsizetype images = 0;
    for (const TDroppedPost& post : posts) images += IsImagePost(post) ? post.attaches.size() : 0;
    ImagesInOnePost = new QCheckBox(QStringLiteral("Все &изображения — в одну запись"), this);
    ImagesInOnePost->setObjectName(QStringLiteral("ImagesInOnePost"));
    ImagesInOnePost->setVisible(images >= 2);
    ImagesNote = new QLabel(this);
    ImagesNote->setObjectName(QStringLiteral("ImagesNote"));
    ImagesNote->setWordWrap(true);
    ImagesNote->hide();
    if (images > kMaxMediaPerPost) {
        const qsizetype made = (images + kMaxMediaPerPost - 1) / kMaxMediaPerPost;
        const qsizetype last = images - (made - 1) * kMaxMediaPerPost;
        QString note = QStringLiteral(
                           "Изображений %1, а ВКонтакте принимает в записи не больше %2: "
                           "получится %3 %4 по %2 изображений")
                           .arg(images)
                           .arg(kMaxMediaPerPost)
                           .arg(made)
                           .arg(PostsWord(made));
        if (last < kMaxMediaPerPost) note += QStringLiteral(", в последней — %1").arg(last);
        ImagesNote->setText(note);
    }
    connect(ImagesInOnePost, &QCheckBox::toggled, this, &TFormDropImport::ShowPosts);

    // A label of a form row is a mnemonic only with its field as buddy: a row of several
    // fields gets its label made here.
    auto* firstLabel = new QLabel(QStringLiteral("&Первая запись:"), this);
    firstLabel->setBuddy(FirstDate);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Сообщество:"), EditClub);
    form->addRow(firstLabel, when);
    form->addRow(QStringLiteral("П&ромежуток:"), Spacing);
    form->addRow(ImagesInOnePost);
    form->addRow(ImagesNote);
    auto* buttons = new QDialogButtonBox(this);
    BtnOk = buttons->addButton(QStringLiteral("Добавить"), QDialogButtonBox::AcceptRole);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // "Добавить" checks first; the box's accepted() would close at once.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(BtnOk, &QPushButton::clicked, this, &TFormDropImport::OkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    foundLabel_ = new QLabel(this);
    foundLabel_->setObjectName(QStringLiteral("FoundLabel"));
    foundLabel_->setBuddy(PostList);
    layout->addWidget(foundLabel_);
    layout->addWidget(PostList, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setTabOrder(EditClub, FirstDate);
    setTabOrder(FirstDate, FirstTimeOfDay);
    setTabOrder(FirstTimeOfDay, Spacing);
    setTabOrder(Spacing, ImagesInOnePost);
    setTabOrder(ImagesInOnePost, BtnOk);
    ShowPosts();
    EditClub->setFocus();
}

QList<TDroppedPost> TFormDropImport::Posts() const {
    return ImagesInOnePost->isChecked() ? GatherImages(found_, kMaxMediaPerPost) : found_;
}

void TFormDropImport::ShowPosts() {
    const QList<TDroppedPost> posts = Posts();
    PostList->clear();
    for (const TDroppedPost& post : posts) PostList->addItem(DroppedPostSummary(post));
    foundLabel_->setText(QStringLiteral("Записей: %1").arg(posts.size()));
    ImagesNote->setVisible(ImagesInOnePost->isChecked() && !ImagesNote->text().isEmpty());
}

QString TFormDropImport::ClubText() const {
    return CommunityTextToKeep(EditClub->text(), ReadCommunityField(EditClub->text()));
}

QDateTime TFormDropImport::FirstTime() const {
    const QTime t = FirstTimeOfDay->time();
    return LocalMoment(FirstDate->date(), QTime(t.hour(), t.minute()));
}

int TFormDropImport::SpacingMinutes() const {
    return Spacing->currentData().toInt();
}

bool TFormDropImport::BySchedule() const {
    return Spacing->currentData().toInt() == kByScheduleData;
}

void TFormDropImport::SetNextSlotOf(TNextSlotOf nextSlotOf) {
    nextSlotOf_ = std::move(nextSlotOf);
    connect(EditClub, &QLineEdit::textChanged, this, &TFormDropImport::OfferSchedule,
            Qt::UniqueConnection);
    OfferSchedule();
}

void TFormDropImport::OfferSchedule() {
    const TTypedCommunity ref = ReadCommunityField(EditClub->text());
    const std::optional<QDateTime> next =
        nextSlotOf_ && ref.kind == TTypedCommunity::Id ? nextSlotOf_(ref.value) : std::nullopt;
    const int item = Spacing->findData(kByScheduleData);
    if (!next) {
        if (item < 0) return;
        const bool wasChosen = Spacing->currentIndex() == item;
        Spacing->removeItem(item);
        if (wasChosen) Spacing->setCurrentIndex(Spacing->findData(60));
        scheduleShownFor_.clear();
        return;
    }
    if (item < 0) Spacing->addItem(QStringLiteral("По расписанию сообщества"), kByScheduleData);
    Spacing->setCurrentIndex(Spacing->findData(kByScheduleData));
    // The first time proposed is the next free slot, once per community typed.
    if (scheduleShownFor_ == ref.value) return;
    scheduleShownFor_ = ref.value;
    FirstDate->setDate(next->date());
    FirstTimeOfDay->setTime(QTime(next->time().hour(), next->time().minute()));
}

void TFormDropImport::OkClick() {
    if (checking_) return;
    if (EditClub->text().trimmed().isEmpty()) {
        skedlo::ShowMessage(this, QStringLiteral("Укажите сообщество, в которое добавить записи"),
                            skedlo::PromptIcon::Information, windowTitle());
        EditClub->setFocus();
        return;
    }
    const QTime time = FirstTimeOfDay->time();
    if (!LocalClockShows(FirstDate->date(), QTime(time.hour(), time.minute()))) {
        skedlo::ShowMessage(this,
                            QStringLiteral("Времени %1 в этот день нет: часы переводятся вперёд. "
                                           "Выберите другое время.")
                                .arg(time.toString(QStringLiteral("HH:mm"))),
                            skedlo::PromptIcon::Information, windowTitle());
        FirstTimeOfDay->setFocus();
        return;
    }
    const TTypedCommunity typed = ReadCommunityField(EditClub->text());
    if (typed.kind == TTypedCommunity::Refused) {
        skedlo::ShowMessage(this, typed.message, skedlo::PromptIcon::Information, windowTitle());
        EditClub->setFocus();
        return;
    }
    checking_ = true;
    BtnOk->setEnabled(false);
    BtnOk->setText(QStringLiteral("Проверяем сообщество…"));
    // A community found by its name is checked by its id: VK would not know the name.
    CheckCommunityAsync(typed.value, token_, this,
                        [this](const TCommunityCheck& check) { Checked(check); });
}

void TFormDropImport::Checked(const TCommunityCheck& check) {
    checking_ = false;
    BtnOk->setEnabled(true);
    BtnOk->setText(QStringLiteral("Добавить"));
    if (!check.Accepted()) {
        skedlo::ShowMessage(this, check.message, skedlo::PromptIcon::Information, windowTitle());
        EditClub->setFocus();
        return;
    }
    clubId_ = check.id;
    accept();
}
