#pragma once

#include "common/regional_format.h"

#include <QAbstractListModel>

class TMyPostHistory;

// The queue as rows of the task list, one per entry in queue order.
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,  // IDx
        ClubRole,                    // ClubID
        PlannedRole,                 // QDateTime of publication
        MessageRole,                 // UserMSG
        SentRole,                    // Send
        AttachCountRole,             // number of attachments
    };

    explicit TaskListModel(const TMyPostHistory& queue, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The queue changed as a whole: views ask again for everything.
    void Reload();

private:
    const TMyPostHistory& queue_;
};
