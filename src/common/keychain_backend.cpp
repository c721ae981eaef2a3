// The secret store's connection to the desktop (see secret_backend.h): QtKeychain jobs on
// the Secret Service, never its plain-text fallback, and a D-Bus question about the lock.

#include "common/secret_backend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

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

void StartJob(const TSecretJob& request, QObject* context,
              std::function<void(const TSecretResult&)> done) {
    QKeychain::Job* job = nullptr;
    switch (request.kind) {
        case TSecretJob::Read:
            job = new QKeychain::ReadPasswordJob(request.service);
            break;
        case TSecretJob::Write: {
            auto* write = new QKeychain::WritePasswordJob(request.service);
            write->setTextData(request.value);
            job = write;
            break;
        }
        case TSecretJob::Remove:
            job = new QKeychain::DeletePasswordJob(request.service);
            break;
    }
    job->setKey(request.name);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(
        job, &QKeychain::Job::finished, context,
        [done = std::move(done),
         read = request.kind == TSecretJob::Read](QKeychain::Job* finished) {
            TSecretResult result = ResultOf(*finished);
            if (read && result.Ok()) {
                result.value = static_cast<const QKeychain::ReadPasswordJob*>(finished)->textData();
            }
            done(result);
        });
    job->start();
}

void AskLocked(int timeLimitMs, QObject* context, std::function<void(bool)> answer) {
    // The default collection of the Secret Service, where the secrets are written; a desktop
    // without one (another kind of store) counts as unlocked.
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    auto* aliasCall = new QDBusPendingCallWatcher(bus.asyncCall(readAlias, timeLimitMs), context);
    QObject::connect(
        aliasCall, &QDBusPendingCallWatcher::finished, context,
        [context, timeLimitMs, answer, service, bus](QDBusPendingCallWatcher* call) mutable {
            call->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> alias = *call;
            const QString path = alias.isError() ? QString() : alias.value().path();
            if (path.isEmpty() || path == u'/') return answer(false);
            QDBusMessage get = QDBusMessage::createMethodCall(
                service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            auto* lockedCall =
                new QDBusPendingCallWatcher(bus.asyncCall(get, timeLimitMs), context);
            QObject::connect(lockedCall, &QDBusPendingCallWatcher::finished, context,
                             [answer](QDBusPendingCallWatcher* reply) {
                                 reply->deleteLater();
                                 const QDBusPendingReply<QDBusVariant> locked = *reply;
                                 answer(!locked.isError() && locked.value().variant().toBool());
                             });
        });
}

const TSecretBackend kBackend{StartJob, AskLocked};

}  // namespace

extern "C" Q_DECL_EXPORT const TSecretBackend* skedlo_secret_backend() {
    return &kBackend;
}
