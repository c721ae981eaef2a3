#include "ui/plan/form_posting_slots.h"

#include "common/clock.h"
#include "common/product_config.h"
#include "common/regional_format.h"
#include "common/user_communities.h"
#include "plan/schedule_store.h"
#include "queue/post_history.h"
#include "ui/common/user_prompts.h"
#include "vkapi/community_ref.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char16_t* const kDayNames[] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};

QString TimesText(const std::vector<QTime>& times) {
    QStringList words;
    for (const QTime& time : times) words << time.toString(QStringLiteral("HH:mm"));
    return words.join(QStringLiteral(", "));
}

}  // namespace

TFormPostingSlots::TFormPostingSlots(const TMyPostHistory& queue, const TCommunityNameOf& nameOf,
                                     QWidget* parent)
    : QDialog(parent), queue_(queue), nameOf_(nameOf) {
    setObjectName(QStringLiteral("FormPostingSlots"));
    setWindowTitle(QStringLiteral("Расписание публикаций"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("SlotCommunities"));
    list_->setMinimumWidth(260);
    newCommunity_ = new QLineEdit(this);
    newCommunity_->setObjectName(QStringLiteral("SlotNewCommunity"));
    newCommunity_->setPlaceholderText(QStringLiteral("id или ссылка на сообщество"));
    auto* add = new QPushButton(QStringLiteral("Добавить"), this);
    add->setObjectName(QStringLiteral("SlotAddCommunity"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(newCommunity_, 1);
    addRow->addWidget(add);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("&Сообщества:"), this));
    static_cast<QLabel*>(left->itemAt(0)->widget())->setBuddy(list_);
    left->addWidget(list_, 1);
    left->addLayout(addRow);

    auto* dayRow = new QHBoxLayout;
    for (int d = 0; d < 7; ++d) {
        days_[d] = new QCheckBox(QString::fromUtf16(kDayNames[d]), this);
        days_[d]->setObjectName(QStringLiteral("SlotDay%1").arg(d + 1));
        dayRow->addWidget(days_[d]);
        connect(days_[d], &QCheckBox::toggled, this, [this] {
            StoreDraft();
            ShowPreview();
        });
    }
    times_ = new QLineEdit(this);
    times_->setObjectName(QStringLiteral("SlotTimes"));
    times_->setPlaceholderText(QStringLiteral("например 09:00, 13:00, 19:00"));
    connect(times_, &QLineEdit::textEdited, this, [this] {
        StoreDraft();
        ShowPreview();
    });
    // A day that differs: its own line, used in place of the common times on that day.
    auto* ownTimes = new QGridLayout;
    for (int d = 0; d < 7; ++d) {
        dayTimes_[d] = new QLineEdit(this);
        dayTimes_[d]->setObjectName(QStringLiteral("SlotDayTimes%1").arg(d + 1));
        dayTimes_[d]->setPlaceholderText(QStringLiteral("как для всех дней"));
        auto* label = new QLabel(QString::fromUtf16(kDayNames[d]) + u':', this);
        label->setBuddy(dayTimes_[d]);
        ownTimes->addWidget(label, d, 0);
        ownTimes->addWidget(dayTimes_[d], d, 1);
        connect(dayTimes_[d], &QLineEdit::textEdited, this, [this] {
            StoreDraft();
            ShowPreview();
        });
    }
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("SlotPreview"));
    preview_->setWordWrap(true);
    preview_->setMinimumHeight(60);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Дни недели:"), dayRow);
    auto* timesLabel = new QLabel(QStringLiteral("&Время:"), this);
    timesLabel->setBuddy(times_);
    form->addRow(timesLabel, times_);
    form->addRow(new QLabel(QStringLiteral("Своё время дня (пусто — как для всех):"), this));
    form->addRow(ownTimes);
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(preview_);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("SlotSave"));
    save->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Дни и время, когда выходят записи каждого сообщества. Кнопка «В ближайший "
                       "свободный слот» в редакторе, дублирование записи и перетаскивание файлов "
                       "берут время отсюда."),
        this));
    static_cast<QLabel*>(layout->itemAt(0)->widget())->setWordWrap(true);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormPostingSlots::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TFormPostingSlots::AddCommunity);
    connect(newCommunity_, &QLineEdit::returnPressed, this, &TFormPostingSlots::AddCommunity);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        current_ = list_->item(row)->data(Qt::UserRole).toString();
        ShowDraft();
    });
    resize(720, 560);

    // The queue's communities and the scheduled ones, each with the schedule it has.
    // The user's own communities first, then the queue's and the scheduled ones.
    QStringList ids;
    for (const TKnownCommunity& community : usercommunities::CurrentList()) ids << community.id;
    for (const QString& id : plan::ScheduledCommunities())
        if (!ids.contains(id)) ids << id;
    for (const TMyVKItems& item : queue_.Items())
        if (!item.ClubID.isEmpty() && !ids.contains(item.ClubID)) ids << item.ClubID;
    for (const QString& id : ids) {
        const plan::TPostingSchedule schedule = plan::ScheduleOf(id);
        TDraft draft{schedule.weekdays, TimesText(schedule.times), {}};
        for (int d = 1; d <= 7; ++d)
            if (schedule.HasOwnTimes(d))
                draft.dayTimes[size_t(d - 1)] = TimesText(schedule.dayTimes[size_t(d - 1)]);
        drafts_.insert(id, draft);
        auto* item = new QListWidgetItem(Label(id), list_);
        item->setData(Qt::UserRole, id);
    }
    if (list_->count() > 0) list_->setCurrentRow(0);
    ShowDraft();
    list_->setFocus();
}

