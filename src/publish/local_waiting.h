#pragma once

#include "queue/post_history.h"

#include <QList>

// The posts that only the running program would publish (waiting, not in VK's postponed
// posts, not failed), and why VK's postponed posts do not hold them: what the exit question
// tells the user, and whether turning the hand-off on would change anything.
struct TLocalWaiting {
    int total = 0;
    int handOffPossible = 0;  // VK would take them as postponed posts (far enough ahead)
    int refused = 0;          // VK refused them as postponed posts: the program publishes them
    int tooClose = 0;         // due within the hand-off's lead (kHandOffLeadSeconds)
    int overdue = 0;          // their time has passed: a retry's pause, or the user's word
    int underWay = 0;         // being published right now
    int handingOver = 0;      // being handed to VK's postponed posts right now
};

TLocalWaiting CountLocalWaiting(const QList<TMyVKItems>& items, qint64 nowSecs);
