#include "ui/main/form_settings.h"
#include "common/app_paths.h"
#include "common/write_failure.h"
#include "ui/common/user_prompts.h"

#include "common/autostart.h"
#include "common/options.h"
#include "common/options_storage.h"
#include "ui/common/app_icon.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QTimeEdit* TimePicker(QWidget* parent, const char* name) {
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& caption,
                 const QList<QWidget*>& rows, QLayout* extra = nullptr) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(group);
    for (QWidget* row : rows) column->addWidget(row);
    if (extra != nullptr) column->addLayout(extra);
    column->addStretch();
    return group;
}

}  // namespace

TFormSettings::TFormSettings(TOptions& options, const QDateTime& lastPostDT, QWidget* parent)
    : QDialog(parent), options_(options), lastPostDT_(lastPostDT) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Настройки Skedlo"));
    resize(742, 353);

    CheckBox_SendByGroup =
        Check(this, "CheckBox_SendByGroup", QStringLiteral("От имени сообщества по умолчанию"));
    CheckBox_SendByGroup->setToolTip(
        QStringLiteral("У каждой записи своя галочка «От имени сообщества» в редакторе; новая "
                       "запись берёт её из прошлой записи того же сообщества. Эта настройка — "
                       "для сообществ без таких записей и для записей, созданных раньше"));
    CheckBox_DelOnSend = Check(this, "CheckBox_DelOnSend",
                               QStringLiteral("Удалять отправленные записи сразу после отправки"));
    CheckBox_SaveDelPosted = Check(this, "CheckBox_SaveDelPosted",
                                   QStringLiteral("Удалять отправленные записи при сохранении"));
    CheckBox_SaveAppdataFiles =
        Check(this, "CheckBox_SaveAppdataFiles", QStringLiteral("Сохранять файлы до отправки"));
    CheckBox_SaveDT =
        Check(this, "CheckBox_SaveDT", QStringLiteral("Сохранять последнюю дату и время"));
    CheckBox_AddHour = Check(this, "CheckBox_AddHour",
                             QStringLiteral("Добавлять 1 час к дате и времени при планировании"));
    CheckBox_UseDayStartEnd =
        Check(this, "CheckBox_UseDayStartEnd", QStringLiteral("Использовать начало и конец дня"));
    LabelTimeS = new QLabel(QStringLiteral("Время начала и конца дня:"), this);
    LabelTimeS->setObjectName(QStringLiteral("LabelTimeS"));
    TimePickerStart = TimePicker(this, "TimePickerStart");
    TimePickerEnd = TimePicker(this, "TimePickerEnd");
    CheckBox_SaveOnClose = Check(this, "CheckBox_SaveOnClose",
                                 QStringLiteral("Сохранять записи при закрытии программы"));
    CheckBox_CloseToTray = Check(this, "CheckBox_CloseToTray",
                                 QStringLiteral("Скрывать программу в трей при закрытии"));
    CheckBox_DragDropFinish =
        Check(this, "CheckBox_DragDropFinish",
              QStringLiteral("Показывать сообщение после перетаскивания файлов"));
    CheckBox_SaveLog =
        Check(this, "CheckBox_SaveLog", QStringLiteral("Сохранять лог работы для разработчиков"));
    CheckBox_Autostart =
        Check(this, "CheckBox_Autostart", QStringLiteral("Запускать вместе с системой"));
    CheckBox_VKPostponed =
        Check(this, "CheckBox_VKPostponed",
              QStringLiteral("Передавать записи в отложенные ВКонтакте (выйдут и при выключенном "
                             "компьютере)"));

    SpinMissedTolerance = new QSpinBox(this);
    SpinMissedTolerance->setObjectName(QStringLiteral("SpinMissedTolerance"));
    SpinMissedTolerance->setRange(1, 7 * 24 * 60);
    SpinMissedTolerance->setSuffix(QStringLiteral(" мин"));
    auto* missedLabel = new QLabel(QStringLiteral("Запись, опоздавшую &больше чем на"), this);
    missedLabel->setBuddy(SpinMissedTolerance);
    missedLabel->setToolTip(
        QStringLiteral("Если программа не работала в её время (компьютер был выключен или спал), "
                       "такая запись не выходит сама: программа спрашивает, когда её "
                       "опубликовать"));
    SpinMissedTolerance->setToolTip(missedLabel->toolTip());
    auto* missedRow = new QHBoxLayout;
    missedRow->addWidget(missedLabel);
    missedRow->addWidget(SpinMissedTolerance);
    missedRow->addWidget(
        new QLabel(QStringLiteral(", публиковать только с вашего согласия"), this));
    missedRow->addStretch();

    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(AppIcon().pixmap(40, 40));
    auto* title = new QLabel(QStringLiteral("Основные настройки программы"), this);
    title->setObjectName(QStringLiteral("sLabel1"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    header->addWidget(picture);
    header->addWidget(title, 1, Qt::AlignCenter);

    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(LabelTimeS);
    dayRow->addWidget(TimePickerStart);
    dayRow->addWidget(TimePickerEnd);
    dayRow->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(Group(this, "sGroupBox2", QStringLiteral("Настройки публикации"),
                          {CheckBox_SendByGroup, CheckBox_DelOnSend, CheckBox_SaveDelPosted,
                           CheckBox_SaveAppdataFiles, CheckBox_VKPostponed},
                          missedRow),
                    0, 0);
    grid->addWidget(Group(this, "sGroupBox3", QStringLiteral("Настройки добавления записей"),
                          {CheckBox_SaveDT, CheckBox_AddHour, CheckBox_UseDayStartEnd}, dayRow),
                    0, 1);
    grid->addWidget(Group(this, "sGroupBox1", QStringLiteral("Общие настройки сохранения"),
                          {CheckBox_SaveOnClose}),
                    1, 0);
    grid->addWidget(Group(this, "sGroupBox4", QStringLiteral("Прочие настройки"),
                          {CheckBox_CloseToTray, CheckBox_Autostart, CheckBox_DragDropFinish,
                           CheckBox_SaveLog}),
                    1, 1);

    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("sBitBtn2"));
    save->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    auto* schedule = new QPushButton(QStringLiteral("Расписание публикаций…"), this);
    schedule->setObjectName(QStringLiteral("BtnSchedule"));
    schedule->setAutoDefault(false);
    connect(schedule, &QPushButton::clicked, this, &TFormSettings::scheduleRequested);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(schedule);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFormSettings::sBitBtn2Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Tab goes through the groups as they read, left column first, then to the buttons; the
    // focus starts on the first option, Enter saves and Esc closes.
    QWidget* order[] = {CheckBox_SendByGroup,
                        CheckBox_DelOnSend,
                        CheckBox_SaveDelPosted,
                        CheckBox_SaveAppdataFiles,
                        CheckBox_VKPostponed,
                        SpinMissedTolerance,
                        CheckBox_SaveOnClose,
                        CheckBox_SaveDT,
                        CheckBox_AddHour,
                        CheckBox_UseDayStartEnd,
                        TimePickerStart,
                        TimePickerEnd,
                        CheckBox_CloseToTray,
                        CheckBox_Autostart,
                        CheckBox_DragDropFinish,
                        CheckBox_SaveLog,
                        schedule,
                        save,
                        close};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    CheckBox_SendByGroup->setFocus();

    // FormCreate: the controls show the options. The queue is saved after every change, so
    // the saving options stay in the settings as they are but have nothing left to do: the
    // periodic save has no control at all, saving on close shows that it always happens.
    CheckBox_SaveOnClose->setChecked(true);
    CheckBox_SaveOnClose->setEnabled(false);
    CheckBox_SaveOnClose->setToolTip(
        QStringLiteral("Очередь сохраняется сразу после каждого изменения"));
    CheckBox_SaveDelPosted->setChecked(options_.OPT_SaveDelPosted);
    CheckBox_CloseToTray->setChecked(options_.OPT_CloseToTray);
    CheckBox_Autostart->setChecked(IsAutostartOn());
    CheckBox_SaveDT->setChecked(options_.OPT_SaveDT);
    CheckBox_AddHour->setChecked(options_.OPT_AddOneHour);
    CheckBox_DelOnSend->setChecked(options_.OPT_DelOnSend);
    CheckBox_SaveAppdataFiles->setChecked(options_.OPT_SaveAppDataFiles);
    CheckBox_SendByGroup->setChecked(options_.OPT_SendByGroup);
    CheckBox_UseDayStartEnd->setChecked(options_.OPT_UseDays);
    TimePickerStart->setTime(options_.OPT_DayStart);
    TimePickerEnd->setTime(options_.OPT_DayEnd);
    CheckBox_DragDropFinish->setChecked(options_.OPT_Msg_DragDropFinish);
    CheckBox_SaveLog->setChecked(options_.OPT_SaveLog);
    CheckBox_VKPostponed->setChecked(options_.OPT_VKPostponed);
    SpinMissedTolerance->setValue(options_.OPT_MissedTolerance);
    CheckBox_UseDayStartEnd->setEnabled(CheckBox_AddHour->isChecked() &&
                                        CheckBox_SaveDT->isChecked());
    SetDayControlsEnabled(CheckBox_UseDayStartEnd->isChecked());

    connect(CheckBox_SaveDT, &QCheckBox::toggled, this, &TFormSettings::CheckBox_AddHourClick);
    connect(CheckBox_AddHour, &QCheckBox::toggled, this, &TFormSettings::CheckBox_AddHourClick);
    connect(CheckBox_UseDayStartEnd, &QCheckBox::toggled, this,
            &TFormSettings::CheckBox_UseDayStartEndClick);
}

