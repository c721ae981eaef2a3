#include "ui/main/task_list_model.h"

#include "queue/post_history.h"

TaskListModel::TaskListModel(const TMyPostHistory& queue, QObject* parent)
    : QAbstractListModel(parent), queue_(queue) {}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : queue_.Count();
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= queue_.Count()) return {};
    const TMyVKItems& item = queue_.Item(index.row());
    switch (role) {
        case Qt::DisplayRole: {
            const auto& patterns = skedlo::SystemPatterns();
            const QString firstLine = item.UserMSG.section(QStringLiteral("\r\n"), 0, 0);
            return skedlo::FormatDate(item.UserDate, patterns.shortDate) + u' ' +
                   skedlo::FormatTime(item.UserTime, patterns.longTime) + QStringLiteral("  —  ") +
                   firstLine;
        }
        case KeyRole:
            return item.IDx;
        case ClubRole:
            return item.ClubID;
        case PlannedRole:
            return QDateTime(item.UserDate, item.UserTime);
        case MessageRole:
            return item.UserMSG;
        case SentRole:
            return item.Send;
        case AttachCountRole:
            return int(item.UserAttach.size());
        default:
            return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ClubRole, "club");
    names.insert(PlannedRole, "planned");
    names.insert(MessageRole, "message");
    names.insert(SentRole, "sent");
    names.insert(AttachCountRole, "attachCount");
    return names;
}

void TaskListModel::Reload() {
    beginResetModel();
    endResetModel();
}
