#include "common/write_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

QString NoSpace() {
    return QStringLiteral("на диске не осталось места — освободите место и повторите");
}
QString ReadOnly() {
    return QStringLiteral("диск доступен только для чтения");
}
QString FolderInTheWay() {
    return QStringLiteral("на месте файла — папка с тем же именем");
}
QString FileInTheWay() {
    return QStringLiteral("в пути к файлу вместо папки стоит файл");
}
QString NoPermission(const QString& folder) {
    return QStringLiteral("нет прав на запись в папку «%1»").arg(QDir::toNativeSeparators(folder));
}

// The nearest existing ancestor of the path (normally a folder).
QString ExistingFolder(const QString& path) {
    QFileInfo info(QFileInfo(path).absolutePath());
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != QDir::rootPath())
        info.setFile(info.absolutePath());
    return info.absoluteFilePath();
}

}  // namespace

QString WriteFailureReason(const QString& path, int error, const QString& fallback) {
    const QString folder = ExistingFolder(path);
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return NoSpace();
        case EROFS:
            return ReadOnly();
        case EACCES:
        case EPERM:
            return NoPermission(folder);
        case EISDIR:
            return FolderInTheWay();
        case ENOTDIR:
            return FileInTheWay();
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя файла");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода диска");
        default:
            break;
    }
    if (QFileInfo(path).isDir()) return FolderInTheWay();
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) return FileInTheWay();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady()) {
        if (storage.isReadOnly()) return ReadOnly();
        if (storage.bytesAvailable() == 0) return NoSpace();
    }
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isWritable()) return NoPermission(folder);
    if (fallback.isEmpty() || fallback == u"Unknown error") return QStringLiteral("ошибка записи");
    return fallback;
}