void TFormSettings::SetDayControlsEnabled(bool enabled) {
    TimePickerStart->setEnabled(enabled);
    TimePickerEnd->setEnabled(enabled);
    LabelTimeS->setEnabled(enabled);
}

void TFormSettings::CheckBox_AddHourClick() {
    if (CheckBox_SaveDT->isChecked() && CheckBox_AddHour->isChecked()) {
        CheckBox_UseDayStartEnd->setEnabled(true);
        SetDayControlsEnabled(true);
    } else {
        CheckBox_UseDayStartEnd->setEnabled(false);
        CheckBox_UseDayStartEnd->setChecked(false);
        SetDayControlsEnabled(false);
    }
}

void TFormSettings::CheckBox_UseDayStartEndClick() {
    SetDayControlsEnabled(CheckBox_UseDayStartEnd->isChecked());
}

void TFormSettings::sBitBtn2Click() {
    auto timeOf = [](const QTimeEdit* picker) {
        const QTime t = picker->time();
        return QTime(t.hour(), t.minute(), t.second());
    };
    options_.OPT_SaveDelPosted = CheckBox_SaveDelPosted->isChecked();
    options_.OPT_CloseToTray = CheckBox_CloseToTray->isChecked();
    if (CheckBox_Autostart->isChecked() != IsAutostartOn())
        SetAutostart(CheckBox_Autostart->isChecked(), QCoreApplication::applicationFilePath());
    options_.OPT_SaveDT = CheckBox_SaveDT->isChecked();
    options_.OPT_AddOneHour = CheckBox_AddHour->isChecked();
    options_.OPT_DelOnSend = CheckBox_DelOnSend->isChecked();
    options_.OPT_SaveAppDataFiles = CheckBox_SaveAppdataFiles->isChecked();
    options_.OPT_SendByGroup = CheckBox_SendByGroup->isChecked();
    options_.OPT_UseDays = CheckBox_UseDayStartEnd->isChecked();
    options_.OPT_DayStart = timeOf(TimePickerStart);
    options_.OPT_DayEnd = timeOf(TimePickerEnd);
    options_.OPT_Msg_DragDropFinish = CheckBox_DragDropFinish->isChecked();
    options_.OPT_SaveLog = CheckBox_SaveLog->isChecked();
    options_.OPT_VKPostponed = CheckBox_VKPostponed->isChecked();
    options_.OPT_MissedTolerance = SpinMissedTolerance->value();
    // The options apply for this run either way; the user learns why they were not kept.
    if (!SaveOptions(options_, lastPostDT_)) {
        skedlo::ShowMessage(this,
                            QStringLiteral("Настройки действуют, но не сохранены в файл «%1»: %2")
                                .arg(SettingsFilePath(), WriteFailureReason(SettingsFilePath(), 0)),
                            skedlo::PromptIcon::Warning);
    }
    accept();
}
