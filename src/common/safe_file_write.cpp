#include "common/safe_file_write.h"

#include "common/errors.h"
#include "common/write_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace skedlo {

namespace {

// The file a save replaces: for a symbolic link, the file it points at, so the link stays.
QString FileReplaced(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return info.absoluteFilePath();
    return info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
}

// Syncs the folder, so the rename itself is on the disk too. The file is already in place
// when this fails, and whole: nothing is reported.
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SafeFileWrite::SafeFileWrite(const QString& path, const FileWriteDevice& device)
    : path_(path), target_(FileReplaced(path)) {
    const QString folder = QFileInfo(target_).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        const QString reason = WriteFailureReason(path_, error);
        throw EFileWriteError(
            QStringLiteral("Не удалось создать папку «%1»: %2").arg(folder, reason), reason);
    }
    // Not hidden: a file a crash leaves here is seen, and never taken for the target.
    QByteArray name = QFile::encodeName(target_) + ".new-XXXXXX";
    errno = 0;
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) Fail(errno);
    temporary_ = QFile::decodeName(name);
    auto file = std::make_unique<QFile>();
    // Unbuffered: each write reaches the disk's own call, and its failure is seen at once.
    if (!file->open(fd_, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle))
        Fail(errno, file->errorString());
    file_ = std::move(file);
    if (device) through_ = device(*file_);
}

SafeFileWrite::~SafeFileWrite() {
    Discard();
}

void SafeFileWrite::Write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    if (!file_) Fail(EBADF);
    QIODevice& out = through_ ? *through_ : *file_;
    errno = 0;
    const qint64 done = out.write(bytes);
    if (done != bytes.size()) Fail(errno, out.errorString());
    written_ += done;
}

void SafeFileWrite::Commit(const std::function<void()>& beforeReplace) {
    if (!file_) Fail(EBADF);
    through_.reset();
    errno = 0;
    if (!file_->flush()) Fail(errno, file_->errorString());
    file_.reset();
    // A full disk may show only here, when the data is really put on it.
    if (::fsync(fd_) != 0) Fail(errno);
    struct stat old {};
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0)
        ::fchmod(fd_, old.st_mode & 07777);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail(errno);
    // The size the disk holds, read afresh, must be what was written.
    struct stat onDisk {};
    if (::stat(QFile::encodeName(temporary_).constData(), &onDisk) != 0) Fail(errno);
    if (onDisk.st_size != written_) {
        FailFor(QStringLiteral("на диске %1 байт из %2").arg(qint64(onDisk.st_size)).arg(written_));
    }
    if (beforeReplace) {
        try {
            beforeReplace();
        } catch (...) {
            Discard();
            throw;
        }
    }
    if (::rename(QFile::encodeName(temporary_).constData(),
                 QFile::encodeName(target_).constData()) != 0)
        Fail(errno);
    temporary_.clear();
    SyncFolder(QFileInfo(target_).absolutePath());
}

void SafeFileWrite::Fail(int error, const QString& fallback) {
    FailFor(WriteFailureReason(target_, error, fallback));
}

void SafeFileWrite::FailFor(const QString& reason) {
    Discard();
    throw EFileWriteError(QStringLiteral("Не удалось записать файл «%1»: %2").arg(path_, reason),
                          reason);
}

void SafeFileWrite::Discard() {
    through_.reset();
    file_.reset();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(std::exchange(temporary_, {})).constData());
}

QString WriteFileWhole(const QString& path, const QByteArray& bytes, QString* reason) {
    try {
        SafeFileWrite file(path);
        file.Write(bytes);
        file.Commit();
    } catch (const EFileWriteError& error) {
        if (reason) *reason = error.Reason();
        return error.Text();
    }
    return {};
}

}  // namespace skedlo
