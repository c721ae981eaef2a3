#include "common/secret_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

TSecretResult ResultOf(const QKeychain::Job& job) {
    TSecretResult result;
    result.error = job.errorString();
    switch (job.error()) {
        case QKeychain::NoError:
            result.outcome = TSecretResult::Done;
            break;
        case QKeychain::EntryNotFound:
            result.outcome = TSecretResult::NotFound;
            break;
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            result.outcome = TSecretResult::Refused;
            break;
        default:
            // No backend, no session bus, no Secret Service on it: there is no store here.
            result.outcome = TSecretResult::NoService;
            break;
    }
    return result;
}

}  // namespace

void SecretStore::Run(QKeychain::Job* job, Done done, Collect collect) {
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, done](const TSecretResult& result) {
        if (*answered) return;
        *answered = true;
        done(result);
    };
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    ++unanswered_;
    connect(job, &QKeychain::Job::finished, this,
            [this, finish, collect](QKeychain::Job* finished) {
                TSecretResult result = ResultOf(*finished);
                if (collect && result.Ok()) collect(*finished, result);
                finish(result);
                if (--unanswered_ == 0) emit allAnswered();
            });
    QTimer::singleShot(timeLimitMs_, this, [finish] {
        TSecretResult result;
        result.outcome = TSecretResult::TimedOut;
        result.error = QStringLiteral("no answer in time");
        finish(result);
    });
    job->start();
}

SecretStore::SecretStore(QObject* parent, QString service, int timeLimitMs)
    : QObject(parent), service_(std::move(service)), timeLimitMs_(timeLimitMs) {}

void SecretStore::Read(const QString& name, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(name);
    Run(
        job,
        [this, done](TSecretResult result) {
            if (result.outcome != TSecretResult::NotFound) return done(result);
            // A locked store whose prompt for its password was dismissed, or could not be
            // shown, answers "not found" too: only an unlocked store's answer means nothing
            // is kept. The question counts as part of the job.
            ++unanswered_;
            AskWhetherLocked([this, done, result](bool locked) mutable {
                if (locked) {
                    result.outcome = TSecretResult::Refused;
                    result.error = QStringLiteral("the secret store is locked");
                }
                done(result);
                if (--unanswered_ == 0) emit allAnswered();
            });
        },
        [](const QKeychain::Job& finished, TSecretResult& result) {
            result.value = static_cast<const QKeychain::ReadPasswordJob&>(finished).textData();
        });
}

void SecretStore::AskWhetherLocked(std::function<void(bool)> answer) {
    // The default collection of the Secret Service, where the secrets are written; a desktop
    // without one (another kind of store) counts as unlocked.
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    auto* aliasCall = new QDBusPendingCallWatcher(bus.asyncCall(readAlias, timeLimitMs_), this);
    connect(
        aliasCall, &QDBusPendingCallWatcher::finished, this,
        [this, answer, service, bus](QDBusPendingCallWatcher* call) mutable {
            call->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> alias = *call;
            const QString path = alias.isError() ? QString() : alias.value().path();
            if (path.isEmpty() || path == u'/') return answer(false);
            QDBusMessage get = QDBusMessage::createMethodCall(
                service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            auto* lockedCall = new QDBusPendingCallWatcher(bus.asyncCall(get, timeLimitMs_), this);
            connect(lockedCall, &QDBusPendingCallWatcher::finished, this,
                    [answer](QDBusPendingCallWatcher* reply) {
                        reply->deleteLater();
                        const QDBusPendingReply<QDBusVariant> locked = *reply;
                        answer(!locked.isError() && locked.value().variant().toBool());
                    });
        });
}

void SecretStore::Write(const QString& name, const QString& value, Done done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(name);
    job->setTextData(value);
    Run(job, std::move(done));
}

void SecretStore::Remove(const QString& name, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(name);
    Run(job, [done](TSecretResult result) {
        // Nothing to remove is as good as removed.
        if (result.outcome == TSecretResult::NotFound) result.outcome = TSecretResult::Done;
        done(result);
    });
}
