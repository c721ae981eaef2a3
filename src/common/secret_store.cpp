#include "common/secret_store.h"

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

// Runs one job; `done` hears of it once, from the job or from the time limit.
void Run(QKeychain::Job* job, int timeLimitMs, QObject* context, SecretStore::Done done,
         std::function<void(const QKeychain::Job&, TSecretResult&)> collect = {}) {
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, done](const TSecretResult& result) {
        if (*answered) return;
        *answered = true;
        done(result);
    };
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [finish, collect](QKeychain::Job* finished) {
                         TSecretResult result = ResultOf(*finished);
                         if (collect && result.Ok()) collect(*finished, result);
                         finish(result);
                     });
    QTimer::singleShot(timeLimitMs, context, [finish] {
        TSecretResult result;
        result.outcome = TSecretResult::TimedOut;
        result.error = QStringLiteral("no answer in time");
        finish(result);
    });
    job->start();
}

}  // namespace

SecretStore::SecretStore(QObject* parent, QString service, int timeLimitMs)
    : QObject(parent), service_(std::move(service)), timeLimitMs_(timeLimitMs) {}

void SecretStore::Read(const QString& name, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(name);
    Run(job, timeLimitMs_, this, std::move(done),
        [](const QKeychain::Job& finished, TSecretResult& result) {
            result.value = static_cast<const QKeychain::ReadPasswordJob&>(finished).textData();
        });
}

void SecretStore::Write(const QString& name, const QString& value, Done done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(name);
    job->setTextData(value);
    Run(job, timeLimitMs_, this, std::move(done));
}

void SecretStore::Remove(const QString& name, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(name);
    Run(job, timeLimitMs_, this, [done](TSecretResult result) {
        // Nothing to remove is as good as removed.
        if (result.outcome == TSecretResult::NotFound) result.outcome = TSecretResult::Done;
        done(result);
    });
}
