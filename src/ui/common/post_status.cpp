/*
 * Turns a post and the engine's current knowledge of it into the words, look and tool tip of its
 * row. DescribePost asks first whether a job is running on the post, and if so UnderWayText words
 * the row. Otherwise the stored state decides, and a pending post goes on through a chain of
 * checks whose order is their precedence. For a post among VK's postponed ones, DescribeVKCheck
 * then corrects the finished status. Nothing is stored here: the result depends on the post, the
 * engine, the options and the clock.
 */
#include "ui/common/post_status.h"

#include "common/clock.h"
#include "common/options.h"
#include "common/regional_format.h"
#include "publish/missed_posts.h"
#include "publish/post_facts.h"
#include "publish/publication_engine.h"

namespace {

QString TimeOfDay(const QDateTime& when) {
    return when.toString(QStringLiteral("HH:mm:ss"));
}

// Puts the reason, VK's own message and the next step on separate lines. Empty ones are skipped,
// so the tool tip gets no blank lines; with nothing to say the result is empty.
QString Detail(const TPostFailure& failure, const QString& next) {
    QStringList lines;
    if (const QString reason = FailureReason(failure); !reason.isEmpty()) lines << reason;
    if (!failure.vkMessage.isEmpty()) lines << failure.vkMessage;
    if (!next.isEmpty()) lines << next;
    return lines.join(u'\n');
}

// Who publishes a post VK does not hold, said where the row can show it.
const QStringList kLocalOnly = {QStringLiteral("опубликует Skedlo"),
                                QStringLiteral(" — держите программу запущенной")};

// What the job under way on a post does, as its row says it.
QString UnderWayText(const TMyVKItems& item, const PublicationEngine& engine) {
    // BusyKind takes no post: it speaks of the engine's current job. The caller must already know
    // through IsBusyWith that this job is on the item.
    switch (engine.BusyKind()) {
        case TPublicationJob::Lookup:
            return QStringLiteral("Проверяем стену ВКонтакте…");
        case TPublicationJob::HandOffLookup:
            return QStringLiteral("Ищем запись в отложенных ВКонтакте…");
        case TPublicationJob::EditPostponed:
            return QStringLiteral("Изменения передаются ВКонтакте…");
        case TPublicationJob::DeletePostponed:
            // The same job deletes a post for good or brings it back to the program; only the
            // hand-off mark tells which.
            return item.HandOff == THandOff::TakeBack
                       ? QStringLiteral("Забираем из отложенных ВКонтакте…")
                       : QStringLiteral("Удаляется во ВКонтакте…");
        case TPublicationJob::Photos:
            // The photos of an edit VK has still to take.
            if (item.State == TPostState::Postponed)
                return QStringLiteral("Изменения передаются ВКонтакте…");
            // Photos of a post that VK does not hold yet get the general words below.
            break;
        default:
            break;
    }
    // Jobs without words of their own end here, told apart by where the post is going: VK's
    // postponed posts or the wall.
    return engine.IsHandingOff() ? QStringLiteral("Передаётся в отложенные ВКонтакте…")
                                 : QStringLiteral("Публикуется…");
}

// What VK did with a post it holds while the program was closed is known only once a look at
// its community has compared them: until then the row does not repeat what the file says.
void DescribeVKCheck(TPostStatus& status, const TMyVKItems& item, const PublicationEngine& engine) {
    using Check = PublicationEngine::TVKCheck;
    // Left without closing punctuation because the cases continue it differently, with a colon or
    // a full stop.
    const QString unknown = QStringLiteral(
        "ВКонтакте мог опубликовать, изменить или удалить запись, пока программа не работала");
    switch (engine.CheckOf(item)) {
        case Check::Seen:
            return;
        case Check::Checking:
            // Replaces the state itself but keeps the parts after it, such as edits not yet handed
            // over. The list must not be empty, which the caller ensures by adding the state
            // first.
            status.parts.first() = QStringLiteral("Проверяется во ВКонтакте…");
            status.detail = unknown + QStringLiteral(": программа сверяет её с ВКонтакте");
            return;
        case Check::NotChecked:
            // Position 1 is right after the state, ahead of the other additions, so a row that
            // drops parts from the end keeps this one longer.
            status.parts.insert(1, QStringLiteral(" · ещё не проверена"));
            status.detail = unknown + QStringLiteral(
                                          ". Проверка начнётся, когда публикация снова "
                                          "станет возможной");
            return;
        case Check::Failed: {
            status.parts.insert(1, QStringLiteral(" · проверить не удалось"));
            const QString why = engine.CheckFailure(HeldIn(item));
            // Without a known reason the colon goes too, and the sentence ends after "не удалось".
            status.detail = unknown + QStringLiteral(". Проверить не удалось") +
                            (why.isEmpty() ? QString() : QStringLiteral(": ") + why) +
                            QStringLiteral(". Следующая проверка через минуту");
            return;
        }
    }
}

}  // namespace

