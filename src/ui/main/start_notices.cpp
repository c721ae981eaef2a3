/*
 * Tells the user what loading at start turned up: status bar texts, a message box for a file
 * problem and a question about a leftover copy of the queue. Each waits on a zero timer, so it
 * comes once the event loop runs, and the window as context drops it if the window is gone by
 * then.
 */
#include "ui/main/start_notices.h"

#include "controller/post_controller.h"
#include "ui/common/user_prompts.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

namespace {

// Asked once the window shows; the posts are already out of the saves' way.
void OfferLeftoverQueue(QMainWindow* window, TPostController& controller,
                        const TLeftoverOffer& offer) {
    // The offer is copied into the callback, but the controller is held by reference and must
    // still live when the timer fires.
    QTimer::singleShot(0, window, [window, &controller, offer] {
        const bool back = skedlo::AskYesNo(
            window,
            QStringLiteral("Файл очереди пуст, но рядом осталась его прежняя копия с записями "
                           "(%1): похоже, сохранение очереди было прервано. Вернуть эти записи "
                           "в очередь?")
                .arg(offer.count),
            QStringLiteral("Восстановление очереди"));
        if (!back) {
            window->statusBar()->showMessage(
                QStringLiteral("Прежняя копия очереди оставлена в файле «%1»").arg(offer.file));
            return;
        }
        // A non-empty answer ends here, so the message that the posts are back appears only after
        // an empty one.
        if (!controller.TakeBackLeftover(offer).isEmpty()) return;
        window->statusBar()->showMessage(
            QStringLiteral("Записи возвращены в очередь: %1").arg(offer.count), 15000);
    });
}

}  // namespace

void ShowStartLoad(QMainWindow* window, TPostController& controller, const TStartLoad& load) {
    if (!load.optionsProblem.isEmpty()) {
        // The text is copied because `load` is only a reference and may be gone when the timer
        // fires.
        QTimer::singleShot(0, window, [window, text = load.optionsProblem] {
            window->statusBar()->showMessage(text, 15000);
        });
    }
    if (!load.note.isEmpty()) {
        // Shown without a time limit, so it stays until another message replaces it, unlike the
        // options text with its 15 seconds.
        QTimer::singleShot(0, window,
                           [window, text = load.note] { window->statusBar()->showMessage(text); });
    }
    if (!load.fileProblem.isEmpty()) {
        QTimer::singleShot(0, window, [window, text = load.fileProblem] {
            skedlo::ShowMessage(window, text, skedlo::PromptIcon::Critical);
        });
    }
    if (load.leftover.count > 0) OfferLeftoverQueue(window, controller, load.leftover);
}
