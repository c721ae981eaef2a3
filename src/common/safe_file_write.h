#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class QFile;

namespace skedlo {

// What a write sends its bytes through, made from the temporary file being written and open
// for writing; the bytes go straight into the file without one. A write it refuses sets
// errno to the cause, as a failing write to the disk does. Tests hand in one that fails as a
// full disk would.
using FileWriteDevice = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;

// A write that failed: the whole text, and the cause alone for callers with texts of their own.
class EFileWriteError : public EFileError {
public:
    EFileWriteError(const QString& text, const QString& reason)
        : EFileError(text), reason_(reason) {}
    const QString& Reason() const { return reason_; }

private:
    QString reason_;
};

// Replaces a file only with one known whole. The bytes go to a temporary file in the same
// folder; every write is checked, the file is flushed and synced to the disk and its size on
// disk compared with what was written, and only then is it renamed over the target (and the
// folder synced). On any failure the temporary file is removed, the target stays as it was
// and EFileWriteError says why, in the user's words. A symbolic link keeps pointing at the file it
// pointed at, which is what is replaced.
class SafeFileWrite {
public:
    explicit SafeFileWrite(const QString& path, const FileWriteDevice& device = {});
    // An unfinished write leaves nothing behind.
    ~SafeFileWrite();
    SafeFileWrite(const SafeFileWrite&) = delete;
    SafeFileWrite& operator=(const SafeFileWrite&) = delete;

    void Write(const QByteArray& bytes);
    // `beforeReplace` runs once the new file is known whole, just before it replaces the old
    // one (the queue keeps its previous copy there); what it throws stops the replacement.
    void Commit(const std::function<void()>& beforeReplace = {});
    // The file replaced: the target, or what its symbolic link points at.
    const QString& Target() const { return target_; }

private:
    [[noreturn]] void Fail(int error, const QString& fallback = {});
    [[noreturn]] void FailFor(const QString& reason);
    void Discard();

    QString path_;
    QString target_;
    QString temporary_;
    int fd_ = -1;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<QIODevice> through_;
    qint64 written_ = 0;
};

// The whole file in one go; empty when it was written, otherwise why not (Russian), and the
// cause alone in `reason`.
QString WriteFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

}  // namespace skedlo
