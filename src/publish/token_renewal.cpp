#include "publish/token_renewal.h"

#include "common/clock.h"
#include "common/work_log.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

TokenRenewal::TokenRenewal(QObject* parent, RefreshFn refresh)
    : QObject(parent), refresh_(std::move(refresh)) {
    if (!refresh_) {
        refresh_ = [](const QString& token, const QString& device) {
            return RefreshVKIDTokens(token, device, {15, 30});
        };
    }
}

void TokenRenewal::SetSession(const TVKIDSession& session) {
    ++sessionNumber_;
    session_ = session;
    renewing_ = false;  // a renewal still in flight is for the session that went
    refused_ = false;
    urgent_ = false;
    retryAfter_ = 0;
    busyPause_ = 0;
}

bool TokenRenewal::IsDue() const {
    if (!CanRenew() || renewing_) return false;
    const qint64 now = skedlo::Now().toSecsSinceEpoch();
    return now >= retryAfter_ && (urgent_ || session_.expiresAt - now <= kAheadSeconds);
}

bool TokenRenewal::Start(bool now) {
    if (renewing_) return true;
    if (!CanRenew()) return false;
    if (!now && !IsDue()) return false;
    // VK refused the token: it is renewed whatever its time says, until that succeeds.
    if (now) urgent_ = true;
    renewing_ = true;
    renewedFrom_ = session_.refreshToken;
    auto* watcher = new QFutureWatcher<TVKIDTokens>(this);
    connect(watcher, &QFutureWatcher<TVKIDTokens>::finished, this,
            [this, watcher, session = sessionNumber_] {
                watcher->deleteLater();
                if (session == sessionNumber_) Finish(watcher->result());
            });
    watcher->setFuture(
        QtConcurrent::run([refresh = refresh_, token = session_.refreshToken,
                           device = session_.deviceId] { return refresh(token, device); }));
    return true;
}

void TokenRenewal::Finish(const TVKIDTokens& tokens) {
    renewing_ = false;
    if (tokens.ok) {
        urgent_ = false;
        busyPause_ = 0;
        session_.refreshToken =
            tokens.refreshToken.isEmpty() ? session_.refreshToken : tokens.refreshToken;
        session_.expiresAt = tokens.expiresAt;
        WriteLog(QStringLiteral("VK ID: вход продлён"), LogInfo);
        emit renewed(tokens.accessToken, session_);
        return;
    }
    WriteLog(QStringLiteral("VK ID: продлить вход не удалось: ") + tokens.error, LogError);
    if (tokens.refused) {
        refused_ = true;
        emit refused(tokens.error);
        return;
    }
    int pause = kRetrySeconds;
    if (tokens.busy) {
        busyPause_ =
            busyPause_ == 0 ? kBusyFirstSeconds : std::min(busyPause_ * 2, kBusyLongestSeconds);
        pause = busyPause_;
    }
    retryAfter_ = skedlo::Now().toSecsSinceEpoch() + pause;
}
