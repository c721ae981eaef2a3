#include "ui/main/task_list_model.h"

#include "common/clock.h"
#include "common/community_names.h"
#include "common/regional_format.h"
#include "common/vk_clock.h"
#include "publish/publication_engine.h"
#include "queue/missing_photos.h"
#include "queue/post_history.h"
#include "ui/common/post_status.h"
#include "ui/main/row_marks.h"

namespace {

QString CommunityName(const QString& clubId) {
    return TCommunityNames::Instance().NameOf(clubId);
}

// What the row's marks stand for, then what happens to the publication.
QString ToolTip(const TMyVKItems& item, const TPostStatus& status, bool asCommunity,
                const QStringList& missingPhotos) {
    QStringList lines;
    if (const int photos = PhotoCount(item); photos > 0)
        lines << QStringLiteral("Фотографий: %1").arg(photos);
    // Publishing it would fail: the user may put the file back or edit the post first.
    for (const QString& file : missingPhotos)
        lines << QStringLiteral("Файл фото не найден: ") + file;
    if (!item.UserLink.trimmed().isEmpty())
        lines << QStringLiteral("Ссылка: ") + item.UserLink.trimmed();
    if (item.UserSign) lines << QStringLiteral("С подписью автора");
    if (asCommunity) lines << QStringLiteral("От имени сообщества");
    const QString publication = status.detail.isEmpty() ? status.Text() : status.detail;
    if (!publication.isEmpty()) lines << publication;
    return lines.join(QChar('\n'));
}

}  // namespace

TaskListModel::TaskListModel(const TMyPostHistory& queue, const TOptions& options,
                             const PublicationEngine* engine, QObject* parent)
    : QAbstractListModel(parent), queue_(queue), options_(options), engine_(engine) {
    rows_ = BuildTaskRows(queue_, filter_, CommunityName);
}

int TaskListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
    // A day's header is neither selected nor stopped at by the arrow keys.
    if (rows_[index.row()].header) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const TTaskRow& row = rows_[index.row()];
    if (row.header) {
        switch (role) {
            case Qt::DisplayRole:
                return DayHeaderText(row.day, skedlo::Now().date());
            case HeaderRole:
                return true;
            default:
                return {};
        }
    }
    // The queue may have lost entries since the rows were built (a reload follows).
    if (row.queueIndex >= queue_.Count()) return {};
    const TMyVKItems& item = queue_.Item(row.queueIndex);
    auto status = [&] { return engine_ ? DescribePost(item, *engine_, options_) : TPostStatus{}; };
    auto missingPhotos = [&] {
        return missingPhotos_ ? MissingPhotosOf(item, missingPhotos_->Absent()) : QStringList();
    };
    switch (role) {
        case Qt::DisplayRole:
        case KeyRole:
            return item.IDx;
        case ClubRole:
            return item.ClubID;
        case CommunityNameRole:
            return CommunityName(item.ClubID);
        case DateTextRole:
            return skedlo::FormatDate(item.UserDate, skedlo::SystemPatterns().shortDate);
        case TimeTextRole:
            return skedlo::FormatTime(item.UserTime, skedlo::SystemPatterns().longTime);
        case MessageRole:
            return item.UserMSG;
        case SentRole:
            return item.Send;
        case FailureRole:
            return item.Send ? QString() : FailureReason(item.Failure);
        case StatusLookRole:
            return int(status().look);
        case StatusTextRole:
            return status().Text();
        case StatusPartsRole:
            return status().parts;
        case Qt::ToolTipRole:
            return ToolTip(item, status(), ShownAsCommunity(item, options_), missingPhotos());
        case MissingPhotosRole:
            return missingPhotos();
        case PublishableRole:
            return status().canPublishNow;
        case PublishedRole:
            return item.State == TPostState::Published;
        case OnVKRole:
            return IsSentState(item.State) && !item.VKPostId.isEmpty();
        case TomorrowRole:
            // The same moment the controller moves it to: by VK's clock.
            return MayMoveToTomorrow(item) ? DailyLimitMoveTime(item, skedlo::VKNow())
                                           : QDateTime();
        case HeaderRole:
            return false;
        case FirstLineRole:
            return FirstNonBlankLine(item.UserMSG);
        case ShortTimeRole:
            return ShownMoment(item).time.toString(QStringLiteral("HH:mm"));
        case PhotoCountRole:
            return PhotoCount(item);
        case HasLinkRole:
            return !item.UserLink.trimmed().isEmpty();
        case SignedRole:
            return item.UserSign;
        case AsCommunityRole:
            return ShownAsCommunity(item, options_);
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
    names.insert(StatusPartsRole, "statusParts");
    names.insert(PublishableRole, "publishable");
    names.insert(PublishedRole, "published");
    names.insert(OnVKRole, "onVK");
    names.insert(TomorrowRole, "tomorrow");
    names.insert(MissingPhotosRole, "missingPhotos");
    names.insert(HeaderRole, "header");
    names.insert(FirstLineRole, "firstLine");
    names.insert(ShortTimeRole, "shortTime");
    names.insert(PhotoCountRole, "photoCount");
    names.insert(HasLinkRole, "hasLink");
    names.insert(SignedRole, "signed");
    names.insert(AsCommunityRole, "asCommunity");
    return names;
}

void TaskListModel::Reload() {
    beginResetModel();
    rows_ = BuildTaskRows(queue_, filter_, CommunityName);
    endResetModel();
}

void TaskListModel::SetFilter(const TTaskFilter& filter) {
    filter_ = filter;
}

int TaskListModel::RowOfKey(const QString& key) const {
    for (int row = 0; row < int(rows_.size()); ++row) {
        const TTaskRow& r = rows_[row];
        if (!r.header && r.queueIndex < queue_.Count() && queue_.Item(r.queueIndex).IDx == key)
            return row;
    }
    return -1;
}

int TaskListModel::FirstPostRow() const {
    for (int row = 0; row < int(rows_.size()); ++row)
        if (!rows_[row].header) return row;
    return -1;
}

int TaskListModel::PostCount() const {
    return int(
        std::count_if(rows_.begin(), rows_.end(), [](const TTaskRow& r) { return !r.header; }));
}
