#pragma once

#include <QObject>
#include <QString>

#include <functional>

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
// plain-text fallback is never used.
class SecretStore : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const TSecretResult&)>;

    explicit SecretStore(QObject* parent = nullptr, QString service = QStringLiteral("Skedlo"),
                         int timeLimitMs = 15000);

    void Read(const QString& name, Done done);
    void Write(const QString& name, const QString& value, Done done);
    void Remove(const QString& name, Done done);

private:
    QString service_;
    int timeLimitMs_;
};
