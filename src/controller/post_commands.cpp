// The user's commands on posts: each changes the queue only here, with the engine told in the
// same step, and saves.

#include "controller/post_controller.h"

#include "common/clock.h"
#include "common/community_senders.h"
#include "common/regional_format.h"
#include "common/settings_store.h"
#include "common/vk_clock.h"
#include "plan/drop_import.h"
#include "publish/missed_posts.h"
#include "publish/post_edit.h"
#include "publish/publication_engine.h"

#include <algorithm>
#include <tuple>

namespace {

// Where VK's copy of a post stands, as a question about it showed it.
auto Standing(const TMyVKItems& post) {
    return std::tuple(post.State, post.HandOff, post.VKClub, post.VKPostId, post.VKPrint);
}

}  // namespace

THeldPost TPostController::Hold(const QString& key) const {
    return THeldPost(*engine_, key);
}

TBusyRefusal TPostController::BusyRefusal(const QString& key) const {
    const TMyVKItems* item = VKHistory->Find(key);
    if (item == nullptr) return TBusyRefusal::NoSuchPost;
    if (engine_->IsBusyWith(key)) return TBusyRefusal::Publishing;
    if (engine_->IsLeavingVK(key)) return TBusyRefusal::LeavingVK;
    if (item->State == TPostState::Publishing) return TBusyRefusal::MaybeOnWall;
    return TBusyRefusal::None;
}

QString TPostController::AddPost(const TMyVKItems& post) {
    const QString key = StoreEditorPost(*VKHistory, {}, post);
    SaveQueueNow();
    Changed();
    return key;
}

TEditOutcome TPostController::EditPost(const TMyVKItems& before, const TMyVKItems& post) {
    const bool wasPublished = before.State == TPostState::Published;
    const bool onTheWall = ApplyEdit(*VKHistory, *engine_, before, post);
    SaveQueueNow();
    Changed();
    if (!onTheWall) return TEditOutcome::Stored;
    return wasPublished ? TEditOutcome::OnWall : TEditOutcome::PublishedMeanwhile;
}

TDeleteOutcome TPostController::DeletePost(const QString& key, const TMyVKItems& asked,
                                           bool fromVK) {
    const TMyVKItems* item = VKHistory->Find(key);
    if (item == nullptr || engine_->IsBusyWith(key)) return TDeleteOutcome::Refused;
    // VK may have published it, or the look at its community found it changed, while the
    // question was open: the answer was about something else.
    if (Standing(*item) != Standing(asked)) return TDeleteOutcome::Changed;
    if (fromVK) {
        // Removed from the list only, it would stay on the wall or go out at its time: nothing
        // is deleted unless VK's copy goes too.
        const bool going = engine_->DeleteFromVK(key);
        Changed();
        return going ? TDeleteOutcome::LeavingVK : TDeleteOutcome::VKRefusedNow;
    }
    VKHistory->DelHistoryItem(VKHistory->GetID(key), true);
    engine_->Forget(key);
    SaveQueueNow();
    Changed();
    return TDeleteOutcome::Deleted;
}

TUndoOutcome TPostController::UndoDelete() {
    const bool goneFromVK = VKHistory->LastDeletedGoneFromVK();
    const QString key = VKHistory->RestoreLastDeleted();
    if (key.isEmpty()) return {};
    TUndoOutcome outcome{TUndoOutcome::Restored, key};
    if (goneFromVK) {
        // VK's copy is gone: a local post again, a new publication for VK. One whose time is
        // near or past waits for the user rather than going out at once.
        TMyVKItems& item = VKHistory->ItemAt(VKHistory->GetID(key));
        item.VKPostId.clear();
        item.VKPrint.clear();
        item.VKClub.clear();
        item.VKDate = 0;
        item.PublishedAt = 0;
        item.AttemptTime = 0;
        item.GuidSince = 0;
        item.HandOff = THandOff::None;
        item.Guid = NewPostGuid();
        item.Failure = {};
        item.State = TPostState::Pending;
        if (PlannedTime(item) < skedlo::VKNow().addSecs(kProposalLeadSeconds)) {
            item.State = TPostState::Failed;
            item.Failure = {TFailureKind::Permanent,
                            0,
                            QStringLiteral("возвращена после удаления — выберите время или "
                                           "опубликуйте сейчас"),
                            {}};
        }
        NormalizePostState(item);
        outcome.kind = TUndoOutcome::RestoredAsLocal;
    }
    engine_->Forget(key);
    SaveQueueNow();
    Changed();
    PostsCameIn();  // one deleted long ago does not go out by itself
    return outcome;
}

