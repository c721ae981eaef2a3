// A failure's words, made from its cause; and the way back, for the reason texts a queue file
// holds (this version's and every earlier one's, which had no cause of their own).

#include "queue/post_records.h"

#include <QList>

#include <utility>

namespace {

QString EditRefusedWords() {
    return QStringLiteral("ВКонтакте не принял изменения: ");
}

QString NotSentWords() {
    return QStringLiteral("запись не опубликована: ");
}

// The causes whose words are fixed, with those words.
const QList<std::pair<TFailureCause, QString>>& FixedWords() {
    static const QList<std::pair<TFailureCause, QString>> words = {
        {TFailureCause::UnknownState, UnknownStateReason()},
        {TFailureCause::NotFoundInVK, NotFoundInVKReason()},
        {TFailureCause::DailyLimit, DailyLimitReason()},
        {TFailureCause::Missed, MissedReason()},
        {TFailureCause::NotDeletedFromWall,
         QStringLiteral("не удалось удалить со стены ВКонтакте")},
        {TFailureCause::NotDeletedFromPostponed,
         QStringLiteral("не удалось удалить из отложенных ВКонтакте")},
        {TFailureCause::DeletedInVK, QStringLiteral("удалена из отложенных ВКонтакте")},
        {TFailureCause::BadDate, QStringLiteral("неверная дата")},
    };
    return words;
}

}  // namespace

QString FailureReason(const TPostFailure& failure) {
    switch (failure.cause) {
        case TFailureCause::None:
            return {};
        case TFailureCause::Transient:
        case TFailureCause::Refused:
            return failure.detail;
        case TFailureCause::EditRefused:
            return EditRefusedWords() + failure.detail;
        case TFailureCause::EditRefusedNotSent:
            return NotSentWords() + EditRefusedWords() + failure.detail;
        default:
            break;
    }
    for (const auto& [cause, words] : FixedWords()) {
        if (cause == failure.cause) return words;
    }
    return failure.detail;
}

TPostFailure FailureFromReason(TFailureKind kind, const QString& reason) {
    TPostFailure failure{kind, 0, reason, {}};
    if (kind == TFailureKind::None) return failure;
    for (const auto& [cause, words] : FixedWords()) {
        if (words == reason) {
            failure.cause = cause;
            failure.detail.clear();
            return failure;
        }
    }
    if (reason.startsWith(NotSentWords() + EditRefusedWords())) {
        failure.cause = TFailureCause::EditRefusedNotSent;
        failure.detail = reason.sliced(NotSentWords().size() + EditRefusedWords().size());
    } else if (reason.startsWith(EditRefusedWords())) {
        failure.cause = TFailureCause::EditRefused;
        failure.detail = reason.sliced(EditRefusedWords().size());
    }
    return failure;
}
