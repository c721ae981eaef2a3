#include "publish/job_log.h"

#include "common/community_names.h"
#include "queue/post_naming.h"

namespace {

QString KindName(TPublicationJob::Kind kind) {
    switch (kind) {
        case TPublicationJob::Photos:
            return QStringLiteral("загрузка фото");
        case TPublicationJob::WallPost:
            return QStringLiteral("публикация");
        case TPublicationJob::Lookup:
            return QStringLiteral("поиск записи на стене");
        case TPublicationJob::HandOff:
            return QStringLiteral("передача в отложенные записи ВКонтакте");
        case TPublicationJob::HandOffLookup:
            return QStringLiteral("поиск среди отложенных записей");
        case TPublicationJob::EditPostponed:
            return QStringLiteral("изменение отложенной записи");
        case TPublicationJob::DeletePostponed:
            return QStringLiteral("удаление отложенной записи");
        case TPublicationJob::PublishPostponed:
            return QStringLiteral("публикация отложенной записи");
        case TPublicationJob::Reconcile:
            return QStringLiteral("сверка отложенных записей");
    }
    return {};
}

}  // namespace

QString JobStartLine(const TPublicationJob& job, const QString& post) {
    QString line = QStringLiteral("Задание «%1»").arg(KindName(job.kind));
    if (job.kind == TPublicationJob::Reconcile)
        return line +
               QStringLiteral(": сообщество %1, записей в очереди %2")
                   .arg(CommunityNaming(job.clubId, TCommunityNames::Instance().NameOf(job.clubId)))
                   .arg(job.watched.size());
    line += QStringLiteral(": ") + post;
    if (!job.vkPostId.isEmpty()) line += QStringLiteral(", запись ВКонтакте %1").arg(job.vkPostId);
    if (job.kind == TPublicationJob::Photos)
        line += QStringLiteral(", вложений %1, уже во ВКонтакте %2")
                    .arg(job.attachments.size())
                    .arg(job.photoIds.size());
    return line;
}

QString JobEndLine(const TPublicationResult& result, const QString& post) {
    QString line = QStringLiteral("Задание «%1»").arg(KindName(result.kind));
    if (!post.isEmpty()) line += QStringLiteral(" — ") + post;
    if (!result.ok) {
        const TPostFailure& failure = result.failure.failure;
        const QString reason = FailureReason(failure);
        line += QStringLiteral(" — не выполнено: ") + reason;
        if (!failure.vkMessage.isEmpty() && failure.vkMessage != reason)
            line += QStringLiteral(" (") + failure.vkMessage + u')';
        return line;
    }
    line += QStringLiteral(" — выполнено");
    if (!result.postId.isEmpty())
        line += QStringLiteral(", запись ВКонтакте %1").arg(result.postId);
    return line;
}
