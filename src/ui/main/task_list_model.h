#pragma once

#include <QAbstractListModel>

class PublicationEngine;
class TMyPostHistory;

// The queue as rows of the task list, one per entry in queue order. The model keeps no
// copy of the posts: each row is read from the queue when it is shown, its publication
// state from the queue and the engine.
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,  // IDx
        ClubRole,                    // ClubID
        CommunityNameRole,           // the community's name as VK last gave it, or empty
        DateTextRole,                // UserDate in the regional short date format
        TimeTextRole,                // UserTime in the regional long time format
        MessageRole,                 // UserMSG
        SentRole,                    // Send: VK has the post
        FailureRole,                 // why the last attempt failed; empty when it did not
        StatusLookRole,              // TPostStatus::Look
        StatusTextRole,              // the row's line about its publication
        PublishableRole,             // the publish area acts
        PublishedRole,               // on the wall ("publish again" applies)
    };

    TaskListModel(const TMyPostHistory& queue, const PublicationEngine* engine,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The queue changed as a whole: views ask again for everything.
    void Reload();

private:
    const TMyPostHistory& queue_;
    const PublicationEngine* engine_;
};
