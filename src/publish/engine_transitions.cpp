#include "publish/publication_engine.h"

#include "common/clock.h"
#include "common/vk_clock.h"
#include "common/work_log.h"
#include "publish/job_log.h"
#include "publish/post_facts.h"
#include "publish/vk_copy.h"
#include "vkapi/app_rights.h"

#include <utility>

// How the engine moves a post: a job's result, a finding or a command becomes an event, the
// table gives the cell, and the cell's actions and the job that follows are done here.

using lifecycle::TLife;
using lifecycle::TLifeEvent;
using lifecycle::TThen;

namespace {

TLifeEvent EventOf(const TPublicationResult& r) {
    struct Words {
        TLifeEvent ok, transient, permanent, unknown, signIn;
    };
    auto pick = [&r](const Words& w) {
        if (r.ok) return w.ok;
        if (r.failure.outcomeUnknown) return w.unknown;
        if (r.failure.signInAgain) return w.signIn;
        return r.failure.failure.kind == TFailureKind::Transient ? w.transient : w.permanent;
    };
    using E = TLifeEvent;
    switch (r.kind) {
        case TPublicationJob::Photos:
            return pick({E::PhotosOk, E::PhotosTransient, E::PhotosPermanent, E::PhotosTransient,
                         E::PhotosSignIn});
        case TPublicationJob::WallPost:
            return pick(
                {E::PostOk, E::PostTransient, E::PostPermanent, E::PostUnknown, E::PostSignIn});
        case TPublicationJob::Lookup:
            if (r.ok) return r.postId.isEmpty() ? E::LookupNotFound : E::LookupFound;
            return pick({E::LookupFound, E::LookupTransient, E::LookupPermanent, E::LookupTransient,
                         E::LookupSignIn});
        case TPublicationJob::HandOff:
            return pick({E::HandOffOk, E::HandOffTransient, E::HandOffRefused, E::HandOffUnknown,
                         E::HandOffSignIn});
        case TPublicationJob::HandOffLookup:
            if (r.ok && r.postId.isEmpty()) return E::HandOffNotFound;
            if (r.ok) return r.onWall ? E::HandOffFoundOnWall : E::HandOffFound;
            return pick({E::HandOffFound, E::HandOffLookupTransient, E::HandOffLookupPermanent,
                         E::HandOffLookupTransient, E::HandOffLookupSignIn});
        case TPublicationJob::EditPostponed:
            return pick(
                {E::EditOk, E::EditTransient, E::EditRefused, E::EditTransient, E::EditSignIn});
        case TPublicationJob::DeletePostponed:
            if (r.ok && !r.findings.notFound.isEmpty()) return E::FoundMissingInVK;
            if (r.ok && !r.findings.publishedAs.isEmpty()) return E::FoundPublished;
            return pick({E::DeleteOk, E::DeleteTransient, E::DeleteRefused, E::DeleteTransient,
                         E::DeleteSignIn});
        case TPublicationJob::PublishPostponed:
            return pick({E::PublishHeldOk, E::PublishHeldTransient, E::PublishHeldRefused,
                         E::PublishHeldTransient, E::PublishHeldSignIn});
        case TPublicationJob::Reconcile:
            break;
    }
    return E::PhotosTransient;  // not reached: a reconcile's result is applied on its own
}

}  // namespace

void PublicationEngine::OnFinished(const TPublicationResult& result) {
    if (!running_ || result.jobId != running_->id) return;
    if (log_ != nullptr)
        log_->WriteLog(JobEndLine(result, PostForLog()), result.ok ? LogInfo : LogWarning);
    if (result.kind == TPublicationJob::Reconcile) return ApplyReconcile(result);
    TMyVKItems* item = Current();
    if (item == nullptr) {  // gone meanwhile: nothing to apply the result to
        EndJob();
        return;
    }
    if (result.kind == TPublicationJob::PublishPostponed && !result.stillPostponed.isEmpty()) {
        // Changed in VK: the queue takes VK's version, which is the one VK publishes.
        TEventData changed;
        changed.vk = &result.stillPostponed.first();
        Apply(*item, TLifeEvent::FoundChangedInVK, changed, true);
    }
    TEventData data;
    data.failure = result.failure;
    data.postId = result.postId;
    // The token lacks `wall`: VK's refusal says nothing about the community.
    if (rightsHold_.noWall && data.failure.failure.vkCode == 15)
        data.failure.failure.detail = NoWallRightReason();
    Apply(*item, AfterLook(*item, result, EventOf(result), data), data);
}

