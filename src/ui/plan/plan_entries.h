#pragma once

#include "plan/calendar_layout.h"
#include "ui/common/task_icons.h"
#include "ui/common/task_list_rows.h"

#include <QString>

#include <functional>
#include <vector>

class PublicationEngine;
class TMyPostHistory;
struct TOptions;

// A post as the calendar places it. The words of its card are read from the queue only when
// the card is painted, so a queue of thousands costs the calendar little more than the list.
struct TPlanEntry {
    plan::TPlanPost post;
    int queueIndex = -1;  // where the post was in the queue when the entries were made
    QString clubId;
    bool published = false;  // on the wall: it cannot be moved
};

// What a card says: its community, first words, state and the row's line about it.
struct TPlanCardText {
    QString community;  // the community's name, or its id when VK gave none
    QString words;      // the text's first line that holds more than blanks
    TaskIcon icon = TaskIcon::Pending;
    QString status;
};
using TPlanCardTextOf = std::function<TPlanCardText(const TPlanEntry&)>;

// The posts that pass the filter, in time order.
std::vector<TPlanEntry> CollectPlanEntries(const TMyPostHistory& queue, const TTaskFilter& filter,
                                           const TCommunityNameOf& nameOf);

// The card of an entry as the queue holds it now; empty when the post is gone.
TPlanCardText PlanCardText(const TMyPostHistory& queue, const TPlanEntry& entry,
                           const PublicationEngine& engine, const TOptions& options,
                           const TCommunityNameOf& nameOf);

// A community in the calendar's legend: the colour its cards have and its name.
struct TPlanLegendEntry {
    QString clubId;
    QString name;  // with the id when another community of the legend has the same name
    int hue = 0;
};

// The communities of `entries`, each once, in the order of their names: what the cards'
// colours stand for. `textOf` gives a community's name from one of its entries.
std::vector<TPlanLegendEntry> PlanLegend(const std::vector<TPlanEntry>& entries,
                                         const TPlanCardTextOf& textOf);

// The posts of entries, in the same order, for the layout functions.
std::vector<plan::TPlanPost> PlanPostsOf(const std::vector<TPlanEntry>& entries);
