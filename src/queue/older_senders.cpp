#include "queue/older_senders.h"

#include "common/settings_store.h"
#include "queue/post_history.h"

int KeepSendersOfOlderPosts(TMyPostHistory& queue, bool optionStored) {
    if (optionStored) return 0;
    int kept = 0;
    for (int i = 0; i < queue.Count(); ++i) {
        const TMyVKItems& item = queue.Item(i);
        if (item.FromGroup || item.State == TPostState::Published) continue;
        TMyVKItems changed = item;
        changed.FromGroup = false;
        queue.UpdateHistoryItem(item.IDx, changed);
        ++kept;
    }
    // The default the program uses from now on, stored so that posts without a sender loaded
    // later go out as it says in every run alike.
    WriteRegBool(QStringLiteral("OPT_SendByGroup"), true);
    return kept;
}
