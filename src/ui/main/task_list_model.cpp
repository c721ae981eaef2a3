#include "ui/main/task_list_model.h"

#include "common/regional_format.h"
#include "queue/post_history.h"

TaskListModel::TaskListModel(const TMyPostHistory& queue,
                             std::function<QString(const QString&)> failureOf, QObject* parent)
    : QAbstractListModel(parent), queue_(queue), failureOf_(std::move(failureOf)) {}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : queue_.Count();
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= queue_.Count()) return {};
    const TMyVKItems& item = queue_.Item(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case KeyRole:
            return item.IDx;
        case ClubRole:
            return item.ClubID;
        case DateTextRole:
            return skedlo::FormatDate(item.UserDate, skedlo::SystemPatterns().shortDate);
        case TimeTextRole:
            return skedlo::FormatTime(item.UserTime, skedlo::SystemPatterns().longTime);
        case MessageRole:
            return item.UserMSG;
        case SentRole:
            return item.Send;
        case FailureRole:
        case Qt::ToolTipRole:
            return item.Send || !failureOf_ ? QString() : failureOf_(item.IDx);
        default:
            return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ClubRole, "club");
    names.insert(DateTextRole, "date");
    names.insert(TimeTextRole, "time");
    names.insert(MessageRole, "message");
    names.insert(SentRole, "sent");
    names.insert(FailureRole, "failure");
    return names;
}

void TaskListModel::Reload() {
    beginResetModel();
    endResetModel();
}
