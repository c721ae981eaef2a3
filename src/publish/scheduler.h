#pragma once

#include "common/options.h"
#include "queue/post_records.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// The date-time made of the calendar day of EDate and the time of day of ETime (seconds
// kept, milliseconds 0) as LocalMoment reads it; now when that is no valid date-time.
QDateTime GetDateTime_fromDateAndTime(const QDate& EDate, const QTime& ETime);

// Whether A's hour and minute come after B's (seconds and the day are not looked at).
bool IsLaterTimeOfDay(const QTime& A, const QTime& B);

// The publication time proposed for a new post: now, or an hour after LastPostDT, kept
// within the publishing day when OPT_UseDays is on.
QDateTime ProposeDTForSend(const TOptions& options, const QDateTime& LastPostDT);

// How far ahead of now a time the program proposes must lie: a post, a copy or a drop never
// goes out at a time the user did not see, unless the user typed it.
inline constexpr int kProposalLeadSeconds = 600;

// The time a new post, a copy, a drop or "publish again" starts at: the proposal in whole
// minutes (seconds round up), moved to now + ten minutes rounded up to five minutes when it
// is earlier.
QDateTime EditorStartTime(const QDateTime& proposed, const QDateTime& now);

// Where "Перенести на завтра" moves a post VK's daily limit stopped: the day after its refused
// attempt (`stoppedAt`; now when unknown), at the post's own time of day (whole minutes), or
// the next such time after now when that has passed.
QDateTime TomorrowAtItsTime(const QTime& postTime, const QDateTime& now,
                            const QDateTime& stoppedAt = {});
// The same for a post, from the time of its refused attempt.
QDateTime DailyLimitMoveTime(const TMyVKItems& item, const QDateTime& now);

// When a post whose publication failed may be tried again: 5 s after the first failure,
// doubling up to 5 minutes. Retrying a refused post every few seconds for hours draws VK's
// flood control and captchas. Success, an edit or "publish now" starts it afresh.
class TPublishBackoff {
public:
    bool MayTry(const QString& key, const QDateTime& now) const;
    void Failed(const QString& key, const QDateTime& now);
    void Reset(const QString& key) { entries_.remove(key); }
    // Seconds to wait after the latest failure of the key (0 when none failed).
    int PauseSeconds(const QString& key) const;
    // Failed attempts since the last reset, and when the next one may start (invalid when
    // none failed).
    int Attempts(const QString& key) const { return entries_.value(key).attempts; }
    QDateTime NextTry(const QString& key) const;

private:
    struct Entry {
        QDateTime lastFailure;
        int pauseSeconds = 0;
        int attempts = 0;
    };
    QHash<QString, Entry> entries_;
};
