#pragma once

#include "vkapi/managed_communities.h"

#include <QDateTime>
#include <QObject>

#include <functional>

// Keeps the list of the user's communities fresh: asked for after every sign-in, once a day
// and on the user's demand, off the window's thread; then each avatar not yet kept is fetched
// (HTTPS from VKImageHosts only, at most 256 KB). Without an answer (offline, no `groups`
// right) the list kept serves, and typed ids still work.
class CommunityListRefresh : public QObject {
    Q_OBJECT
public:
    using AskFn = std::function<TManagedCommunities(const QString& token)>;
    using FetchFn = std::function<QByteArray(const QString& url, QString* error)>;

    // An attempt that got no list is not repeated sooner than this.
    static constexpr int kRetrySeconds = 600;

    explicit CommunityListRefresh(QObject* parent = nullptr, AskFn ask = {}, FetchFn fetch = {});

    // Asks VK now, unless a question is under way.
    void Refresh(const QString& token, bool onDemand = false);
    // Asks when the list kept is a day old (or missing) and the last attempt is not recent.
    void RefreshIfDue(const QString& token, const QDateTime& now);
    bool IsBusy() const { return asking_ || fetchingAvatars_; }

signals:
    // A question ended: `problem` says why no list came (empty when one did), in Russian;
    // `detail` is VK's own words, for a tool tip.
    void refreshed(bool onDemand, const QString& problem, const QString& detail);
    // The avatars asked for are there (or could not be had).
    void avatarsFetched();

private:
    void Finish(const TManagedCommunities& answer, bool onDemand);
    void FetchAvatars(const std::vector<TManagedCommunity>& communities);

    AskFn ask_;
    FetchFn fetch_;
    bool asking_ = false;
    bool fetchingAvatars_ = false;
    QDateTime lastAttempt_;
};
