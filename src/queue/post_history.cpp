#include "queue/post_history.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/local_time.h"
#include "common/vk_clock.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <utility>

QString NewPostGuid() {
    // A guid only has to differ from every other one. A generator seeded once per thread from
    // the system's randomness gives that without a system call or a CPU random instruction
    // for each post, which loading a queue of posts without guids would otherwise pay.
    thread_local QRandomGenerator64 random = QRandomGenerator64::securelySeeded();
    // Two draws fill 128 bits, of which six are overwritten by the version and variant. For
    // example, low 16 bits of 0xABCD in high become 0x4BCD, and a top byte of 0xFF in low becomes
    // 0xBF.
    const quint64 high = random.generate64();
    const quint64 low = random.generate64();
    // Version 4 (random) and the RFC 4122 variant, as QUuid::createUuid makes them.
    const QUuid uuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000),
                     uchar(((low >> 56) & 0x3f) | 0x80), uchar(low >> 48), uchar(low >> 40),
                     uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8),
                     uchar(low));
    return uuid.toString(QUuid::Id128);
}

void NormalizePostState(TMyVKItems& item) {
    // Must run before Send is recomputed: a pending post with Send set would otherwise lose the
    // flag and count as unsent.
    if (item.Send && item.State == TPostState::Pending) item.State = TPostState::Published;
    item.Send = IsSentState(item.State);
    if (item.Guid.isEmpty()) item.Guid = NewPostGuid();
}

QDateTime PlannedTime(const TMyVKItems& item) {
    return LocalMoment(item.UserDate, item.UserTime);
}

TShownMoment ShownMoment(const TMyVKItems& item) {
    if (item.State != TPostState::Published || item.PublishedAt == 0)
        return {item.UserDate, item.UserTime};
    const QDateTime at = QDateTime::fromSecsSinceEpoch(item.PublishedAt);
    return {at.date(), at.time()};
}

bool WentOutOffPlan(const TMyVKItems& item) {
    const TShownMoment shown = ShownMoment(item);
    return shown.day != item.UserDate || shown.time.hour() != item.UserTime.hour() ||
           shown.time.minute() != item.UserTime.minute();
}

// Holds a reference, so the options must outlive the queue, and later changes to them take effect
// here.
TMyPostHistory::TMyPostHistory(const TOptions& options) : options_(options) {}

TMyPostHistory::~TMyPostHistory() {
    CleanAll();
}

// Leaves nextKey_, the undo slot and the photo files alone, so keys given afterwards still don't
// repeat.
void TMyPostHistory::CleanAll() {
    MyVKItems.clear();
}

QString TMyPostHistory::AddHistoryItem(const TMyVKItems& NewItem) {
    // A copy first: NewItem may be one of our own entries, which appending can move.
    return AddHistoryItem(TMyVKItems(NewItem));
}

QString TMyPostHistory::AddHistoryItem(TMyVKItems&& NewItem) {
    TMyVKItems item = std::move(NewItem);
    item.IDx = QString::number(nextKey_++);
    NormalizePostState(item);
    MyVKItems.append(std::move(item));
    return MyVKItems.constLast().IDx;
}

void TMyPostHistory::UpdateHistoryItem(const QString& IDx, const TMyVKItems& NewItem) {
    const int id = GetID(IDx);
    if (id < 0) {
        AddHistoryItem(NewItem);
        return;
    }
    TMyVKItems& item = MyVKItems[id];
    // Saved first because the assignment below overwrites IDx with whatever NewItem carries.
    const QString key = item.IDx;
    item = NewItem;
    item.IDx = key;
    NormalizePostState(item);
}

void TMyPostHistory::DelHistoryItem(int Id, bool undoable, bool goneFromVK) {
    if (Id < 0 || Id >= Count()) return;
    // Taken out of the list before any photo is released; otherwise RefersTo would find this very
    // entry and keep its files.
    TMyVKItems gone = MyVKItems.takeAt(Id);
    if (undoable) {
        // The new entry fills the slot before the older one is released, so a photo both share
        // survives.
        std::optional<TMyVKItems> previous = std::exchange(lastDeleted_, std::move(gone));
        lastDeletedAt_ = Id;
        lastDeletedGone_ = goneFromVK;
        if (previous) ReleasePhotoCopies(*previous);
        return;
    }
    ReleasePhotoCopies(gone);
}

