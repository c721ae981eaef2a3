#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class TMyPostHistory;
struct TMyVKItems;

// Two posts of one community at the same minute: which post already holds a minute, and the
// question asked before a second one goes there. Moves, the editor's save and the free slots
// all follow this one rule.
namespace plan {

// Whether `item` holds a minute of `clubId`: any post of the community with a date, whatever
// its state, except the post `except` (the one being moved or edited).
bool HoldsMinuteOf(const TMyVKItems& item, const QString& clubId, const QString& except = {});

// The post of `clubId` other than `except` that stands at the minute of `day` and `time` (the
// seconds do not count; a published post stands where it went out); none when it is free.
const TMyVKItems* PostHoldingMinute(const TMyPostHistory& queue, const QString& clubId, QDate day,
                                    QTime time, const QString& except = {});

// "В это время уже стоит запись этого сообщества: …": names the post that holds the minute
// by its community, time and first words, and asks whether to go on.
QString ClashQuestion(const TMyVKItems& holder);

}  // namespace plan
