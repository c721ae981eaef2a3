#pragma once

#include "vkapi/app_rights.h"

#include <QObject>

#include <functional>

// Asks VK which rights the signed-in token has (account.getAppPermissions), after every
// sign-in and at start, off the window's thread. Without an answer (no network, VK's passing
// fault) it asks again after a pause growing from kFirstRetrySeconds to kLongestRetrySeconds,
// started by the window's publishing tick (RetryIfDue). A token VK refuses (error 5) is asked
// about again once a renewal brought a new one. A renewal of the same sign-in keeps what is
// known: the rights belong to the sign-in. A new sign-in (or a sign-out) drops the answer of a
// check still in flight.
class RightsCheck : public QObject {
    Q_OBJECT
public:
    using AskFn = std::function<TAppRights(const QString& token)>;

    static constexpr int kFirstRetrySeconds = 30;
    static constexpr int kLongestRetrySeconds = 300;

    explicit RightsCheck(QObject* parent = nullptr, AskFn ask = {});

    // A new sign-in, or the one the program starts with: its rights are asked for anew.
    void Check(const QString& token);
    // The sign-in's token was renewed: a check that has no answer yet asks with the new one.
    void Renewed(const QString& token);
    // Signed out: nothing is known and nothing is asked.
    void Forget();
    // A check waiting for the network asks again once its pause has passed; true when one
    // started.
    bool RetryIfDue();

    bool IsAsking() const { return asking_; }
    // The last answer: TAppRights::Known with the mask, or why none is known.
    const TAppRights& Rights() const { return rights_; }
    bool Lacks(int right) const { return rights_.Lacks(right); }

signals:
    // A check ended (with the mask, or without one): what is held may change.
    void checked();

private:
    void Ask();
    void Finish(const TAppRights& rights);

    AskFn ask_;
    QString token_;
    QString askedWith_;  // the token the check in flight asks with
    TAppRights rights_;
    bool asking_ = false;
    bool waiting_ = false;     // no answer yet: asked again after the pause
    qint64 retryAfter_ = 0;    // Unix time
    int pauseSeconds_ = 0;     // the last pause; doubles up to kLongestRetrySeconds
    quint64 checkNumber_ = 0;  // an answer for an earlier check is dropped
};
