#include "common/secret_store.h"

#include "common/private_module.h"
#include "common/secret_backend.h"

#include <QTimer>

#include <memory>

// Linked into the tests' programs; the program itself loads it from the module.
extern "C" const TSecretBackend* skedlo_secret_backend() __attribute__((weak));

namespace {

// The backend, loaded with the first question to the store; nullptr (with the reason) when
// the module cannot be loaded, which the program treats as a desktop without a store.
const TSecretBackend* Backend(QString& failure) {
    static const TSecretBackend* backend = nullptr;
    static QString reason;
    static bool tried = false;
    if (!std::exchange(tried, true)) {
        if (skedlo_secret_backend != nullptr) {
            backend = skedlo_secret_backend();
        } else if (const auto get = reinterpret_cast<SecretBackendFn>(ResolveModuleSymbol(
                       QStringLiteral("libskedlo_secrets.so"), kSecretBackendSymbol, &reason))) {
            backend = get();
        } else {
            reason = QStringLiteral("не загружается модуль хранилища паролей: ") + reason;
        }
    }
    failure = reason;
    return backend;
}

}  // namespace

void SecretStore::Run(const TSecretJob& job, Done done) {
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered, done](const TSecretResult& result) {
        if (*answered) return;
        *answered = true;
        done(result);
    };
    QString failure;
    const TSecretBackend* backend = Backend(failure);
    if (backend == nullptr) {
        TSecretResult result;
        result.outcome = TSecretResult::NoService;
        result.error = failure;
        // Answered as the store would: later, never from within the call.
        QTimer::singleShot(0, this, [finish, result] { finish(result); });
        return;
    }
    ++unanswered_;
    backend->start(job, this, [this, finish](const TSecretResult& result) {
        finish(result);
        if (--unanswered_ == 0) emit allAnswered();
    });
    QTimer::singleShot(timeLimitMs_, this, [finish] {
        TSecretResult result;
        result.outcome = TSecretResult::TimedOut;
        result.error = QStringLiteral("хранилище не ответило вовремя");
        finish(result);
    });
}

SecretStore::SecretStore(QObject* parent, QString service, int timeLimitMs)
    : QObject(parent), service_(std::move(service)), timeLimitMs_(timeLimitMs) {}

void SecretStore::Read(const QString& name, Done done) {
    Run({TSecretJob::Read, service_, name, {}}, [this, done](TSecretResult result) {
        if (result.outcome != TSecretResult::NotFound) return done(result);
        // A locked store whose prompt for its password was dismissed, or could not be
        // shown, answers "not found" too: only an unlocked store's answer means nothing
        // is kept. The question counts as part of the job.
        QString failure;
        const TSecretBackend* backend = Backend(failure);
        ++unanswered_;
        backend->askLocked(timeLimitMs_, this, [this, done, result](bool locked) mutable {
            if (locked) {
                result.outcome = TSecretResult::Refused;
                result.error = QStringLiteral("хранилище заперто");
            }
            done(result);
            if (--unanswered_ == 0) emit allAnswered();
        });
    });
}

void SecretStore::Write(const QString& name, const QString& value, Done done) {
    Run({TSecretJob::Write, service_, name, value}, std::move(done));
}

void SecretStore::Remove(const QString& name, Done done) {
    Run({TSecretJob::Remove, service_, name, {}}, [done](TSecretResult result) {
        // Nothing to remove is as good as removed.
        if (result.outcome == TSecretResult::NotFound) result.outcome = TSecretResult::Done;
        done(result);
    });
}
