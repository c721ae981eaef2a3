#pragma once

#include <QObject>
#include <QString>

#include <functional>

struct TSecretJob;

// What the desktop's secret store (the Secret Service, through QtKeychain) answered.
struct TSecretResult {
    enum Outcome {
        Done,       // read (value set), written or removed
        NotFound,   // nothing stored under the name
        NoService,  // no secret store answers on this desktop: the caller falls back
        Refused,    // the store is there but refused (locked and the user said no)
        TimedOut,   // no answer within the time limit (a prompt may still be open)
    } outcome = NoService;
    QString value;
    QString error;  // the store's own words, for the work log

    bool Ok() const { return outcome == Done; }
};

// The program's secrets in the desktop's secret store, under the service "Skedlo" and one
// name each ("token", "refresh-token", "password"). Every call returns at once; the answer
// comes to `done` on the calling thread, at the latest after the time limit. QtKeychain's
// plain-text fallback is never used. The connection to the store is a module loaded with the
// first job (secret_backend.h).
class SecretStore : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TSecretResult&)>;

    explicit SecretStore(QObject* parent = nullptr, QString service = QStringLiteral("Skedlo"),
                         int timeLimitMs = 15000);

    void Read(const QString& name, Done done);
    void Write(const QString& name, const QString& value, Done done);
    void Remove(const QString& name, Done done);

    // Jobs the store has not answered yet, those past their time limit included: the store
    // takes one job at a time, so a prompt left open holds back every later one.
    int Unanswered() const { return unanswered_; }

signals:
    // The last unanswered job has its answer (it may have come after its time limit).
    void allAnswered();

private:
    // Runs one job; `done` hears of it once, from the job or from the time limit.
    void Run(const TSecretJob& job, Done done);

    QString service_;
    int timeLimitMs_;
    int unanswered_ = 0;
};
