#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One Skedlo per user: two schedulers on one queue would publish every post twice. The
// first start holds a lock beside the settings file and listens for later starts, which
// ask it to come forward and end.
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
    QString ServerName() const;

    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
