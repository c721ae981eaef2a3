#include "ui/main/task_list_model.h"

#include "common/community_names.h"
#include "common/regional_format.h"
#include "publish/publication_engine.h"
#include "queue/post_history.h"
#include "ui/main/post_status.h"

TaskListModel::TaskListModel(const TMyPostHistory& queue, const PublicationEngine* engine,
                             QObject* parent)
    : QAbstractListModel(parent), queue_(queue), engine_(engine) {}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : queue_.Count();
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= queue_.Count()) return {};
    const TMyVKItems& item = queue_.Item(index.row());
    auto status = [&] { return engine_ ? DescribePost(item, *engine_) : TPostStatus{}; };
    switch (role) {
        case Qt::DisplayRole:
        case KeyRole:
            return item.IDx;
        case ClubRole:
            return item.ClubID;
        case CommunityNameRole:
            return TCommunityNames::Instance().NameOf(item.ClubID);
        case DateTextRole:
            return skedlo::FormatDate(item.UserDate, skedlo::SystemPatterns().shortDate);
        case TimeTextRole:
            return skedlo::FormatTime(item.UserTime, skedlo::SystemPatterns().longTime);
        case MessageRole:
            return item.UserMSG;
        case SentRole:
            return item.Send;
        case FailureRole:
            return item.Send ? QString() : item.Failure.reason;
        case StatusLookRole:
            return int(status().look);
        case StatusTextRole:
            return status().text;
        case Qt::ToolTipRole: {
            const TPostStatus s = status();
            return s.detail.isEmpty() ? s.text : s.detail;
        }
        case PublishableRole:
            return status().canPublishNow;
        case PublishedRole:
            return item.State == TPostState::Published;
        default:
            return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(KeyRole, "key");
    names.insert(ClubRole, "club");
    names.insert(CommunityNameRole, "communityName");
    names.insert(DateTextRole, "date");
    names.insert(TimeTextRole, "time");
    names.insert(MessageRole, "message");
    names.insert(SentRole, "sent");
    names.insert(FailureRole, "failure");
    names.insert(StatusLookRole, "statusLook");
    names.insert(StatusTextRole, "statusText");
    names.insert(PublishableRole, "publishable");
    names.insert(PublishedRole, "published");
    return names;
}

void TaskListModel::Reload() {
    beginResetModel();
    endResetModel();
}
