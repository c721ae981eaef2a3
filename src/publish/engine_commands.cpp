#include "publish/publication_engine.h"

#include "common/clock.h"
#include "common/vk_clock.h"
#include "plan/calendar_layout.h"
#include "publish/post_facts.h"
#include "publish/vk_copy.h"

// The user's commands on posts, each an event of the post's table.

using lifecycle::TLife;
using lifecycle::TLifeEvent;

bool PublicationEngine::PublishNow(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::PublishNow)) return false;
    // The row shows a version VK does not hold (VK refused the edit): it goes to VK first,
    // so VK never publishes a version the row does not show.
    if (Life(*item) == TLife::Postponed && LocalFingerprint(*item) != item->VKPrint)
        Apply(*item, TLifeEvent::EditedInPlace);
    // The user, asked, publishes a post of unknown fate once VK's guid no longer guards it:
    // its wall.post starts a new hour.
    if (Life(*item) == TLife::Unknown &&
        !GuidRefusesDuplicate(item->GuidSince, skedlo::VKNowSecs()))
        item->GuidSince = 0;
    Apply(*item, TLifeEvent::PublishNow);
    GoNext(key);
    return true;
}

void PublicationEngine::GoNext(const QString& key) {
    backoff_.Reset(key);
    missed_.remove(key);
    forced_.removeAll(key);
    forced_.append(key);
    emit postChanged(key);
    Tick();
}

bool PublicationEngine::MoveToTomorrow(const QString& key, const QDateTime& when) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key) || !MayMoveToTomorrow(*item)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::MovedToTomorrow)) return false;
    item->UserDate = when.date();
    item->UserTime = when.time();
    Forget(key);
    Apply(*item, TLifeEvent::MovedToTomorrow);
    return true;
}

QString PublicationEngine::RescheduleRefusal(const QString& key, QDate day, QTime time) const {
    const TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return QStringLiteral("Этой записи больше нет в очереди");
    if (IsBusyWith(key) || IsLeavingVK(key))
        return QStringLiteral("Запись сейчас передаётся во ВКонтакте: перенести её можно после");
    if (IsHeld(key)) return QStringLiteral("Запись открыта в редакторе или в вопросе");
    switch (Life(*item)) {
        case TLife::Pending:
        case TLife::Postponed:
        case TLife::EditPending:
            break;
        case TLife::Published:
            return QStringLiteral("Запись уже опубликована: её время не меняется");
        case TLife::Failed:
            return QStringLiteral(
                "Запись не опубликована из-за ошибки: откройте её, чтобы "
                "исправить и выбрать время");
        case TLife::Unknown:
            return QStringLiteral(
                "Неизвестно, есть ли эта запись на стене: сначала проверьте "
                "стену сообщества");
        default:
            return QStringLiteral(
                "Запись сейчас передаётся во ВКонтакте: перенести её можно "
                "после");
    }
    return plan::MoveRefusal(day, time, skedlo::VKNow());
}

QString PublicationEngine::Reschedule(const QString& key, QDate day, QTime time) {
    const QString refusal = RescheduleRefusal(key, day, time);
    if (!refusal.isEmpty()) return refusal;
    TMyVKItems* item = queue_.Find(key);
    const TMyVKItems before = *item;
    item->UserDate = day;
    item->UserTime = time;
    Forget(key);
    if (Life(*item) == TLife::Pending) {
        // A local post only waits for another time.
        Save();
        emit postChanged(key);
        Tick();
    } else {
        // VK holds it: one wall.edit with the new time.
        PostponedEdited(key, before);
    }
    return {};
}

bool PublicationEngine::PublishAgain(const QString& key, bool now) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::PublishAgain)) return false;
    // The user's edit VK never got is what goes out as the new publication (Apply puts it
    // back as the post becomes local).
    Apply(*item, TLifeEvent::PublishAgain);
    if (now) {
        GoNext(key);
    } else {
        Tick();  // handed to VK when it qualifies
    }
    return true;
}

void PublicationEngine::Forget(const QString& key) {
    backoff_.Reset(key);
    forced_.removeAll(key);
    missed_.remove(key);
    undecidedLooks_.remove(key);
    if (TMyVKItems* item = queue_.Find(key); item != nullptr && !IsBusyWith(key))
        item->DeleteAsked = false;
}

void PublicationEngine::HoldMissed(const QStringList& keys) {
    for (const QString& key : keys) missed_.insert(key);
}

void PublicationEngine::ReleaseMissed(const QStringList& keys) {
    for (const QString& key : keys) missed_.remove(key);
    Tick();
}

void PublicationEngine::LeaveMissed(const QStringList& keys) {
    for (const QString& key : keys) {
        missed_.remove(key);
        TMyVKItems* item = queue_.Find(key);
        if (item == nullptr || IsBusyWith(key)) continue;
        if (!lifecycle::Transition(Life(*item), TLifeEvent::MissedLeft)) continue;
        TLifeEventData data;
        data.failure.failure = {TFailureKind::Permanent, 0, {}, {}, TFailureCause::Missed};
        Apply(*item, TLifeEvent::MissedLeft, data, true);
    }
    Save();
    Tick();
}

