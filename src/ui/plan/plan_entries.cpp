/*
 * Turns the post queue into light calendar entries and derives from them what the views show.
 * CollectPlanEntries filters and sorts, keeping a post's key, moment, queue position and community
 * but none of its words. PlanCardText goes back to the queue with such an entry when the words are
 * wanted, so it has to cope with a queue that changed in between. PlanLegend and PlanPostsOf work
 * from the entries, the legend asking its caller's textOf for names.
 */
#include "ui/plan/plan_entries.h"

#include "queue/post_history.h"
#include "ui/common/post_status.h"

#include <QHash>
#include <QSet>

#include <algorithm>

std::vector<TPlanEntry> CollectPlanEntries(const TMyPostHistory& queue, const TTaskFilter& filter,
                                           const TCommunityNameOf& nameOf) {
    std::vector<TPlanEntry> entries;
    entries.reserve(size_t(queue.Count()));
    const bool everything = filter.IsEmpty();
    for (int i = 0; i < queue.Count(); ++i) {
        const TMyVKItems& item = queue.Item(i);
        // A post whose date could not be read has no place in a calendar (the list shows it).
        if (!item.UserDate.isValid()) continue;
        // With an empty filter neither PassesFilter nor nameOf is called, which spares a name
        // lookup per post.
        if (!everything && !PassesFilter(item, filter, nameOf ? nameOf(item.ClubID) : QString()))
            continue;
        // A published post stands where it went out.
        const TShownMoment at = ShownMoment(item);
        entries.push_back(
            {{item.IDx, at.day, at.time}, i, item.ClubID, item.State == TPostState::Published});
    }
    // Stable, so posts that ComesBefore does not tell apart keep their queue order.
    std::stable_sort(entries.begin(), entries.end(), [](const TPlanEntry& a, const TPlanEntry& b) {
        return plan::ComesBefore(a.post, b.post);
    });
    return entries;
}

TPlanCardText PlanCardText(const TMyPostHistory& queue, const TPlanEntry& entry,
                           const PublicationEngine& engine, const TOptions& options,
                           const TCommunityNameOf& nameOf) {
    // The queue may have changed since the entries were made: the key decides.
    int index = entry.queueIndex;
    // The stored index is only a shortcut. If it says 5 and an earlier post was removed, Item(5)
    // has another key, and GetID finds the post where it is now, at 4.
    if (index < 0 || index >= queue.Count() || queue.Item(index).IDx != entry.post.key)
        index = queue.GetID(entry.post.key);
    if (index < 0) return {};
    const TMyVKItems& item = queue.Item(index);
    TPlanCardText text;
    const QString name = nameOf ? nameOf(item.ClubID) : QString();
    text.community = name.isEmpty() ? item.ClubID : name;
    text.words = FirstNonBlankLine(item.UserMSG);
    const TPostStatus status = DescribePost(item, engine, options);
    text.icon = StatusIcon(status.look);
    text.status = status.Text();
    return text;
}

std::vector<TPlanLegendEntry> PlanLegend(const std::vector<TPlanEntry>& entries,
                                         const TPlanCardTextOf& textOf) {
    std::vector<TPlanLegendEntry> legend;
    QSet<QString> seen;
    for (const TPlanEntry& entry : entries) {
        if (entry.clubId.isEmpty() || seen.contains(entry.clubId)) continue;
        seen.insert(entry.clubId);
        // One look at the queue per community: the names come with the cards' words.
        const QString name = textOf ? textOf(entry).community : QString();
        legend.push_back(
            {entry.clubId, name.isEmpty() ? entry.clubId : name, plan::CommunityHue(entry.clubId)});
    }
    // Names are counted before any is changed: two communities called News with ids 11 and 22
    // become "News (11)" and "News (22)". A name that is already the id gets no suffix.
    QHash<QString, int> uses;
    for (const TPlanLegendEntry& community : legend) ++uses[community.name];
    for (TPlanLegendEntry& community : legend) {
        if (uses.value(community.name) > 1 && community.name != community.clubId)
            community.name += QStringLiteral(" (") + community.clubId + u')';
    }
    std::sort(legend.begin(), legend.end(),
              [](const TPlanLegendEntry& a, const TPlanLegendEntry& b) {
                  // Names the locale holds equal are ordered by id, so the legend's order does not
                  // depend on the entries'.
                  const int order = QString::localeAwareCompare(a.name, b.name);
                  return order != 0 ? order < 0 : a.clubId < b.clubId;
              });
    return legend;
}

// Skips nothing and keeps the order, so an index into the result is also an index into `entries`.
std::vector<plan::TPlanPost> PlanPostsOf(const std::vector<TPlanEntry>& entries) {
    std::vector<plan::TPlanPost> posts;
    posts.reserve(entries.size());
    for (const TPlanEntry& entry : entries) posts.push_back(entry.post);
    return posts;
}
