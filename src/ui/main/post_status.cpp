#include "ui/main/post_status.h"

#include "publish/missed_posts.h"
#include "publish/publication_engine.h"

namespace {

QString TimeOfDay(const QDateTime& when) {
    return when.toString(QStringLiteral("HH:mm:ss"));
}

QString Detail(const TPostFailure& failure, const QString& next) {
    QStringList lines;
    if (!failure.reason.isEmpty()) lines << failure.reason;
    if (!failure.vkMessage.isEmpty()) lines << failure.vkMessage;
    if (!next.isEmpty()) lines << next;
    return lines.join(u'\n');
}

}  // namespace

TPostStatus DescribePost(const TMyVKItems& item, const PublicationEngine& engine) {
    TPostStatus status;
    const QString key = item.IDx;
    if (engine.IsBusyWith(key)) {
        status.look = TPostStatus::Publishing;
        status.text = engine.IsLookingUp() ? QStringLiteral("Проверяем стену ВКонтакте…")
                      : item.State == TPostState::Postponed || engine.QualifiesForHandOff(item) ||
                              item.HandOff == THandOff::Sent
                          ? QStringLiteral("Передаётся ВКонтакте…")
                          : QStringLiteral("Публикуется…");
        return status;
    }
    const int attempts = engine.Attempts(key);
    const QDateTime next = engine.NextAttempt(key);
    const QString nextText =
        next.isValid() ? QStringLiteral("Следующая попытка в %1").arg(TimeOfDay(next)) : QString();
    switch (item.State) {
        case TPostState::Published:
            status.look = TPostStatus::Published;
            status.text = QStringLiteral("Опубликована");
            if (item.PublishedAt != 0) {
                // A post that went out late (the program was off or asleep) says so.
                const QDateTime at = QDateTime::fromSecsSinceEpoch(item.PublishedAt);
                const QString late = LatenessText(PlannedTime(item), at);
                if (!late.isEmpty())
                    status.text = QStringLiteral("Опубликована в %1, %2")
                                      .arg(at.toString(QStringLiteral("HH:mm")), late);
            }
            if (!item.VKPostId.isEmpty())
                status.detail = QStringLiteral("Запись %1 на стене сообщества").arg(item.VKPostId);
            return status;
        case TPostState::Postponed:
            status.look = TPostStatus::Postponed;
            status.text = QStringLiteral("В отложенных ВКонтакте");
            if (item.HandOff == THandOff::Edited)
                status.text += QStringLiteral(" · изменения ещё не переданы");
            if (item.HandOff == THandOff::TakeBack)
                status.text += QStringLiteral(" · забираем оттуда");
            if (engine.IsLeavingVK(key) && item.HandOff != THandOff::TakeBack)
                status.text += QStringLiteral(" · удаляем оттуда");
            if (engine.ChangedInVK(key)) status.text += QStringLiteral(" · изменена во ВКонтакте");
            if (!item.Failure.IsNone()) status.text += QStringLiteral(" · ") + item.Failure.reason;
            status.detail = QStringLiteral(
                "ВКонтакте опубликует запись сам в её время, даже "
                "если компьютер выключен");
            if (!item.Failure.IsNone()) status.detail = Detail(item.Failure, status.detail);
            status.canPublishNow = true;
            return status;
        case TPostState::Failed:
            status.look = TPostStatus::Failed;
            status.text = QStringLiteral("Не опубликована: ") + item.Failure.reason;
            status.detail = Detail(
                item.Failure,
                IsStateUnknown(item) || IsNotFoundInVK(item)
                    ? QStringLiteral("Проверьте стену сообщества: запись может уже быть там. "
                                     "«Опубликовать сейчас» спросит, прежде чем отправить её")
                    : QStringLiteral("Исправьте запись или опубликуйте её сейчас"));
            status.canPublishNow = true;
            return status;
        case TPostState::Publishing:
            status.look = TPostStatus::Publishing;
            status.text = item.Failure.IsNone()
                              ? QStringLiteral("Проверим, нет ли записи на стене")
                              : QStringLiteral("Неизвестно, дошла ли запись: %1. Проверка стены%2")
                                    .arg(item.Failure.reason,
                                         next.isValid() ? QStringLiteral(" в ") + TimeOfDay(next)
                                                        : QString());
            status.detail = Detail(
                item.Failure,
                QStringLiteral(
                    "Запись не будет отправлена снова, пока не станет ясно, что её нет на стене"));
            return status;
        case TPostState::Pending:
            break;
    }
    status.canPublishNow = true;
    if (engine.IsMissedHeld(key)) {
        status.look = TPostStatus::Retrying;
        status.text = QStringLiteral("Пропущена — ждёт вашего решения");
        status.detail = QStringLiteral(
            "Её время прошло, пока программа не работала. Сама она не выйдет: решите, когда "
            "её опубликовать, в вопросе о пропущенных записях, или опубликуйте сейчас");
        return status;
    }
    if (engine.IsWaitingForSignIn() && item.Failure.vkCode == 5) {
        status.look = TPostStatus::Retrying;
        status.text = QStringLiteral("Ждёт нового входа во ВКонтакте");
        status.detail = Detail(item.Failure, {});
        return status;
    }
    if (item.HandOff == THandOff::Refused) {
        // VK would not keep it: the program publishes it at its time.
        status.detail = QStringLiteral(
                            "ВКонтакте не принял запись в отложенные: %1. Её "
                            "опубликует программа, пока она запущена")
                            .arg(item.Failure.reason);
        if (attempts == 0) return status;
    }
    if (attempts > 0) {
        status.look = TPostStatus::Retrying;
        status.text = QStringLiteral("Попытка %1 не удалась: %2. %3")
                          .arg(attempts)
                          .arg(item.Failure.reason, nextText);
        status.detail = Detail(item.Failure, nextText);
        return status;
    }
    if (!item.Failure.IsNone() && item.HandOff != THandOff::Refused) {
        status.look = TPostStatus::Retrying;
        status.text = QStringLiteral("Прошлая попытка не удалась: ") + item.Failure.reason;
        status.detail = Detail(item.Failure, {});
    }
    return status;
}