void PublicationEngine::Hold(const QString& key) {
    ++holds_[key];
}

void PublicationEngine::Release(const QString& key) {
    if (--holds_[key] > 0) return;
    holds_.remove(key);
    if (!deferred_.contains(key)) return;
    const TDeferredFinding finding = deferred_.take(key);
    if (TMyVKItems* item = queue_.Find(key)) ApplyFinding(*item, finding, false);
}

bool PublicationEngine::MayDeleteFromWall(const QString& key) const {
    const int id = queue_.GetID(key);
    if (id < 0) return false;
    const TMyVKItems& item = queue_.Item(id);
    const QString club = item.VKClub.isEmpty() ? item.ClubID : item.VKClub;
    return item.State == TPostState::Published && !item.VKPostId.isEmpty() && IsCommunityId(club) &&
           (!guarded_ || ledger_.Contains(club, item.VKPostId));
}

bool PublicationEngine::DeleteFromVK(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || IsBusyWith(key)) return false;
    if (!lifecycle::Transition(Life(*item), TLifeEvent::DeleteAsked)) return false;
    backoff_.Reset(key);
    Apply(*item, TLifeEvent::DeleteAsked);
    Tick();
    return true;
}

lifecycle::TLife PublicationEngine::PostponedEdited(const QString& key, const TMyVKItems& before) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr) return TLife::Pending;
    backoff_.Reset(key);
    const QString heldIn = HeldIn(before);
    const bool stillAhead = UnixTimeOf(*item) >= skedlo::VKNowSecs() + kHandOffLeadSeconds;
    // The editor made a new local post of it; VK still holds the post as it was, where it was.
    item->State = before.State;
    item->HandOff = before.HandOff;
    item->Send = before.Send;
    item->VKPostId = before.VKPostId;
    item->VKClub = heldIn;
    item->VKPrint = before.VKPrint;
    item->VKDate = before.VKDate;
    // The same publication: the list of the program's posts knows VK's copy by its guid.
    if (!before.Guid.isEmpty()) item->Guid = before.Guid;
    if (deferred_.contains(key)) {
        // What VK did while the editor was open comes first; a change made in VK gives way to
        // the user's edit, which goes to VK.
        const TDeferredFinding finding = deferred_.take(key);
        if (finding.event != TLifeEvent::FoundChangedInVK) ApplyFinding(*item, finding, true, true);
    }
    // wall.edit cannot change who a post is from: a new sender takes it back and hands it
    // off again.
    const bool sameSender = item->FromGroup.value_or(options_.OPT_SendByGroup) ==
                            before.FromGroup.value_or(options_.OPT_SendByGroup);
    const TLifeEvent event = item->ClubID == heldIn && stillAhead && sameSender
                                 ? TLifeEvent::EditedInPlace
                                 : TLifeEvent::EditedMoved;
    const std::optional<lifecycle::TCell> cell = lifecycle::Transition(Life(*item), event);
    if (cell && cell->to == TLife::EditPending) {
        // Photos that stay where they were need no new upload.
        for (int i = 0; i < item->UserAttach.size(); ++i) {
            for (int j = 0; j < before.UserAttach.size(); ++j) {
                if (before.PhotoIds.contains(j) &&
                    before.UserAttach[j].FileName == item->UserAttach[i].FileName)
                    item->PhotoIds.insert(i, before.PhotoIds.value(j));
            }
        }
    }
    if (cell) {
        Apply(*item, event);
    } else {
        Save();  // VK published or deleted it meanwhile: the edit stays in the queue only
        emit postChanged(key);
    }
    const TLife now = Life(*item);
    Tick();
    return now;
}

void PublicationEngine::TakeBackAll() {
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        // A hand-off on its way is taken back once its answer is in; any other job on a post
        // ends first (a hand-off whose photos go up is not sent: BeginWallPost), and a post VK
        // holds keeps the wish until then, as its job's result may leave it there.
        if (IsBusyWith(item.IDx) && Life(item) != TLife::HandingOff) {
            const TLife life = Life(item);
            if (life == TLife::Postponed || life == TLife::EditPending) item.TakeBackAsked = true;
            continue;
        }
        if (item.State == TPostState::Postponed && item.VKClub.isEmpty()) item.VKClub = item.ClubID;
        Apply(item, TLifeEvent::TakeBackAsked, {}, true);
    }
    Save();
    Tick();
}

void PublicationEngine::TakeBackOnceKnown(const QString& key) {
    TMyVKItems* item = queue_.Find(key);
    if (item == nullptr || Life(*item) != TLife::HandingOff) return;
    Apply(*item, TLifeEvent::TakeBackAsked, {}, true);
    Save();
}

void PublicationEngine::OfferRefusedAgain() {
    for (int i = 0; i < queue_.Count(); ++i) {
        TMyVKItems& item = queue_.ItemAt(i);
        if (item.HandOff != THandOff::Refused) continue;
        item.HandOff = THandOff::None;
        item.Failure = {};
    }
    Save();
    Tick();
}