TLifeEvent PublicationEngine::AfterLook(const TMyVKItems& item, const TPublicationResult& result,
                                        TLifeEvent event, TLifeEventData& data) {
    const bool handOff = result.kind == TPublicationJob::HandOffLookup;
    if (result.kind != TPublicationJob::Lookup && !handOff) return event;
    const QString key = item.IDx;
    const TLifeEvent notFound = handOff ? TLifeEvent::HandOffNotFound : TLifeEvent::LookupNotFound;
    // An older file keeps only the last attempt's time: the hour is counted from it.
    const qint64 first = item.GuidSince != 0 ? item.GuidSince : item.AttemptTime;
    const bool guarded = GuidRefusesDuplicate(first, skedlo::VKNowSecs());
    if (!result.candidates.isEmpty()) {
        // Sent again under its guid, VK answers with its copy if it has one, and makes none
        // twice: VK tells what the wall cannot.
        if (guarded) {
            undecidedLooks_.remove(key);
            return notFound;
        }
        if (++undecidedLooks_[key] < kUndecidedLooks) return event;
        undecidedLooks_.remove(key);
        data.failure.failure.kind = TFailureKind::Permanent;
        return handOff ? TLifeEvent::HandOffLookupPermanent : TLifeEvent::LookupPermanent;
    }
    undecidedLooks_.remove(key);
    if (event != notFound || guarded) return event;
    data.failure.failure = {TFailureKind::Permanent,
                            0,
                            QStringLiteral("ответ ВКонтакте не дошёл, а на стене её не нашлось; "
                                           "прошло больше часа, и повтор мог бы выложить вторую "
                                           "копию"),
                            {}};
    return handOff ? TLifeEvent::HandOffTooLate : TLifeEvent::LookupTooLate;
}

void PublicationEngine::Apply(TMyVKItems& item, TLifeEvent event, const TEventData& data,
                              bool batch) {
    const QString key = item.IDx;
    const TLife from = Life(item);
    // VK holds none of the hand-off, and it is not to go to VK any more: it stays local.
    if (event == TLifeEvent::HandOffNotFound && (item.TakeBackAsked || !options_.OPT_VKPostponed))
        event = TLifeEvent::HandOffWithdrawn;
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(from, event);
    if (!cell) {
        // Nothing in the table: the post stays as it is.
        if (!batch && IsBusyWith(key)) EndJob();
        return;
    }
    lifecycle::CountReached(from, event);
    lifecycle::SetLife(item, cell->to);
    // The user's delete from VK is on the entry, and so in the file, until VK let go of it.
    item.DeleteAsked = cell->to == TLife::Deleting && !(cell->actions & lifecycle::EndDeleteAsk);
    DoActions(item, cell->actions, data);
    // The hand-off's fate is known, or the job that ran on a post VK holds ended: VK holds
    // it, and the user took it back meanwhile. The take-back goes before any job this result
    // would run next.
    const bool takenBack = cell->to != TLife::HandingOff &&
                           std::exchange(item.TakeBackAsked, false) &&
                           (cell->to == TLife::Postponed || cell->to == TLife::EditPending);
    if (takenBack) Apply(item, TLifeEvent::TakeBackAsked, {}, true);
    // A local post again: the edit that waited for VK's copy to go is what it is now.
    const bool editApplied = cell->to == TLife::Pending && item.UnsentEdit;
    if (editApplied) item = WithUnsentEdit(item);
    // The user's delete from VK: the entry can be brought back (as a local post, VK's copy
    // being gone).
    const bool deletedFromVK = (cell->actions & lifecycle::RemoveEntry) != 0;
    // With OPT_DelOnSend a published post leaves the queue, but not while the user's delete
    // of its wall copy is still to be done, nor while it keeps an edit VK never got.
    const bool removed =
        deletedFromVK || ((cell->actions & lifecycle::MarkPublished) && options_.OPT_DelOnSend &&
                          !data.keepEntry && !item.DeleteAsked && !item.UnsentEdit);
    if (removed) {
        queue_.DelHistoryItem(queue_.GetID(key), deletedFromVK, deletedFromVK);
        // Nothing of the gone entry is left to act on its key: Ctrl+Z may bring the entry back
        // under it, as a post nobody asked to delete.
        changedInVK_.remove(key);
        deferred_.remove(key);
        Forget(key);
    }
    if (batch) return;
    // An edit applied may move the post elsewhere: its next job starts afresh, not this one's.
    if (!removed && cell->then != TThen::Nothing && !editApplied && !takenBack) {
        if (cell->then == TThen::PublishIfAsked) Save();
        return ContinueWith(item, cell->then);
    }
    Save();
    if (IsBusyWith(key)) {
        EndJob();
    } else {
        emit postChanged(key);
    }
}

