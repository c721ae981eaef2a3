#include "common/single_instance.h"

#include "common/app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const char kShowRequest[] = "show\n";

std::optional<sockaddr_un> AddressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() >= qsizetype(sizeof(address.sun_path))) return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// Asks the running instance to come forward; gives up after two seconds.
void AskToComeForward(const QString& path) {
    const auto address = AddressOf(path);
    if (!address) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    if (!connected && (errno == EINPROGRESS || errno == EAGAIN)) {
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof(error);
        connected = poll(&wait, 1, 2000) == 1 &&
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (connected) {
        pollfd wait{fd, POLLOUT, 0};
        if (poll(&wait, 1, 2000) == 1) {
            [[maybe_unused]] const ssize_t sent =
                send(fd, kShowRequest, sizeof(kShowRequest) - 1, MSG_NOSIGNAL);
        }
    }
    close(fd);
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    for (auto& [connection, notifier] : connections_) close(connection);
    if (listener_ >= 0) {
        close(listener_);
        QFile::remove(SocketPath());
    }
    // The lock file stays: removing it could let two later starts lock two different files.
    if (lockFile_ >= 0) close(lockFile_);
}

QString SingleInstance::SocketPath() const {
    // One name per settings file, so separate homes (tests, sandboxes) do not meet; in the
    // folder where earlier versions listened.
    const QByteArray hash =
        QCryptographicHash::hash(SettingsFilePath().toUtf8(), QCryptographicHash::Sha256);
    return QDir::tempPath() + QStringLiteral("/skedlo-") +
           QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::Acquire() {
    const QString settingsPath = SettingsFilePath();
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    const QByteArray lockPath = QFile::encodeName(settingsPath + QStringLiteral(".instance"));
    const int fd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // Without a lock file (no writable settings folder) or a file system that cannot lock,
    // the window still opens, so the queue can be seen and saved, but nothing is published.
    const auto unguarded = [&](int error) {
        unguarded_ = QStringLiteral(
                         "Публикация остановлена: не удалось убедиться, что программа "
                         "запущена одна (файл «%1»: %2). Две копии программы "
                         "опубликовали бы каждую запись дважды. Закройте программу, "
                         "исправьте доступ к файлу и запустите её снова.")
                         .arg(QFile::decodeName(lockPath), QString::fromLocal8Bit(strerror(error)));
        return true;
    };
    if (fd < 0) return unguarded(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        if (error != EWOULDBLOCK) return unguarded(error);
        AskToComeForward(SocketPath());
        return false;
    }
    lockFile_ = fd;
    // Who holds it, for people looking at the folder; nothing reads it.
    const QByteArray pid = QByteArray::number(qint64(getpid())) + '\n';
    if (ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = write(fd, pid.constData(), size_t(pid.size()));
    }
    Listen();
    return true;
}

void SingleInstance::Listen() {
    const QString path = SocketPath();
    const auto address = AddressOf(path);
    if (!address) return;  // a temporary folder too deep: later starts simply end
    QFile::remove(path);   // left behind by a run that crashed (we hold the lock)
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
        chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    listener_ = fd;
    listening_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(listening_.get(), &QSocketNotifier::activated, this, &SingleInstance::AcceptWaiting);
}

void SingleInstance::AcceptWaiting() {
    while (true) {
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) return;
        auto notifier = std::make_unique<QSocketNotifier>(connection, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this,
                [this, connection] { ReadFrom(connection); });
        connections_[connection] = std::move(notifier);
    }
}

void SingleInstance::ReadFrom(int connection) {
    char buffer[64];
    const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got > 0 && QByteArray(buffer, qsizetype(got)).contains("show")) emit activationRequested();
    Close(connection);  // one request per connection; a closed or failed one ends too
}

void SingleInstance::Close(int connection) {
    // The notifier goes after this call: it is the one that called.
    auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    it->second->setEnabled(false);
    it->second.release()->deleteLater();
    connections_.erase(it);
    close(connection);
}
