/*
 * Turns posts that missed their time into one question and carries the answer back to the
 * controller. Ask takes the waiting keys, lists them, and ends in one SettleMissed call: publish
 * one by one, spread over new times, or leave in the queue. The program's end is the exception: it
 * returns with the keys unsettled. The same keys and the same start time serve from the first
 * question to the settlement, so what the user read is what gets applied. Results go out through
 * statusShown.
 */
#include "ui/main/missed_question.h"

#include "common/clock.h"
#include "common/regional_format.h"
#include "controller/post_controller.h"
#include "ui/common/user_prompts.h"

#include <QWidget>

const QString TMissedQuestion::Caption = QStringLiteral("Пропущенные записи");

// The window is both the QObject parent, which deletes this object with it, and the owner of the
// dialogs. The controller is held by reference and must outlive this object.
TMissedQuestion::TMissedQuestion(TPostController& controller, QWidget* window)
    : QObject(window), controller_(controller), window_(window) {}

QString TMissedQuestion::NoticeText(int count) {
    return QStringLiteral(
               "Записей пропущено, пока программа не работала: %1. "
               "Нажмите, чтобы решить, когда их опубликовать.")
        .arg(count);
}

void TMissedQuestion::Ask() {
    if (open_ || controller_.MissedWaitingForAnswer().isEmpty()) return;
    // This set stays fixed for the whole call: a post that becomes missed while the question is
    // open is not settled by its answer.
    const QStringList keys = controller_.TakeMissedToAsk();
    if (keys.isEmpty()) return;
    const auto& patterns = skedlo::SystemPatterns();
    QStringList lines;
    for (const QString& key : keys) {
        const TMyVKItems& item = *controller_.VKHistory->Find(key);
        QString words = item.UserMSG.simplified();
        // A text of 51 characters becomes 47 plus the ellipsis, 48 in all; one of exactly 50 stays
        // whole.
        if (words.size() > 50) words = words.left(47) + QStringLiteral("…");
        if (words.isEmpty()) words = QStringLiteral("без текста");
        lines << QStringLiteral("• %1 — «%2»")
                     .arg(skedlo::FormatDateTimeForPeople(PlannedTime(item), patterns), words);
        // With 17 keys the list shows 15 posts and "2 more". With 16 it is not cut, because the
        // closing line would take the place of a single post.
        if (lines.size() == 15 && keys.size() > 16) {
            lines << QStringLiteral("• и ещё %1").arg(keys.size() - 15);
            break;
        }
    }
    const QDateTime from = EditorStartTime(controller_.GetDTForSend(), skedlo::Now());
    open_ = true;
    // The list and the start time go in through one arg call, so a "%3" typed in a post's text is
    // not taken for a placeholder.
    const int choice = skedlo::AskChoice(
        window_,
        QStringLiteral("Время этих записей прошло, пока программа не работала (больше чем на "
                       "%1 мин):\n%2\n\n"
                       "«Опубликовать сейчас по одной» — они выйдут сейчас, одна за другой.\n"
                       "«Распределить с интервалом…» — получат новое время с %3 через "
                       "выбранный промежуток.\n"
                       "«Оставить в очереди» — останутся в списке с пометкой «пропущена» и не "
                       "выйдут, пока вы не измените их или не опубликуете сейчас.")
            .arg(controller_.Options.OPT_MissedTolerance)
            .arg(lines.join(u'\n'), skedlo::FormatDateTimeForPeople(from, patterns)),
        {QStringLiteral("Опубликовать сейчас по одной"),
         QStringLiteral("Распределить с интервалом…"), QStringLiteral("Оставить в очереди")},
        Caption, 2);
    open_ = false;
    // A termination closed the question: the next start asks again.
    if (terminating_) return;
    // Stays 0 until a spacing is picked, and spreading below requires more than 0.
    int spacingMinutes = 0;
    if (choice == 1) {
        static const QList<std::pair<QString, int>> kSpacings = {
            {QStringLiteral("30 минут"), 30},
            {QStringLiteral("1 час"), 60},
            {QStringLiteral("2 часа"), 120},
            {QStringLiteral("Сутки"), 24 * 60}};
        QStringList names;
        for (const auto& [name, minutes] : kSpacings) names << name;
        const int spacing = skedlo::AskChoice(
            window_,
            QStringLiteral("С каким промежутком публиковать пропущенные записи (%1), начиная с %2?")
                .arg(keys.size())
                .arg(skedlo::FormatDateTimeForPeople(from, patterns)),
            names, Caption, 1);
        if (spacing >= 0) spacingMinutes = kSpacings[spacing].second;
    }
    if (choice == 0) {
        // Counted before SettleMissed changes the posts, and through StillMissed rather than
        // keys.size(), since some may have been dealt with while the question was open.
        const int count = int(controller_.StillMissed(keys).size());
        controller_.SettleMissed(keys, TMissedAnswer::PublishOneByOne);
        emit statusShown(QStringLiteral("Пропущенные записи публикуются по одной: %1").arg(count),
                         8000);
        return;
    }
    if (choice == 1 && spacingMinutes > 0) {
        const QList<QDateTime> times =
            controller_.SettleMissed(keys, TMissedAnswer::Spread, spacingMinutes, from);
        if (times.isEmpty()) return;
        const QString first = skedlo::FormatDateTimeForPeople(times.first(), patterns);
        emit statusShown(
            times.size() == 1
                ? QStringLiteral("Пропущенная запись перенесена на %1").arg(first)
                : QStringLiteral("Пропущенные записи перенесены: с %1 по %2")
                      .arg(first, skedlo::FormatDateTimeForPeople(times.last(), patterns)),
            8000);
        return;
    }
    // "Оставить в очереди", or no answer: nothing goes out by itself.
    controller_.SettleMissed(keys, TMissedAnswer::Leave);
}
