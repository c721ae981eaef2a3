#include "publish/post_edit.h"

#include "publish/publication_engine.h"
#include "queue/post_history.h"

TMyVKItems EditedEntry(const TMyVKItems& before, const TMyVKItems& content) {
    TMyVKItems post = content;
    if (before.State == TPostState::Published) {
        post.State = TPostState::Published;
        post.VKPostId = before.VKPostId;
        post.VKClub = before.VKClub.isEmpty() ? before.ClubID : before.VKClub;
        post.Guid = before.Guid;
        post.PublishedAt = before.PublishedAt;
    } else if (IsStateUnknown(before) || IsNotFoundInVK(before)) {
        post.State = TPostState::Failed;
        post.Failure = before.Failure;
        post.Guid = before.Guid;
        // VK may hold a copy under that guid: the hour it refuses a second one still counts.
        post.GuidSince = before.GuidSince;
    }
    return post;
}

QString StoreEditorPost(TMyPostHistory& queue, const QString& editedKey, const TMyVKItems& post) {
    const int id = editedKey.isEmpty() ? -1 : queue.GetID(editedKey);
    if (id < 0) return queue.AddHistoryItem(post);
    queue.UpdateHistoryItem(editedKey, EditedEntry(queue.Item(id), post));
    return editedKey;
}

bool ApplyEdit(TMyPostHistory& queue, PublicationEngine& engine, const TMyVKItems& before,
               const TMyVKItems& post) {
    const QString key = before.IDx;
    StoreEditorPost(queue, key, post);
    // An edited post is a new attempt: no pause, no old failure.
    engine.Forget(key);
    if (before.State == TPostState::Postponed)
        return engine.PostponedEdited(key, before) == lifecycle::TLife::Published;
    return before.State == TPostState::Published;
}
