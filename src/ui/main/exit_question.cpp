/*
 * Settles what leaving the program means while posts still wait for it to run. The waiting posts
 * are counted first, and with none the answer is Exit without a question. Otherwise a list of
 * offers is built, the reasons and the effect of each offer go into one text, and the index of the
 * chosen button is turned back into an offer. No option is changed here: the caller has to act on
 * the answer returned.
 */
#include "ui/main/exit_question.h"

#include "common/vk_clock.h"
#include "controller/post_controller.h"
#include "publish/local_waiting.h"
#include "ui/common/user_prompts.h"

#include <QStringList>

#include <vector>

namespace {

// Why posts still wait for the running program, a line a reason; empty where the hand-off
// would take them all once turned on.
QString WhyPostsWaitForTheProgram(const TLocalWaiting& w, bool handOffOn) {
    QStringList lines;
    if (w.refused > 0)
        lines << QStringLiteral("ВКонтакте не принял в отложенные: %1.").arg(w.refused);
    if (w.tooClose > 0)
        lines << QStringLiteral("До времени публикации меньше двух минут: %1.").arg(w.tooClose);
    if (w.overdue > 0) {
        lines << QStringLiteral(
                     "Время публикации уже наступило (идут по очереди, ждут повторной "
                     "попытки или вашего решения): %1.")
                     .arg(w.overdue);
    }
    if (w.underWay > 0) lines << QStringLiteral("Публикуются сейчас: %1.").arg(w.underWay);
    // Posts that could be handed over count as on their way only while the hand-off is on. With
    // handingOver 1 and handOffPossible 3 the line says 4; with the hand-off off it says 1, and
    // the other three are covered by the HandOff offer.
    if (const int handing = w.handingOver + (handOffOn ? w.handOffPossible : 0); handing > 0) {
        lines << QStringLiteral(
                     "Ещё не переданы ВКонтакте (программа передаёт их по очереди): "
                     "%1.")
                     .arg(handing);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// `hidden` changes only the wording of the first offer: a program already in the tray stays there,
// and the answer is Hide either way.
TExitAnswer AskBeforeExit(QWidget* parent, const TPostController& controller, bool hidden) {
    const TLocalWaiting waiting =
        CountLocalWaiting(controller.VKHistory->Items(), skedlo::VKNowSecs());
    if (waiting.total == 0) return TExitAnswer::Exit;
    struct Offer {
        TExitAnswer answer;
        QString label;
        QString does;  // what the answer does, in the question after «label» —
    };
    // Buttons and explanations are both made from this list in its order, so the index from
    // AskChoice() fits whether or not HandOff is in it: index 1 is HandOff when it is offered and
    // Exit when it is not.
    std::vector<Offer> offers;
    offers.push_back(
        {TExitAnswer::Hide,
         hidden ? QStringLiteral("Остаться в трее") : QStringLiteral("Скрыть в трей"),
         QStringLiteral("программа продолжит работу в трее и опубликует их в своё время.")});
    const bool handOffOn = controller.Options.OPT_VKPostponed;
    if (!handOffOn && waiting.handOffPossible > 0) {
        offers.push_back({TExitAnswer::HandOff, QStringLiteral("Передавать в отложенные ВКонтакте"),
                          QStringLiteral("включит эту настройку и передаст ВКонтакте записи, до "
                                         "времени которых больше двух минут (%1): он опубликует "
                                         "их сам, даже при выключенном компьютере. Программа "
                                         "останется в трее, пока передаёт их.")
                              .arg(waiting.handOffPossible)});
    }
    offers.push_back({TExitAnswer::Exit, QStringLiteral("Выйти"),
                      QStringLiteral("программа закроется, и эти записи не выйдут, пока она не "
                                     "запущена; пропущенные она покажет при следующем запуске.")});
    QStringList labels;
    QStringList explained;
    for (const Offer& offer : offers) {
        labels << offer.label;
        explained << QStringLiteral("«%1» — %2").arg(offer.label, offer.does);
    }
    QString text = QStringLiteral("Записей, которые опубликует только запущенная программа: %1.")
                       .arg(waiting.total);
    const QString why = WhyPostsWaitForTheProgram(waiting, handOffOn);
    // Without reasons the paragraph is left out, so no empty gap shows above the explanations.
    if (!why.isEmpty()) text += QStringLiteral("\n\n") + why;
    text += QStringLiteral("\n\n") + explained.join(QLatin1Char('\n'));
    const int choice = skedlo::AskChoice(parent, text, labels, QStringLiteral("Выход"));
    // No answer (the question closed) keeps the program running.
    if (choice < 0 || choice >= int(offers.size())) return TExitAnswer::Stay;
    return offers[size_t(choice)].answer;
}