void PublicationEngine::DoActions(TMyVKItems& item, unsigned actions, const TEventData& data) {
    using namespace lifecycle;
    const QString key = item.IDx;
    const TPostFailure& failure = data.failure.failure;
    const QDateTime now = skedlo::Now();
    // The job under way on this post, when the event is its result.
    const TRunningJob* job = RunningOn(key);
    const bool forced = job != nullptr && job->forced;
    if (actions & ClearFailure) {
        item.Failure = {};
        backoff_.Reset(key);
    }
    if (actions & KeepFailure) item.Failure = failure;
    if (actions & TakeCopy) {
        if (!data.postId.isEmpty()) item.VKPostId = data.postId;
        item.VKClub = job != nullptr ? job->club : HeldIn(item);
        item.VKPrint = LocalFingerprint(item);
        item.VKDate = UnixTimeOf(item);
        item.Failure = {};
        backoff_.Reset(key);
        changedInVK_.remove(key);
        confirmed_.insert(key);
        NoteMade(item.VKClub, item.VKPostId, item.Guid);
    }
    if ((actions & KeepUnsentEdit) && data.vk != nullptr && !data.vk->id.isEmpty())
        KeepEditVKNeverGot(item, *data.vk);
    if (actions & MarkPublished) {
        if (!data.postId.isEmpty()) item.VKPostId = data.postId;
        // The wall it is on, which an edit of the row's community does not move.
        if (job != nullptr) {
            item.VKClub = job->club;
        } else if (item.VKClub.isEmpty()) {
            item.VKClub = item.ClubID;
        }
        NoteMade(item.VKClub, item.VKPostId, item.Guid);
        item.Failure = {};
        backoff_.Reset(key);
        item.PublishedAt = WentOutAt(item, data);
    }
    if (actions & ClearCopy) {
        item.VKPostId.clear();
        item.VKPrint.clear();
        item.VKClub.clear();
        item.VKDate = 0;
        item.PublishedAt = 0;
        item.Guid = NewPostGuid();  // a new publication, which VK must not take for the old one
        item.AttemptTime = 0;
        item.GuidSince = 0;
    }
    if (actions & NoteUnknown) {
        const QString said =
            failure.vkMessage.isEmpty()
                ? FailureReason(failure)
                : FailureReason(failure) + QStringLiteral(": ") + failure.vkMessage;
        item.Failure = {
            TFailureKind::Permanent, failure.vkCode, {}, said, TFailureCause::UnknownState};
    }
    if (actions & NoteEditRefused) {
        // "Publish now" with an edit VK refused: VK's version is not published instead.
        item.Failure = {TFailureKind::Permanent, failure.vkCode, FailureReason(failure),
                        failure.vkMessage,
                        forced ? TFailureCause::EditRefusedNotSent : TFailureCause::EditRefused};
    }
    if (actions & NoteNotDeleted) {
        item.Failure = {TFailureKind::Permanent,
                        failure.vkCode,
                        {},
                        FailureReason(failure),
                        item.State == TPostState::Published
                            ? TFailureCause::NotDeletedFromWall
                            : TFailureCause::NotDeletedFromPostponed};
    }
    if (actions & NoteDeletedInVK) {
        item.Failure = {TFailureKind::Permanent, 0, {}, {}, TFailureCause::DeletedInVK};
    }
    if (actions & NoteMissingInVK) {
        item.Failure = {TFailureKind::Permanent, 0, {}, {}, TFailureCause::NotFoundInVK};
    }
    if (actions & NoteRefused) item.HandOff = THandOff::Refused;
    if (actions & lifecycle::TakeBackOnceKnown) item.TakeBackAsked = true;
    if ((actions & lifecycle::TakeVKVersion) && data.vk != nullptr) {
        ::TakeVKVersion(item, *data.vk);
        changedInVK_.insert(key);
    }
    if (actions & RetryLater) {
        backoff_.Failed(key, now);
        if (data.failure.holdAll) holdAllUntil_ = now.addSecs(backoff_.PauseSeconds(key));
        // "Publish now" that met a passing fault stays asked for: the post goes after its
        // pause, not at its planned time.
        if (forced && !forced_.contains(key)) forced_.prepend(key);
    }
    if (actions & AskSignIn) {
        // A post the user asked to publish now goes first once VK takes a token again.
        if (forced && !forced_.contains(key)) forced_.prepend(key);
        authPaused_ = true;
        if (!signInAsked_) {
            signInAsked_ = true;
            emit signInRequired();
        }
    }
    if (actions & TellUser) {
        backoff_.Reset(key);
        emit postFailed(key, FailureReason(item.Failure));
    }
}

