#include "publish/post_edit.h"

#include "publish/publication_engine.h"
#include "publish/vk_copy.h"
#include "queue/post_history.h"

TMyVKItems EditedEntry(const TMyVKItems& before, const TMyVKItems& content) {
    TMyVKItems post = content;
    if (before.State == TPostState::Published) {
        post.State = TPostState::Published;
        post.VKPostId = before.VKPostId;
        post.VKClub = before.VKClub.isEmpty() ? before.ClubID : before.VKClub;
        post.Guid = before.Guid;
        post.PublishedAt = before.PublishedAt;
        if (before.UnsentEdit) {
            // The editor opened on the user's edit VK never got: it stays that edit, and the
            // row keeps showing what VK published.
            post.UnsentEdit = UnsentEditOf(content);
            post.UserMSG = before.UserMSG;
            post.UserAttach = before.UserAttach;
            post.UserLink = before.UserLink;
            post.UserDate = before.UserDate;
            post.UserTime = before.UserTime;
            post.PhotoIds = before.PhotoIds;
        }
    } else if (before.State == TPostState::Publishing) {
        // Its wall.post or hand-off may have reached VK: the entry stays the version that went
        // out, which its look-up seeks, until its fate is known; the edit waits beside it and
        // is applied once the post is local again (a hand-off is taken back for it first).
        post = before;
        post.UnsentEdit = UnsentEditOf(content);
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
    if (lifecycle::LifeOf(before) == lifecycle::TLife::HandingOff) engine.TakeBackOnceKnown(key);
    return before.State == TPostState::Published;
}
