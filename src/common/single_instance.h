#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

// One Skedlo per user: two schedulers on one queue would publish every post twice. The
// first start holds a lock beside the settings file and listens on a local socket for later
// starts, which ask it to come forward and end. (A plain Unix socket: the network library
// is not loaded for it.) The lock is the system's lock on an open file, which ends with the
// process however it ends: a run that crashed leaves nothing to clean up, and taking the
// lock writes nothing to the disk that has to be waited for.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this one may run: the only instance, or one that could not tell (see
    // Unguarded). Otherwise the running one has been asked to show its window, and this one
    // should end.
    bool Acquire();
    // Why the lock could not be taken although no other instance holds it (no settings
    // folder to write to, a file system without locks); empty when it was taken. Another
    // instance may then run on the same queue unseen, so this one must not publish.
    QString Unguarded() const { return unguarded_; }

signals:
    void activationRequested();

private:
    QString SocketPath() const;
    void Listen();
    void AcceptWaiting();
    void ReadFrom(int connection);
    void Close(int connection);

    int lockFile_ = -1;
    QString unguarded_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> listening_;
    std::map<int, std::unique_ptr<QSocketNotifier>> connections_;
};