qint64 PublicationEngine::WentOutAt(const TMyVKItems& item, const TEventData& data) const {
    // VK's own date, where a look at the wall brought it.
    if (data.vk != nullptr && data.vk->date != 0) return data.vk->date;
    const qint64 now = skedlo::VKNowSecs();
    const qint64 vkTime = item.VKDate != 0 ? item.VKDate : UnixTimeOf(item);
    // A finding of a look at the community: VK published the post it held by itself, at the
    // time it last showed for it.
    const TRunningJob* job = RunningOn(item.IDx);
    if (job == nullptr) return vkTime;
    switch (job->kind) {
        case TPublicationJob::Lookup:  // the lost wall.post went out when it was sent
            return item.AttemptTime > 0 ? item.AttemptTime : now;
        case TPublicationJob::HandOffLookup:  // VK published the hand-off at its time
            return vkTime;
        default:
            // The answer to the program's own wall.post just came: VK's date to within the
            // answer's way back.
            return now;
    }
}

void PublicationEngine::ContinueWith(TMyVKItems& item, TThen then) {
    TPublicationJob::Kind next = TPublicationJob::Sending(running_->handOff);
    switch (then) {
        case TThen::Nothing:
            return;
        case TThen::Resume:
            if (HasPhotosToUpload(item)) next = TPublicationJob::Photos;
            break;
        case TThen::Post:  // sent again with the same guid, so VK cannot take it twice
            break;
        case TThen::Edit:
            next = TPublicationJob::EditPostponed;
            break;
        case TThen::PublishIfAsked:
            if (!running_->forced) return EndJob();
            next = TPublicationJob::PublishPostponed;
            break;
    }
    // A job going on to a step that changes VK's post: only on a VK post the program made.
    if (TPublicationJob::ChangesVKPost(next) && RefusedAsNotMadeHere(item, running_->club)) return;
    Run(next, &item);
}

void PublicationEngine::ApplyReconcile(const TPublicationResult& result) {
    const QString club = running_->club;
    running_.reset();
    if (result.ok) {
        QHash<QString, TVKWallPost> still;
        for (const TVKWallPost& post : result.stillPostponed) still.insert(post.id, post);
        const TWallFindings& found = result.findings;
        for (int i = queue_.Count() - 1; i >= 0; --i) {
            TMyVKItems& item = queue_.ItemAt(i);
            if (item.State != TPostState::Postponed || HeldIn(item) != club) continue;
            const QString id = item.VKPostId;
            TDeferredFinding finding;
            if (found.publishedAs.contains(id)) {
                finding.event = TLifeEvent::FoundPublished;
                finding.postId = found.publishedAs.value(id);
                // The copy as VK shows it on the wall, and when VK published it.
                finding.vk = found.copies.value(id);
                finding.vk.date = found.publishedAt.value(id);
            } else if (found.deleted.contains(id)) {
                // Deleted in VK: never published by the program on its own.
                finding.event = TLifeEvent::FoundDeletedInVK;
            } else if (found.notFound.contains(id)) {
                finding.event = TLifeEvent::FoundMissingInVK;
            } else if (still.contains(id)) {
                finding.vk = still.value(id);
                const TVKWallPost& vk = finding.vk;
                if (CopyFingerprint(vk.text, vk.photos, vk.date) == item.VKPrint) continue;
                finding.event = TLifeEvent::FoundChangedInVK;
            } else {
                continue;
            }
            // The editor or a question is open on it: applied when it closes.
            if (IsHeld(item.IDx)) {
                deferred_.insert(item.IDx, finding);
                continue;
            }
            ApplyFinding(item, finding, true);
        }
        Save();
        lookedAt_.insert(club);
        lookFailed_.remove(club);
    } else {
        nextReconcile_[club] = skedlo::Now().addSecs(60);
        lookFailed_.insert(club, FailureReason(result.failure.failure));
    }
    emit postChanged({});
    emit busyChanged(false);
}

void PublicationEngine::ApplyFinding(TMyVKItems& item, const TDeferredFinding& finding, bool batch,
                                     bool keepEntry) {
    TEventData data;
    data.postId = finding.postId;
    data.vk = &finding.vk;
    data.keepEntry = keepEntry;
    Apply(item, finding.event, data, batch);
}