QString TMyPostHistory::RestoreLastDeleted() {
    if (!lastDeleted_) return {};
    const QString key = lastDeleted_->IDx;
    // The queue may have shrunk since: an entry removed from position 5 goes to the end of a queue
    // that now holds 3.
    MyVKItems.insert(std::min<qsizetype>(lastDeletedAt_, MyVKItems.size()),
                     std::move(*lastDeleted_));
    // Moving the value out leaves the optional engaged, so without the reset a second call would
    // insert a hollow entry.
    lastDeleted_.reset();
    return key;
}

bool TMyPostHistory::RefersTo(const QString& path) const {
    auto holds = [&path](const TMyVKItems& item) {
        return std::any_of(item.UserAttach.cbegin(), item.UserAttach.cend(),
                           [&path](const TVKAttaches& a) { return a.FileName == path; });
    };
    return std::any_of(MyVKItems.cbegin(), MyVKItems.cend(), holds) ||
           (lastDeleted_ && holds(*lastDeleted_));
}

void TMyPostHistory::ReleasePhotoCopies(const TMyVKItems& gone) {
    if (!options_.OPT_SaveAppDataFiles) return;
    const QString dataDir = GetAppDataDir();
    for (const TVKAttaches& attach : gone.UserAttach) {
        const QString& path = attach.FileName;
        const qsizetype slash = path.lastIndexOf(u'/');
        // Compares the folder including its final slash, so a file in a subfolder doesn't match
        // and stays.
        if (slash < 0 || QStringView(path).left(slash + 1) != dataDir) continue;
        if (!RefersTo(path)) QFile::remove(path);
    }
}

int TMyPostHistory::GetID(const QString& IDX) const {
    for (int i = 0; i < Count(); ++i) {
        if (MyVKItems[i].IDx == IDX) return i;
    }
    return -1;
}

// The pointer leads into the list; adding or removing entries can invalidate it.
TMyVKItems* TMyPostHistory::Find(const QString& key) {
    const int id = GetID(key);
    return id < 0 ? nullptr : &MyVKItems[id];
}

int TMyPostHistory::GetNextPost(const std::function<bool(const TMyVKItems&)>& eligible) const {
    // A post is due at its time by VK's clock: VK dates it so, and a hand-off goes at that
    // moment of VK's clock too.
    const QDateTime now = skedlo::VKNow();
    const qint64 today = now.date().toJulianDay();
    const int nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    int best = -1;
    qint64 bestDay = 0;
    int bestSeconds = 0;
    for (int i = 0; i < Count(); ++i) {
        const TMyVKItems& item = MyVKItems[i];
        if (item.State != TPostState::Pending || item.Send) continue;
        const qint64 day = item.UserDate.toJulianDay();
        const int seconds = item.UserTime.msecsSinceStartOfDay() / 1000;
        bool due = day < today || (day == today && seconds <= nowSeconds);
        // Around a change of the clocks the reading alone can be an hour off the moment VK
        // is told; near today the moment decides.
        if (item.UserDate.isValid() && item.UserTime.isValid() && qAbs(day - today) <= 1)
            due = PlannedTime(item).toSecsSinceEpoch() <= now.toSecsSinceEpoch();
        if (!due) continue;
        if (best >= 0 && (day > bestDay || (day == bestDay && seconds >= bestSeconds))) continue;
        if (eligible && !eligible(item)) continue;
        best = i;
        bestDay = day;
        bestSeconds = seconds;
    }
    return best;
}

void TMyPostHistory::SetSend(int Id, bool Send) {
    if (Id < 0 || Id >= Count()) return;
    TMyVKItems& item = MyVKItems[Id];
    // State and Send change together, since NormalizePostState would turn a pending post with a
    // leftover Send into a published one.
    item.State = Send ? TPostState::Published : TPostState::Pending;
    item.Send = Send;
}
