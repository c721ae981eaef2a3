#include "ui/plan/plan_entries.h"

#include "queue/post_history.h"
#include "ui/main/post_status.h"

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
        if (!everything && !PassesFilter(item, filter, nameOf ? nameOf(item.ClubID) : QString()))
            continue;
        // A published post stands where it went out.
        const TShownMoment at = ShownMoment(item);
        entries.push_back(
            {{item.IDx, at.day, at.time}, i, item.ClubID, item.State == TPostState::Published});
    }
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

std::vector<plan::TPlanPost> PlanPostsOf(const std::vector<TPlanEntry>& entries) {
    std::vector<plan::TPlanPost> posts;
    posts.reserve(entries.size());
    for (const TPlanEntry& entry : entries) posts.push_back(entry.post);
    return posts;
}
