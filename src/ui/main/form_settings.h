#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;
class QTimeEdit;
struct TOptions;

// The options dialog. It shows the main window's options; "Сохранить" puts the ticks back
// into them and stores them with SaveOptions; "Закрыть", Esc and the close box change nothing.
class TFormSettings : public QDialog {
    Q_OBJECT
public:
    TFormSettings(TOptions& options, const QDateTime& lastPostDT, QWidget* parent = nullptr);

    void CheckBox_AddHourClick();
    void CheckBox_UseDayStartEndClick();
    void sBitBtn2Click();

signals:
    // "Расписание публикаций…": the window opens the posting schedules over this dialog.
    void scheduleRequested();

public:
    QCheckBox* CheckBox_CloseToTray = nullptr;
    QCheckBox* CheckBox_SaveOnClose = nullptr;
    QCheckBox* CheckBox_SaveDelPosted = nullptr;
    QCheckBox* CheckBox_AddHour = nullptr;
    QCheckBox* CheckBox_SaveDT = nullptr;
    QCheckBox* CheckBox_DelOnSend = nullptr;
    QCheckBox* CheckBox_SaveAppdataFiles = nullptr;
    QCheckBox* CheckBox_SendByGroup = nullptr;
    QCheckBox* CheckBox_UseDayStartEnd = nullptr;
    QCheckBox* CheckBox_DragDropFinish = nullptr;
    QCheckBox* CheckBox_SaveLog = nullptr;
    QCheckBox* CheckBox_VKPostponed = nullptr;
    QCheckBox* CheckBox_Autostart = nullptr;  // the XDG autostart entry, not an option
    QSpinBox* SpinMissedTolerance = nullptr;  // OPT_MissedTolerance, in minutes
    QTimeEdit* TimePickerStart = nullptr;
    QTimeEdit* TimePickerEnd = nullptr;
    QLabel* LabelTimeS = nullptr;

private:
    void SetDayControlsEnabled(bool enabled);

    TOptions& options_;
    const QDateTime& lastPostDT_;
};
