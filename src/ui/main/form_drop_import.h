#pragma once

#include "plan/drop_import.h"

#include <QDateTime>

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
struct TCommunityCheck;

// The row the import dialog shows for a post: its first line that holds more than blanks
// (shortened) and its photo count.
QString DroppedPostSummary(const TDroppedPost& post);

// The dialog a drop of files opens: the posts found, one community for all of them (typed as
// in the editor: by its name, id or link, and checked with VK as the editor checks it), the
// first time and the spacing; several images may go into one post. Nothing is queued unless
// the user confirms; then ClubId() is the checked community and Posts() the posts to queue.
class TFormDropImport : public QDialog {
    Q_OBJECT
public:
    TFormDropImport(const QList<TDroppedPost>& posts, const QString& clubText,
                    const QDateTime& first, const QString& token, QWidget* parent = nullptr);

    // "Добавить": checks the community with VK (the dialog waits for the answer, still
    // usable), then closes accepted.
    void OkClick();
    bool IsChecking() const { return checking_; }

    // The community as it is to be remembered: its id when it was typed by name, else the
    // text typed (an id or a link).
    QString ClubText() const;
    QString ClubId() const { return clubId_; }
    // The posts to queue: those found, or with "Все изображения — в одну запись" the images
    // gathered into posts of up to ten photos.
    QList<TDroppedPost> Posts() const;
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
    QCheckBox* ImagesInOnePost = nullptr;  // offered for two images or more
    QLabel* ImagesNote = nullptr;          // how many posts the images make
    QPushButton* BtnOk = nullptr;

private:
    void Checked(const TCommunityCheck& check);
    void OfferSchedule();
    void ShowPosts();

    QList<TDroppedPost> found_;
    QLabel* foundLabel_ = nullptr;
    TNextSlotOf nextSlotOf_;
    QString scheduleShownFor_;  // the community whose next slot the first time shows
    QString token_;
    QString clubId_;
    bool checking_ = false;
};
