#pragma once

#include "queue/post_records.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class TMyPostHistory;

// Which posts the task list shows by their publication.
enum class TStateFilter {
    All,
    Pending,    // still to go out: waiting, under way or held by VK's postponed posts
    Failed,     // refused for good, or waiting to be retried after a failure
    Published,  // on the wall
};

// What the user narrowed the task list to.
struct TTaskFilter {
    QString text;  // words that must each occur in the post's text or its community
    TStateFilter state = TStateFilter::All;
    QString clubId;  // only this community's posts; empty: every community

    bool IsEmpty() const {
        return text.trimmed().isEmpty() && state == TStateFilter::All && clubId.isEmpty();
    }
};

// One row of the task list: a day's header or a post (by its index in the queue).
struct TTaskRow {
    bool header = false;
    QDate day;
    int queueIndex = -1;  // posts only
};

// The name VK gave a community, or empty.
using TCommunityNameOf = std::function<QString(const QString& clubId)>;

// The queue as the list shows it: posts that pass the filter ordered by publication time
// (posts planned for the same second keep their queue order), each day's posts after a
// header of their own. The queue itself keeps its order.
std::vector<TTaskRow> BuildTaskRows(const TMyPostHistory& queue, const TTaskFilter& filter,
                                    const TCommunityNameOf& nameOf);

bool PassesFilter(const TMyVKItems& item, const TTaskFilter& filter, const QString& communityName);

// "Сегодня", "Завтра", "Вчера", else the weekday and the date ("пятница, 18 декабря"), the
// year added when it is not this one.
QString DayHeaderText(QDate day, QDate today);

// The first line of the text that holds more than blanks, trimmed; empty when none does.
QString FirstNonBlankLine(const QString& text);

// How many of the post's attachments are photos.
int PhotoCount(const TMyVKItems& item);
