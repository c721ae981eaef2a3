#include "publish/local_waiting.h"

#include "publish/post_facts.h"

TLocalWaiting CountLocalWaiting(const QList<TMyVKItems>& items, qint64 nowSecs,
                                int handOffLeadSeconds) {
    TLocalWaiting w;
    for (const TMyVKItems& item : items) {
        if (item.State == TPostState::Publishing) {
            ++w.total;
            ++(item.HandOff == THandOff::Sent ? w.handingOver : w.underWay);
        } else if (item.State == TPostState::Pending) {
            ++w.total;
            const qint64 at = UnixTimeOf(item);
            if (item.HandOff == THandOff::Refused)
                ++w.refused;
            else if (at <= nowSecs)
                ++w.overdue;
            else if (at < nowSecs + handOffLeadSeconds)
                ++w.tooClose;
            else
                ++w.handOffPossible;
        }
    }
    return w;
}
