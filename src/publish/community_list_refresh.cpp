#include "publish/community_list_refresh.h"

#include "common/clock.h"
#include "common/safe_file_write.h"
#include "common/user_communities.h"
#include "common/work_log.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

CommunityListRefresh::CommunityListRefresh(QObject* parent, AskFn ask, FetchFn fetch)
    : QObject(parent), ask_(std::move(ask)), fetch_(std::move(fetch)) {
    if (!ask_) ask_ = [](const QString& token) { return AskManagedCommunities(token); };
    if (!fetch_)
        fetch_ = [](const QString& url, QString* error) { return FetchAvatar(url, error); };
}

void CommunityListRefresh::Refresh(const QString& token, bool onDemand) {
    if (asking_) return;
    if (token.isEmpty()) {
        if (onDemand)
            emit refreshed(true, QStringLiteral("вход во ВКонтакте не выполнен"), QString());
        return;
    }
    asking_ = true;
    lastAttempt_ = skedlo::Now();
    auto* watcher = new QFutureWatcher<TManagedCommunities>(this);
    connect(watcher, &QFutureWatcher<TManagedCommunities>::finished, this,
            [this, watcher, onDemand] {
                watcher->deleteLater();
                Finish(watcher->result(), onDemand);
            });
    watcher->setFuture(QtConcurrent::run([ask = ask_, token] { return ask(token); }));
}

void CommunityListRefresh::RefreshIfDue(const QString& token, const QDateTime& now) {
    if (asking_ || token.isEmpty() || !usercommunities::NeedsRefresh(now)) return;
    if (lastAttempt_.isValid() && lastAttempt_.secsTo(now) < kRetrySeconds && lastAttempt_ <= now)
        return;
    Refresh(token);
}

void CommunityListRefresh::Finish(const TManagedCommunities& answer, bool onDemand) {
    asking_ = false;
    if (answer.outcome != TManagedCommunities::Known) {
        WriteLog(
            QStringLiteral("Список сообществ не получен: ") + answer.error +
                (answer.detail.isEmpty() ? QString() : QStringLiteral(" (") + answer.detail + u')'),
            LogWarning);
        emit refreshed(onDemand, answer.error, answer.detail);
        return;
    }
    std::vector<TKnownCommunity> list;
    for (const TManagedCommunity& community : answer.communities)
        list.push_back({community.id, community.name, community.screenName, community.role});
    usercommunities::Keep(answer.userId, list, skedlo::Now());
    WriteLog(QStringLiteral("Список сообществ: %1").arg(list.size()), LogInfo);
    emit refreshed(onDemand, QString(), QString());
    FetchAvatars(answer.communities);
}

void CommunityListRefresh::FetchAvatars(const std::vector<TManagedCommunity>& communities) {
    std::vector<TManagedCommunity> missing;
    for (const TManagedCommunity& community : communities) {
        if (!community.avatarUrl.isEmpty() &&
            !QFileInfo::exists(usercommunities::AvatarFile(community.id)))
            missing.push_back(community);
    }
    if (missing.empty() || fetchingAvatars_) return;
    fetchingAvatars_ = true;
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcher<QStringList>::finished, this, [this, watcher] {
        watcher->deleteLater();
        fetchingAvatars_ = false;
        for (const QString& line : watcher->result()) WriteLog(line, LogWarning);
        emit avatarsFetched();
    });
    watcher->setFuture(QtConcurrent::run([fetch = fetch_, missing] {
        QStringList problems;
        for (const TManagedCommunity& community : missing) {
            QString error;
            const QByteArray picture = fetch(community.avatarUrl, &error);
            if (picture.isEmpty()) {
                problems << QStringLiteral("Картинка сообщества %1 не получена: %2")
                                .arg(community.id, error);
                continue;
            }
            const QString path = usercommunities::AvatarFile(community.id);
            if (!skedlo::WriteFileWhole(path, picture).isEmpty())
                problems << QStringLiteral("Картинка сообщества %1 не сохранена").arg(community.id);
        }
        return problems;
    }));
}
