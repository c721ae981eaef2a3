#pragma once

#include "ui/common/task_list_rows.h"

#include <QAbstractListModel>

#include <vector>

class MissingPhotoWatch;
class PublicationEngine;
class TMyPostHistory;
struct TOptions;

// The queue as rows of the task list: posts ordered by publication time under a header for
// each day, narrowed by the user's filter. The model keeps no copy of the posts: each row
// is read from the queue when it is shown, its publication state from the queue and the
// engine; only the order of the rows is kept, and built again by Reload.
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,  // IDx; empty on a day's header
        ClubRole,                    // ClubID
        CommunityNameRole,           // the community's name as VK last gave it, or empty
        DateTextRole,                // UserDate in the regional short date format
        TimeTextRole,                // UserTime in the regional long time format
        MessageRole,                 // UserMSG
        SentRole,                    // Send: VK has the post
        FailureRole,                 // why the last attempt failed; empty when it did not
        StatusLookRole,              // TPostStatus::Look
        StatusTextRole,              // the row's line about its publication
        StatusPartsRole,             // the same, as TPostStatus::parts
        PublishableRole,             // the publish area acts
        PublishedRole,               // on the wall ("publish again" applies)
        HeaderRole,                  // the row is a day's header (its text is DisplayRole)
        FirstLineRole,               // the text's first line that holds more than blanks
        ShortTimeRole,               // HH:mm of the publication
        PhotoCountRole,              // how many photos go with the post
        HasLinkRole,                 // the post carries a link
        SignedRole,                  // UserSign
        AsCommunityRole,             // the post goes (or went) out in the community's name
        OnVKRole,                    // VK has the post, on the wall or postponed, by its id
        TomorrowRole,  // VK's daily limit stopped it: where "Перенести на завтра" moves it
        MissingPhotosRole,  // the photo files it still needs that the last look found gone
    };

    TaskListModel(const TMyPostHistory& queue, const TOptions& options,
                  const PublicationEngine* engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The queue changed (or the day did): the rows are ordered and grouped again, and views
    // ask again for everything.
    void Reload();

    // Where the rows learn which photo files are gone (none until set).
    void SetMissingPhotos(const MissingPhotoWatch* watch) { missingPhotos_ = watch; }

    // Takes effect with the next Reload.
    void SetFilter(const TTaskFilter& filter);
    const TTaskFilter& Filter() const { return filter_; }

    // The row of the post with this key, or -1 when it is not shown.
    int RowOfKey(const QString& key) const;
    // The first row that holds a post, or -1.
    int FirstPostRow() const;
    // How many posts are shown (headers not counted).
    int PostCount() const;

private:
    const TMyPostHistory& queue_;
    const TOptions& options_;  // OPT_SendByGroup for posts without a sender; OPT_VKPostponed
    const PublicationEngine* engine_;
    const MissingPhotoWatch* missingPhotos_ = nullptr;
    TTaskFilter filter_;
    std::vector<TTaskRow> rows_;
};
