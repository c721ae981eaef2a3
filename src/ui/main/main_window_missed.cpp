// Posts whose time passed while the program could not publish them (off, asleep, offline):
// none goes out by itself at a time nobody chose; one question asks what becomes of them.

#include "common/clock.h"
#include "common/regional_format.h"
#include "publish/missed_posts.h"
#include "publish/publication_engine.h"
#include "ui/common/user_prompts.h"
#include "ui/main/main_window.h"
#include "ui/main/tray_icon.h"

#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace {

const QString kMissedCaption = QStringLiteral("Пропущенные записи");

}  // namespace

void TMainForm::LookForMissedPosts() {
    bool found = false;
    for (const QString& key :
         FindMissedPosts(*VKHistory, skedlo::Now(), Options.OPT_MissedTolerance)) {
        if (missedSettled_.contains(key) || missedWaiting_.contains(key)) continue;
        missedWaiting_ << key;
        found = true;
    }
    if (!found) return;
    // Held at once, before any tick; the question comes once the window is up (or hidden).
    engine_->HoldMissed(missedWaiting_);
    ReloadList();
    QTimer::singleShot(0, this, [this] {
        if (!AppHidden || !TrayIcon::IsAvailable()) return AskAboutMissedPosts();
        // In the tray (started with the session): the question waits for the user's click on
        // the notification, or for the window to be shown.
        tray_->Notify(kMissedCaption,
                      QStringLiteral("Записей пропущено, пока программа не работала: %1. "
                                     "Нажмите, чтобы решить, когда их опубликовать.")
                          .arg(missedWaiting_.size()));
    });
}

void TMainForm::AskAboutMissedPosts() {
    if (missedQuestionOpen_ || missedWaiting_.isEmpty()) return;
    // Only what is still a waiting local post; an edit or "publish now" settled the rest.
    QStringList keys;
    for (const QString& key : std::as_const(missedWaiting_)) {
        if (engine_->IsMissedHeld(key) && VKHistory->GetID(key) >= 0) keys << key;
    }
    missedWaiting_.clear();
    if (keys.isEmpty()) return;
    const auto& patterns = skedlo::SystemPatterns();
    QStringList lines;
    for (const QString& key : keys) {
        const TMyVKItems& item = VKHistory->Item(VKHistory->GetID(key));
        QString words = item.UserMSG.simplified();
        if (words.size() > 50) words = words.left(47) + QStringLiteral("…");
        if (words.isEmpty()) words = QStringLiteral("без текста");
        lines << QStringLiteral("• %1 — «%2»")
                     .arg(skedlo::FormatDateTimeForPeople(PlannedTime(item), patterns), words);
        if (lines.size() == 15 && keys.size() > 16) {
            lines << QStringLiteral("• и ещё %1").arg(keys.size() - 15);
            break;
        }
    }
    const QDateTime from = EditorStartTime(GetDTForSend(), skedlo::Now());
    missedQuestionOpen_ = true;
    const int choice = skedlo::AskChoice(
        this,
        QStringLiteral("Время этих записей прошло, пока программа не работала (больше чем на "
                       "%1 мин):\n%2\n\n"
                       "«Опубликовать сейчас по одной» — они выйдут сейчас, одна за другой.\n"
                       "«Распределить с интервалом…» — получат новое время с %3 через "
                       "выбранный промежуток.\n"
                       "«Оставить в очереди» — останутся в списке с пометкой «пропущена» и не "
                       "выйдут, пока вы не измените их или не опубликуете сейчас.")
            .arg(Options.OPT_MissedTolerance)
            .arg(lines.join(u'\n'), skedlo::FormatDateTimeForPeople(from, patterns)),
        {QStringLiteral("Опубликовать сейчас по одной"),
         QStringLiteral("Распределить с интервалом…"), QStringLiteral("Оставить в очереди")},
        kMissedCaption, 2);
    missedQuestionOpen_ = false;
    // A termination closed the question: the next start asks again.
    if (terminating_) return;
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
            this,
            QStringLiteral("С каким промежутком публиковать пропущенные записи (%1), начиная с %2?")
                .arg(keys.size())
                .arg(skedlo::FormatDateTimeForPeople(from, patterns)),
            names, kMissedCaption, 1);
        if (spacing >= 0) spacingMinutes = kSpacings[spacing].second;
    }
    // What the user did meanwhile (an edit, a delete, "publish now") stands.
    QStringList still;
    for (const QString& key : keys) {
        if (engine_->IsMissedHeld(key) && VKHistory->GetID(key) >= 0) still << key;
    }
    if (choice == 0) {
        for (const QString& key : still) missedSettled_.insert(key);
        engine_->ReleaseMissed(still);
        statusBar()->showMessage(
            QStringLiteral("Пропущенные записи публикуются по одной: %1").arg(still.size()), 8000);
    } else if (choice == 1 && spacingMinutes > 0) {
        // The questions may have stayed open a while: never from a time already near or past.
        const QDateTime start = std::max(from, EditorStartTime(GetDTForSend(), skedlo::Now()));
        const QList<QDateTime> times = SpreadTimes(start, spacingMinutes, int(still.size()));
        for (int i = 0; i < still.size(); ++i) {
            TMyVKItems& item = VKHistory->ItemAt(VKHistory->GetID(still[i]));
            item.UserDate = times[i].date();
            item.UserTime = times[i].time();
            missedSettled_.insert(still[i]);
            engine_->Forget(still[i]);
        }
        SaveQueueNow();
        engine_->Tick();
        if (!times.isEmpty()) {
            const QString first = skedlo::FormatDateTimeForPeople(times.first(), patterns);
            statusBar()->showMessage(
                times.size() == 1
                    ? QStringLiteral("Пропущенная запись перенесена на %1").arg(first)
                    : QStringLiteral("Пропущенные записи перенесены: с %1 по %2")
                          .arg(first, skedlo::FormatDateTimeForPeople(times.last(), patterns)),
                8000);
        }
    } else {
        // "Оставить в очереди", or no answer: nothing goes out by itself.
        engine_->LeaveMissed(still);
    }
    ReloadList();
}
