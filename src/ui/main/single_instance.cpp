#include "ui/main/single_instance.h"

#include "common/app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName() const {
    // One name per settings file, so separate homes (tests, sandboxes) do not meet.
    const QByteArray hash =
        QCryptographicHash::hash(SettingsFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("skedlo-") + QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::Acquire() {
    const QString settingsPath = SettingsFilePath();
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    lock_ = std::make_unique<QLockFile>(settingsPath + QStringLiteral(".instance"));
    lock_->setStaleLockTime(0);  // only a lock whose process is gone is stale
    if (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError) {
            // The lock cannot be made at all (no writable settings folder): run unguarded
            // rather than not at all.
            lock_.reset();
            return true;
        }
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(2000)) {
            socket.write(kShowRequest);
            socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
        }
        lock_.reset();
        return false;
    }
    QLocalServer::removeServer(ServerName());  // left behind by a run that crashed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("show")) emit activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    server_->listen(ServerName());
    return true;
}
