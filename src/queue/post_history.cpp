#include "queue/post_history.h"

#include "common/app_paths.h"
#include "common/clock.h"

#include <QFile>

TMyPostHistory::TMyPostHistory(const TOptions& options) : options_(options) {}

TMyPostHistory::~TMyPostHistory() {
    CleanAll();
}

void TMyPostHistory::CleanAll() {
    MyVKItems.clear();
}

QString TMyPostHistory::AddHistoryItem(const TMyVKItems& NewItem) {
    // A copy first: NewItem may be one of our own entries, which appending can move.
    TMyVKItems item = NewItem;
    item.IDx = QString::number(nextKey_++);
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
    const QString key = item.IDx;
    item = NewItem;
    item.IDx = key;
}

void TMyPostHistory::DelHistoryItem(int Id) {
    if (Id < 0 || Id >= Count()) return;
    if (options_.OPT_SaveAppDataFiles) {
        const QString dataDir = GetAppDataDir();
        for (const TVKAttaches& attach : MyVKItems[Id].UserAttach) {
            const QString& path = attach.FileName;
            const qsizetype slash = path.lastIndexOf(u'/');
            if (slash >= 0 && QStringView(path).left(slash + 1) == dataDir) QFile::remove(path);
        }
    }
    MyVKItems.removeAt(Id);
}

int TMyPostHistory::GetID(const QString& IDX) const {
    for (int i = 0; i < Count(); ++i) {
        if (MyVKItems[i].IDx == IDX) return i;
    }
    return -1;
}

int TMyPostHistory::GetNextPost() const {
    const QDateTime now = skedlo::Now();
    const qint64 today = now.date().toJulianDay();
    const int nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    for (int i = 0; i < Count(); ++i) {
        const TMyVKItems& item = MyVKItems[i];
        if (item.Send) continue;
        const qint64 day = item.UserDate.toJulianDay();
        if (day < today) return i;
        if (day == today && item.UserTime.msecsSinceStartOfDay() / 1000 <= nowSeconds) return i;
    }
    return -1;
}

void TMyPostHistory::SetSend(int Id, bool Send) {
    if (Id >= 0 && Id < Count()) MyVKItems[Id].Send = Send;
}
