#pragma once

#include "plan/posting_slots.h"
#include "ui/common/task_list_rows.h"

#include <QDialog>
#include <QHash>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TMyPostHistory;

// "Расписание публикаций": for each community, the weekdays and the times its posts go out:
// one line of times for every ticked day, and for a day that differs a line of its own.
// The communities of the queue and those with a schedule are listed; another one is added by
// its id or link. Nothing is kept until "Сохранить", and then every schedule is checked first.
class TFormPostingSlots : public QDialog {
    Q_OBJECT
public:
    TFormPostingSlots(const TMyPostHistory& queue, const TCommunityNameOf& nameOf,
                      QWidget* parent = nullptr);

    // Shows this community's schedule (added to the list when it is not there).
    void SelectCommunity(const QString& clubId);
    QListWidget* Communities() const { return list_; }
    QCheckBox* Weekday(int dayOfWeek) const { return days_[dayOfWeek - 1]; }
    QLineEdit* Times() const { return times_; }
    // The weekday's own times (1 is Monday); blank where it takes the common ones.
    QLineEdit* DayTimes(int dayOfWeek) const { return dayTimes_[dayOfWeek - 1]; }
    QLineEdit* NewCommunity() const { return newCommunity_; }
    QLabel* Preview() const { return preview_; }

    void accept() override;

private:
    struct TDraft {
        unsigned weekdays = 0;
        QString times;
        std::array<QString, 7> dayTimes;
    };
    void AddCommunity();
    void ShowDraft();
    void StoreDraft();
    void ShowPreview();
    void EnableDayTimes();
    QString Label(const QString& clubId) const;

    const TMyPostHistory& queue_;
    TCommunityNameOf nameOf_;
    QListWidget* list_ = nullptr;
    QCheckBox* days_[7] = {};
    QLineEdit* times_ = nullptr;
    QLineEdit* dayTimes_[7] = {};
    QLineEdit* newCommunity_ = nullptr;
    QLabel* preview_ = nullptr;
    QString current_;
    QHash<QString, TDraft> drafts_;
    bool showing_ = false;
};