// Branches that return without setting canPublishNow leave the publish area inactive: a post with
// a job under way, a published one, and one whose sending is still unresolved.
TPostStatus DescribePost(const TMyVKItems& item, const PublicationEngine& engine,
                         const TOptions& options) {
    TPostStatus status;
    const QString key = item.IDx;
    // A running job outranks the stored state: a postponed post whose edit is being sent looks
    // Publishing here, not Postponed.
    if (engine.IsBusyWith(key)) {
        status.look = TPostStatus::Publishing;
        status.parts << UnderWayText(item, engine);
        // Photos go up a few at a time: the row counts them.
        if (engine.BusyKind() == TPublicationJob::Photos) {
            int photos = 0, uploaded = 0;
            for (int i = 0; i < item.UserAttach.size(); ++i) {
                const TVKAttaches& a = item.UserAttach[i];
                // Photos that exist only on VK count in neither number. With three photos, one of
                // them only on VK and one uploaded, the row says "фото 1 из 2".
                if (a.AttachType != u"photo" || IsPhotoOnlyOnVK(a)) continue;
                ++photos;
                // PhotoIds is asked by the index in UserAttach, not by the photo's place among the
                // photos, so the loop must run over attachments of every type.
                if (item.PhotoIds.contains(i)) ++uploaded;
            }
            if (photos > 0)
                status.parts << QStringLiteral(" · фото %1 из %2").arg(uploaded).arg(photos);
        }
        return status;
    }
    const int attempts = engine.Attempts(key);
    const QDateTime next = engine.NextAttempt(key);
    // A time already past (the queue was busy, publishing waited for a sign-in) is no promise.
    const QString when = !next.isValid()        ? QString()
                         : next > skedlo::Now() ? QStringLiteral(" в ") + TimeOfDay(next)
                                                : QStringLiteral(" скоро");
    // The time text brings its own leading space. With the next attempt at 14:05:00 this reads
    // "Следующая попытка в 14:05:00" before that moment and "Следующая попытка скоро" from it on.
    // With no attempt planned both texts are empty, and Detail leaves the line out.
    const QString nextText =
        next.isValid() ? QStringLiteral("Следующая попытка") + when : QString();
    // Every state except Pending returns from inside the switch, so the code after it deals with
    // pending posts alone.
    switch (item.State) {
        case TPostState::Published:
            status.look = TPostStatus::Published;
            status.parts << QStringLiteral("Опубликована");
            // Zero means the time of publication is not known; the row then keeps the plain word,
            // as lateness cannot be worked out.
            if (item.PublishedAt != 0) {
                // A post that went out late (the program was off or asleep) says so.
                const QDateTime at = QDateTime::fromSecsSinceEpoch(item.PublishedAt);
                const QString late = LatenessText(PlannedTime(item), at);
                if (!late.isEmpty()) {
                    // Assigns the list anew instead of adding to it, or "Опубликована" would stand
                    // there twice.
                    status.parts = {QStringLiteral("Опубликована в %1")
                                        .arg(at.toString(QStringLiteral("HH:mm"))),
                                    QStringLiteral(", ") + late};
                }
            }
            if (!item.VKPostId.isEmpty())
                status.detail = QStringLiteral("Запись %1 на стене сообщества").arg(item.VKPostId);
            // Asked to go from the wall too: on its way, or VK refused.
            if (engine.IsLeavingVK(key)) status.parts << QStringLiteral(" · удаляем со стены");
            if (!item.Failure.IsNone()) {
                status.parts << QStringLiteral(" · ") + FailureReason(item.Failure);
                // Replaces the line with the post's number. The notes below add to the detail
                // instead, which is why they check whether it is empty before putting a line
                // break.
                status.detail = Detail(item.Failure, {});
            }
            if (item.UnsentEdit) {
                // The row shows what VK published; the user's edit is kept, not lost.
                status.parts << QStringLiteral(" · правка не дошла до ВКонтакте");
                const QString kept = QStringLiteral(
                    "ВКонтакте опубликовал запись в прежнем виде: ваша правка до него не дошла. "
                    "Правка сохранена: она откроется в редакторе, а «Опубликовать ещё раз» "
                    "выложит её новой записью");
                status.detail = status.detail.isEmpty() ? kept : status.detail + u'\n' + kept;
            }
            // The row stands where the post went out; the time it was planned for is here.
            if (WentOutOffPlan(item)) {
                const QString planned =
                    QStringLiteral("Была запланирована на ") +
                    skedlo::FormatDateTimeForPeople(PlannedTime(item), skedlo::SystemPatterns());
                status.detail = status.detail.isEmpty() ? planned : status.detail + u'\n' + planned;
            }
            return status;
        case TPostState::Postponed:
            status.look = TPostStatus::Postponed;
            status.parts << QStringLiteral("В отложенных ВКонтакте");
            if (item.HandOff == THandOff::Edited)
                status.parts << QStringLiteral(" · изменения ещё не переданы");
            if (item.HandOff == THandOff::TakeBack)
                status.parts << QStringLiteral(" · забираем оттуда");
            // A post being taken back has already said so above; without the second condition the
            // row would announce its removal twice.
            if (engine.IsLeavingVK(key) && item.HandOff != THandOff::TakeBack)
                status.parts << QStringLiteral(" · удаляем оттуда");
            if (engine.ChangedInVK(key)) status.parts << QStringLiteral(" · изменена во ВКонтакте");
            if (!item.Failure.IsNone())
                status.parts << QStringLiteral(" · ") + FailureReason(item.Failure);
            status.detail = QStringLiteral(
                "ВКонтакте опубликует запись сам в её время, даже "
                "если компьютер выключен");
            // VK's promise to publish moves to the last line, below the reason and VK's message.
            if (!item.Failure.IsNone()) status.detail = Detail(item.Failure, status.detail);
            status.canPublishNow = true;
            // Must come last: it rewrites the first part or inserts after it, and for a post not
            // yet compared it replaces the whole detail.
            DescribeVKCheck(status, item, engine);
            return status;
        case TPostState::Failed:
            status.look = TPostStatus::Failed;
            status.parts << QStringLiteral("Не опубликована")
                         << QStringLiteral(": ") + FailureReason(item.Failure);
            // When the outcome is in doubt the advice is to look at the wall first, because
            // publishing again could put the same post there twice.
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
            // No job is running on the post, as that case returned above, yet its state is still
            // Publishing. The row therefore speaks of checking the wall, not of sending.
            if (item.Failure.IsNone()) {
                status.parts << QStringLiteral("Проверим, нет ли записи на стене");
            } else {
                // The time text is glued on directly: "Проверка стены в 14:05:00", or just
                // "Проверка стены" when no time is set.
                status.parts << QStringLiteral("Неизвестно, дошла ли запись")
                             << QStringLiteral(": ") + FailureReason(item.Failure)
                             << QStringLiteral(". Проверка стены") + when;
            }
            if (item.UnsentEdit)
                status.parts << QStringLiteral(" · правка ждёт ответа ВКонтакте");
            // canPublishNow stays false here, so the row offers no second sending while the fate
            // of the first is unknown.
            status.detail = Detail(
                item.Failure,
                QStringLiteral(
                    "Запись не будет отправлена снова, пока не станет ясно, что её нет на стене"));
            return status;
        case TPostState::Pending:
            break;
    }
    status.canPublishNow = true;
    // Asked before the checks for failures: a missed post waits for the user's decision, and an
    // old error must not make the row promise another attempt.
    if (engine.IsMissedHeld(key)) {
        status.look = TPostStatus::Retrying;
        status.parts << QStringLiteral("Пропущена") << QStringLiteral(" — ждёт вашего решения");
        status.detail = QStringLiteral(
            "Её время прошло, пока программа не работала. Сама она не выйдет: решите, когда "
            "её опубликовать, в вопросе о пропущенных записях, или опубликуйте сейчас");
        return status;
    }
    // The engine's wait alone is not enough. A post whose own failure has another code goes on to
    // the checks below and shows that failure.
    if (engine.IsWaitingForSignIn() && item.Failure.vkCode == 5) {
        status.look = TPostStatus::Retrying;
        status.parts << QStringLiteral("Ждёт нового входа во ВКонтакте");
        status.detail = Detail(item.Failure, {});
        return status;
    }
    // Sets only the detail and does not return: the look is still open. Failed attempts below
    // replace this text, while the LocalOnly branch keeps it.
    if (item.HandOff == THandOff::Refused) {
        // VK would not keep it: the program publishes it at its time.
        status.detail = QStringLiteral(
                            "ВКонтакте не принял запись в отложенные: %1. Её "
                            "опубликует программа, пока она запущена")
                            .arg(FailureReason(item.Failure));
    }
    // After two attempts the row reads "Попытка 2 не удалась", then the reason, then the next
    // attempt if one is planned.
    if (attempts > 0) {
        status.look = TPostStatus::Retrying;
        status.parts << QStringLiteral("Попытка %1 не удалась").arg(attempts)
                     << QStringLiteral(": ") + FailureReason(item.Failure);
        if (!nextText.isEmpty()) status.parts << QStringLiteral(". ") + nextText;
        status.detail = Detail(item.Failure, nextText);
        return status;
    }
    // A failure with no attempts counted by the engine. A refused hand-off is left out, since its
    // failure tells why VK would not keep the post, and it has to reach the LocalOnly check.
    if (!item.Failure.IsNone() && item.HandOff != THandOff::Refused) {
        status.look = TPostStatus::Retrying;
        status.parts << QStringLiteral("Прошлая попытка не удалась")
                     << QStringLiteral(": ") + FailureReason(item.Failure);
        status.detail = Detail(item.Failure, {});
        return status;
    }
    // The user asked for VK's postponed posts, yet this one stays here: VK would not take
    // it, or its time is too close to hand it over. Only a running program publishes it.
    if (options.OPT_VKPostponed &&
        (item.HandOff == THandOff::Refused || !engine.QualifiesForHandOff(item))) {
        status.look = TPostStatus::LocalOnly;
        status.parts = kLocalOnly;
        // A refused post already has its explanation from above; this one is for a post that does
        // not qualify for the hand-off.
        if (status.detail.isEmpty()) {
            status.detail = QStringLiteral(
                "Время записи слишком близко, чтобы передать её в отложенные ВКонтакте. Её "
                "опубликует программа, пока она запущена");
        }
    }
    // A post that matched none of the checks leaves with the Pending look and no parts: it simply
    // waits for its time.
    return status;
}
