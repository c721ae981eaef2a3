#include "publish/rights_check.h"

#include "common/clock.h"
#include "common/work_log.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

RightsCheck::RightsCheck(QObject* parent, AskFn ask) : QObject(parent), ask_(std::move(ask)) {
    if (!ask_) ask_ = [](const QString& token) { return AskAppRights(token); };
}

void RightsCheck::Check(const QString& token) {
    ++checkNumber_;
    token_ = token;
    rights_ = {};
    asking_ = false;
    waiting_ = false;
    pauseSeconds_ = 0;
    retryAfter_ = 0;
    if (token_.isEmpty()) {
        emit checked();
        return;
    }
    Ask();
}

void RightsCheck::Renewed(const QString& token) {
    if (token_.isEmpty() || token == token_) return;
    token_ = token;
    // VK refused the old token, or nothing answered: the new token is asked about at once
    // (a renewal that went through says the network is back).
    if (!asking_ && (rights_.outcome == TAppRights::TokenRefused || waiting_)) Ask();
}

void RightsCheck::Forget() {
    Check({});
}

bool RightsCheck::RetryIfDue() {
    if (!waiting_ || asking_ || token_.isEmpty()) return false;
    if (skedlo::Now().toSecsSinceEpoch() < retryAfter_) return false;
    Ask();
    return true;
}

void RightsCheck::Ask() {
    asking_ = true;
    waiting_ = false;
    askedWith_ = token_;
    auto* watcher = new QFutureWatcher<TAppRights>(this);
    connect(watcher, &QFutureWatcher<TAppRights>::finished, this,
            [this, watcher, number = checkNumber_] {
                watcher->deleteLater();
                if (number == checkNumber_) Finish(watcher->result());
            });
    watcher->setFuture(QtConcurrent::run([ask = ask_, token = token_] { return ask(token); }));
}

void RightsCheck::Finish(const TAppRights& rights) {
    asking_ = false;
    // VK refused a token that a renewal has replaced meanwhile: the new one is asked about.
    if (rights.outcome == TAppRights::TokenRefused && askedWith_ != token_) return Ask();
    rights_ = rights;
    switch (rights.outcome) {
        case TAppRights::Known:
            pauseSeconds_ = 0;
            WriteLog(QStringLiteral("Права входа получены от ВКонтакте: %1").arg(rights.mask),
                     LogInfo);
            break;
        case TAppRights::NoAnswer:
            // Most likely no network: asked again after a pause, longer each time.
            pauseSeconds_ = pauseSeconds_ == 0 ? kFirstRetrySeconds
                                               : std::min(pauseSeconds_ * 2, kLongestRetrySeconds);
            retryAfter_ = skedlo::Now().toSecsSinceEpoch() + pauseSeconds_;
            waiting_ = true;
            WriteLog(QStringLiteral("Права входа не проверены: %1").arg(rights.error), LogWarning);
            break;
        case TAppRights::TokenRefused:
        case TAppRights::Failed:
            WriteLog(QStringLiteral("Права входа не проверены: %1").arg(rights.error), LogWarning);
            break;
    }
    emit checked();
}
