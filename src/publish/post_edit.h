#pragma once

#include <QString>

class PublicationEngine;
class TMyPostHistory;
struct TMyVKItems;

// What the editor gave, put into the queue: the editor only writes a post, and what becomes
// of the post's publication state is decided here, the same for every caller.

// The entry an edit leaves: the editor's `content` over the post as it was. A published post
// stays published with its VK copy and guid (a new publication is "publish again"); one that
// VK may have on its wall (unknown, not found) keeps its failure and guid, so it goes out only
// after the user's "publish now"; any other post is the new content, to be published anew (VK's
// copy of a handed-off post follows through the engine's PostponedEdited).
TMyVKItems EditedEntry(const TMyVKItems& before, const TMyVKItems& content);

// Puts the editor's post into the queue: over the entry `editedKey` (EditedEntry) when it is
// still there, else as a new entry. Returns the entry's key.
QString StoreEditorPost(TMyPostHistory& queue, const QString& editedKey, const TMyVKItems& post);

// The user's edit of a queued post, applied while the editor's hold is still on: the post goes
// into the queue (StoreEditorPost), its pause and any pending "publish now" go, and VK's copy of
// a handed-off post follows (what VK did with it meanwhile is applied first). `before` is the
// post as the editor opened it. True when the post is on the wall after it: it was published
// before, or VK published it while the editor was open; the edit then stays in the queue.
bool ApplyEdit(TMyPostHistory& queue, PublicationEngine& engine, const TMyVKItems& before,
               const TMyVKItems& post);