QString TFormPostingSlots::Label(const QString& clubId) const {
    const QString name = nameOf_ ? nameOf_(clubId) : QString();
    return name.isEmpty() ? clubId : name + QStringLiteral(" (") + clubId + u')';
}

void TFormPostingSlots::SelectCommunity(const QString& clubId) {
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() != clubId) continue;
        list_->setCurrentRow(row);
        return;
    }
    drafts_.insert(clubId, {});
    auto* item = new QListWidgetItem(Label(clubId), list_);
    item->setData(Qt::UserRole, clubId);
    list_->setCurrentItem(item);
}

void TFormPostingSlots::AddCommunity() {
    const TCommunityRef ref =
        ParseCommunityText(newCommunity_->text(), ProductSetting(QStringLiteral("VKWebHost")));
    if (ref.kind != TCommunityRef::Id) {
        skedlo::ShowMessage(this,
                            QStringLiteral("Укажите сообщество его номером (id) или ссылкой "
                                           "вида vk.com/club123"),
                            skedlo::PromptIcon::Information);
        newCommunity_->setFocus();
        return;
    }
    newCommunity_->clear();
    SelectCommunity(ref.value);
    days_[0]->setFocus();
}

void TFormPostingSlots::ShowDraft() {
    showing_ = true;
    const TDraft draft = drafts_.value(current_);
    const bool any = !current_.isEmpty();
    for (int d = 0; d < 7; ++d) {
        days_[d]->setEnabled(any);
        days_[d]->setChecked((draft.weekdays >> d) & 1u);
        dayTimes_[d]->setText(draft.dayTimes[size_t(d)]);
    }
    times_->setEnabled(any);
    times_->setText(draft.times);
    EnableDayTimes();
    showing_ = false;
    ShowPreview();
}

void TFormPostingSlots::StoreDraft() {
    if (showing_ || current_.isEmpty()) return;
    TDraft draft;
    for (int d = 0; d < 7; ++d)
        if (days_[d]->isChecked()) draft.weekdays |= 1u << d;
    draft.times = times_->text();
    for (int d = 0; d < 7; ++d) draft.dayTimes[size_t(d)] = dayTimes_[d]->text();
    drafts_.insert(current_, draft);
    EnableDayTimes();
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(Qt::UserRole).toString() == current_)
            list_->item(row)->setText(Label(current_));
    }
}

void TFormPostingSlots::EnableDayTimes() {
    // Only a ticked day has times of its own.
    for (int d = 0; d < 7; ++d)
        dayTimes_[d]->setEnabled(!current_.isEmpty() && days_[d]->isChecked());
}

void TFormPostingSlots::ShowPreview() {
    if (current_.isEmpty()) {
        preview_->setText(QStringLiteral("Добавьте сообщество, чтобы задать его расписание."));
        return;
    }
    const TDraft draft = drafts_.value(current_);
    QString error;
    const plan::TPostingSchedule schedule =
        plan::ParseSchedule(draft.weekdays, draft.times, draft.dayTimes, &error);
    if (!error.isEmpty()) return preview_->setText(error);
    if (schedule.IsEmpty()) {
        return preview_->setText(
            QStringLiteral("Расписания нет: новые записи предлагаются с шагом из настроек."));
    }
    const std::vector<QDateTime> next =
        plan::FreeSlots(schedule, plan::TakenMinutesOf(queue_, current_), skedlo::Now(), 3);
    QStringList when;
    for (const QDateTime& slot : next)
        when << skedlo::FormatDateTimeForPeople(slot, skedlo::SystemPatterns());
    preview_->setText(plan::ScheduleText(schedule) + QStringLiteral("\nБлижайшие свободные: ") +
                      when.join(QStringLiteral("; ")));
}

void TFormPostingSlots::accept() {
    StoreDraft();
    // Every schedule is read before anything is kept: a wrong time names its community.
    QHash<QString, plan::TPostingSchedule> schedules;
    for (auto it = drafts_.cbegin(); it != drafts_.cend(); ++it) {
        QString error;
        const plan::TPostingSchedule schedule =
            plan::ParseSchedule(it->weekdays, it->times, it->dayTimes, &error);
        if (!error.isEmpty()) {
            SelectCommunity(it.key());
            skedlo::ShowMessage(this, Label(it.key()) + QStringLiteral(": ") + error,
                                skedlo::PromptIcon::Information);
            // The line that holds the bad time takes the focus.
            auto reads = [](const QLineEdit* line) {
                QString lineError;
                plan::ParseSlotTimes(line->text(), &lineError);
                return lineError.isEmpty();
            };
            QLineEdit* wrong = times_;
            for (int d = 0; d < 7 && reads(times_); ++d) {
                if (days_[d]->isChecked() && !reads(dayTimes_[d])) {
                    wrong = dayTimes_[d];
                    break;
                }
            }
            wrong->setFocus();
            return;
        }
        if (schedule != plan::ScheduleOf(it.key())) schedules.insert(it.key(), schedule);
    }
    for (auto it = schedules.cbegin(); it != schedules.cend(); ++it) {
        if (!plan::KeepSchedule(it.key(), it.value())) {
            skedlo::ShowMessage(this,
                                QStringLiteral("Не удалось сохранить расписание в файл %1")
                                    .arg(QStringLiteral("communities.json")),
                                skedlo::PromptIcon::Warning);
            return;
        }
    }
    QDialog::accept();
}
