#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

// One Skedlo per user: two schedulers on one queue would publish every post twice. The
// first start holds a lock beside the settings file and listens on a local socket for later
// starts, which ask it to come forward and end. (A plain Unix socket: the network library
// is not loaded for it.)
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only instance. Otherwise the running one has been asked to
    // show its window, and this one should end.
    bool Acquire();

signals:
    void activationRequested();

private:
    QString SocketPath() const;
    void Listen();
    void AcceptWaiting();
    void ReadFrom(int connection);
    void Close(int connection);

    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> listening_;
    std::map<int, std::unique_ptr<QSocketNotifier>> connections_;
};
