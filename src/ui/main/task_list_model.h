#pragma once

#include <QAbstractListModel>

#include <functional>

class TMyPostHistory;

// The queue as rows of the task list, one per entry in queue order. The model keeps no
// copy of the posts: each row is read from the queue when it is shown.
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,  // IDx
        ClubRole,                    // ClubID
        DateTextRole,                // UserDate in the regional short date format
        TimeTextRole,                // UserTime in the regional long time format
        MessageRole,                 // UserMSG
        SentRole,                    // Send
        FailureRole,                 // why the last attempt failed; empty when it did not
    };

    // failureOf gives the failure text of a key (none when empty).
    TaskListModel(const TMyPostHistory& queue, std::function<QString(const QString&)> failureOf,
                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The queue changed as a whole: views ask again for everything.
    void Reload();

private:
    const TMyPostHistory& queue_;
    std::function<QString(const QString&)> failureOf_;
};