bool TPostController::PublishEntry(const QString& key) {
    const bool started = engine_->PublishNow(key);
    if (started) Changed();
    return started;
}

TPublishOutcome TPostController::PublishNow(const QString& key) {
    if (BusyRefusal(key) != TBusyRefusal::None) return TPublishOutcome::Refused;
    const bool queued = engine_->IsBusy();
    if (!PublishEntry(key)) return TPublishOutcome::Refused;
    return queued ? TPublishOutcome::Queued : TPublishOutcome::Started;
}

bool TPostController::PublishAgain(const QString& key) {
    const bool again = engine_->PublishAgain(key);
    Changed();
    return again;
}

bool TPostController::PublishAgainAt(const QString& key, const TMyVKItems& post) {
    StoreEditorPost(*VKHistory, key, post);
    // The editor keeps a published post published; the new publication starts here.
    if (!engine_->PublishAgain(key, false)) {
        Changed();
        return false;
    }
    engine_->Forget(key);
    SaveQueueNow();
    Changed();
    return true;
}

std::optional<QDateTime> TPostController::MoveToTomorrow(const QString& key) {
    const TMyVKItems* item = VKHistory->Find(key);
    if (item == nullptr || !MayMoveToTomorrow(*item)) return std::nullopt;
    const QDateTime when = DailyLimitMoveTime(*item, skedlo::VKNow());
    if (!engine_->MoveToTomorrow(key, when)) return std::nullopt;
    Changed();
    return when;
}

QString TPostController::RescheduleRefusal(const QString& key, QDate day, QTime time) const {
    return engine_->RescheduleRefusal(key, day, time);
}

QString TPostController::MovePost(const QString& key, QDate day, QTime time) {
    const QString refusal = engine_->Reschedule(key, day, time);
    if (refusal.isEmpty()) Changed();
    return refusal;
}

TImportedPosts TPostController::ImportPosts(const QList<TDroppedPost>& posts, const QString& clubId,
                                            const QList<QDateTime>& times) {
    TImportedPosts imported;
    const int count = int(std::min(posts.size(), times.size()));
    if (count == 0) return imported;
    for (int i = 0; i < count; ++i) {
        TMyVKItems item;
        item.ClubID = clubId;
        item.UserDate = times[i].date();
        item.UserTime = times[i].time();
        item.UserMSG = posts[i].text;
        item.FromGroup = TCommunitySenders::Instance().FromGroupFor(clubId, Options);
        item.UserAttach = posts[i].attaches;
        imported.lastKey = VKHistory->AddHistoryItem(item);
    }
    imported.count = count;
    imported.first = times.first();
    imported.last = times[count - 1];
    NotePickedTime(imported.last);
    SaveQueueNow();
    engine_->FailUnacceptable();  // VK would refuse them: they fail before any upload
    Changed();
    return imported;
}

THistoryLoadReport TPostController::LoadFile(const QString& file) {
    // The posts come in after those in the queue; what VK holds of them cannot be known
    // from here, so one being published or handed to VK comes in as failed.
    THistoryLoadReport report;
    try {
        report = VKHistory->LoadHistoryFromFile(file, skedlo::SystemPatterns(),
                                                THistoryLoadMode::Append);
    } catch (...) {
        // What was read before the fault stays in the queue, and on disk.
        SaveQueueNow();
        Changed();
        PostsCameIn();
        throw;
    }
    SaveQueueNow();
    Changed();
    PostsCameIn();
    return report;
}

void TPostController::SaveAs(const QString& file) const {
    VKHistory->SaveHistoryToFile(file, skedlo::SystemPatterns(), TMyPostHistory::TSaveKind::Export);
}

bool TPostController::HandOffChanged(bool wasOn) {
    if (Options.OPT_VKPostponed == wasOn) return false;
    if (Options.OPT_VKPostponed) {
        engine_->OfferRefusedAgain();
        Changed();
        return false;
    }
    // Also a post whose hand-off is on its way or whose answer was lost: VK may hold it.
    for (const TMyVKItems& item : VKHistory->Items()) {
        if (item.State == TPostState::Postponed) return true;
        if (lifecycle::LifeOf(item) == lifecycle::TLife::HandingOff) return true;
    }
    return false;
}

void TPostController::TakeBackAll() {
    engine_->TakeBackAll();
    Changed();
}

void TPostController::TurnHandOffOn() {
    Options.OPT_VKPostponed = true;
    WriteRegBool(QStringLiteral("OPT_VKPostponed"), true);
    engine_->OfferRefusedAgain();
    Changed();
}
