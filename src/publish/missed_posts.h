#pragma once

#include "queue/post_history.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Local posts whose time passed more than `toleranceMinutes` before `now`: the program could
// not publish them then (it was off, asleep or offline), and they do not go out by themselves
// at a time nobody chose. Keys, earliest planned first.
QStringList FindMissedPosts(const TMyPostHistory& queue, const QDateTime& now,
                            int toleranceMinutes);

// Whether the clock jumped forward between two ticks by more than the tolerance (the computer
// slept or hibernated, or the clock was set): missed posts are looked for again then.
bool ClockJumpedForward(const QDateTime& lastTick, const QDateTime& now, int toleranceMinutes);

// One time per post, from `first` on at `spacingMinutes` apart.
QList<QDateTime> SpreadTimes(const QDateTime& first, int spacingMinutes, int count);

// How late a post went out, for its row: "позже на 4 мин", "позже на 2 ч 5 мин"; empty when
// it went out less than a minute after its time.
QString LatenessText(const QDateTime& planned, const QDateTime& published);
