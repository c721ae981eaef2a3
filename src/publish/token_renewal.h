#pragma once

#include "vkapi/vkid_sign_in.h"

#include <QObject>

#include <functional>

// Keeps a VK ID sign-in alive: the access token lives an hour, and a while before it runs out
// (or at once, when VK already refused it) the refresh token buys a new pair. The exchange
// runs off the window's thread; the caller starts it only between publications and holds
// publishing back while it runs (IsRenewing), so no job ever switches tokens half-way. A
// refusal is final (the user signs in again, asked once); no answer is tried again a minute
// later; VK ID asking to come back later (server_error, temporarily_unavailable, slow_down)
// is tried again after a pause growing from kBusyFirstSeconds to kBusyLongestSeconds. A new
// session (a sign-out, another account) drops the answer of a renewal still in flight: it
// belongs to a sign-in that is gone.
class TokenRenewal : public QObject {
    Q_OBJECT
public:
    using RefreshFn =
        std::function<TVKIDTokens(const QString& refreshToken, const QString& deviceId)>;

    // How long before the access token runs out it is renewed.
    static constexpr int kAheadSeconds = 300;
    static constexpr int kRetrySeconds = 60;
    static constexpr int kBusyFirstSeconds = 60;
    static constexpr int kBusyLongestSeconds = 1800;

    explicit TokenRenewal(QObject* parent = nullptr, RefreshFn refresh = {});

    void SetSession(const TVKIDSession& session);
    const TVKIDSession& Session() const { return session_; }
    bool CanRenew() const { return session_.IsSet() && !refused_; }
    bool IsRenewing() const { return renewing_; }
    // The refresh token the last renewal started from: an answer whose sign-in was replaced
    // meanwhile (the account window signs in before it returns) is told by it.
    const QString& RenewedFrom() const { return renewedFrom_; }

    // Whether the token should be renewed now (it runs out within kAheadSeconds, or VK refused
    // it, and no retry pause is running).
    bool IsDue() const;
    // Starts a renewal when one is due, or at once with `now` (VK refused the token); returns
    // whether one runs.
    bool Start(bool now = false);

signals:
    void renewed(const QString& accessToken, const TVKIDSession& session);
    void refused(const QString& reason);

private:
    void Finish(const TVKIDTokens& tokens);

    RefreshFn refresh_;
    TVKIDSession session_;
    bool renewing_ = false;
    QString renewedFrom_;
    bool refused_ = false;
    bool urgent_ = false;        // VK refused the current token
    qint64 retryAfter_ = 0;      // Unix time before which no renewal is tried again
    int busyPause_ = 0;          // the last pause VK ID asked for; doubles up to the longest
    quint64 sessionNumber_ = 0;  // counts the sessions set; an answer for an earlier one is dropped
};
