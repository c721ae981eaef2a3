#include "ui/main/tray_text.h"

#include "common/product_constants.h"
#include "common/regional_format.h"
#include "queue/post_history.h"

QString TrayToolTipText(const TMyPostHistory& queue, const QString& wait) {
    // What waits, and when the next post goes out, whoever publishes it.
    int waiting = 0;
    const TMyVKItems* first = nullptr;
    for (const TMyVKItems& item : queue.Items()) {
        const bool ahead = item.State == TPostState::Pending ||
                           item.State == TPostState::Publishing ||
                           item.State == TPostState::Postponed;
        if (!ahead) continue;
        ++waiting;
        // Compared by day and time of day: a local time made for every post would cost a
        // large queue a noticeable moment at every change.
        if (first == nullptr ||
            std::pair(item.UserDate, item.UserTime) < std::pair(first->UserDate, first->UserTime))
            first = &item;
    }
    const QDateTime next = first != nullptr ? PlannedTime(*first) : QDateTime();
    QString text = waiting == 0
                       ? ProductName + QStringLiteral(": нет записей в очереди")
                       : QStringLiteral("%1: записей в очереди — %2, следующая %3")
                             .arg(ProductName)
                             .arg(waiting)
                             .arg(skedlo::FormatDateTimeForPeople(next, skedlo::SystemPatterns()));
    return wait.isEmpty() ? text : text + u'\n' + wait;
}
