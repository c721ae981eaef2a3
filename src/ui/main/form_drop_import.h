#pragma once

#include "queue/post_records.h"

#include <QDateTime>

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
struct TCommunityCheck;

// What one dropped file or block of a text file becomes, before anything is queued.
struct TDroppedPost {
    QString text;
    TVKAttachesArr attaches;  // photos as the files dropped, not yet copied anywhere
};

// The row the import dialog shows for a post: its first line that holds more than blanks
// (shortened) and its photo count.
QString DroppedPostSummary(const TDroppedPost& post);

// The dialog a drop of files opens: the posts found, one community for all of them (checked
// with VK as the editor checks it), the first time and the spacing. Nothing is queued unless
// the user confirms; then ClubId() is the checked community.
class TFormDropImport : public QDialog {
    Q_OBJECT
public:
    TFormDropImport(const QList<TDroppedPost>& posts, const QString& clubText,
                    const QDateTime& first, const QString& token, QWidget* parent = nullptr);

    // "Добавить": checks the community with VK (the dialog waits for the answer, still
    // usable), then closes accepted.
    void OkClick();
    bool IsChecking() const { return checking_; }

    QString ClubText() const;
    QString ClubId() const { return clubId_; }
    QDateTime FirstTime() const;
    int SpacingMinutes() const;
    // The posts take the community's free posting slots from the first time on, instead of
    // a spacing: offered while the community typed (by its id) has a schedule.
    bool BySchedule() const;
    // Where the dialog learns whether a community has a schedule and its next free slot.
    using TNextSlotOf = std::function<std::optional<QDateTime>(const QString& clubId)>;
    void SetNextSlotOf(TNextSlotOf nextSlotOf);

    QListWidget* PostList = nullptr;
    QLineEdit* EditClub = nullptr;
    QDateEdit* FirstDate = nullptr;
    QTimeEdit* FirstTimeOfDay = nullptr;
    QComboBox* Spacing = nullptr;
    QPushButton* BtnOk = nullptr;

private:
    void Checked(const TCommunityCheck& check);
    void OfferSchedule();

    TNextSlotOf nextSlotOf_;
    QString scheduleShownFor_;  // the community whose next slot the first time shows
    QString token_;
    QString clubId_;
    bool checking_ = false;
};
