#include "publish/local_waiting.h"

#include "publish/post_facts.h"

TLocalWaiting CountLocalWaiting(const QList<TMyVKItems>& items, qint64 nowSecs) {
    TLocalWaiting w;
    for (const TMyVKItems& item : items) {
        if (item.State == TPostState::Publishing) {
            ++w.total;
            ++(item.HandOff == THandOff::Sent ? w.handingOver : w.underWay);
        } else if (item.State == TPostState::Pending) {
            ++w.total;
            if (item.HandOff == THandOff::Refused)
                ++w.refused;
            else if (UnixTimeOf(item) <= nowSecs)
                ++w.overdue;
            else if (!FarEnoughForHandOff(item, nowSecs))
                ++w.tooClose;
            else
                ++w.handOffPossible;
        }
    }
    return w;
}
