#include "common/private_files.h"

#include "common/app_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Sets the mode when it differs; true when it was changed.
bool Restrict(const QString& path, mode_t mode) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (lstat(name.constData(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    if ((info.st_mode & 07777) == mode) return false;
    return chmod(name.constData(), mode) == 0;
}

}  // namespace

void CreatePrivateFilesFromNowOn() {
    umask(077);
}

int MakeTreePrivate(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return 0;
    int changed = Restrict(folder, 0700) ? 1 : 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink()) continue;
        if (Restrict(entry.filePath(), entry.isDir() ? 0700 : 0600)) ++changed;
    }
    return changed;
}

int MakeExistingFilesPrivate() {
    const QFileInfo settings(SettingsFilePath());
    int changed = 0;
    // The settings folder is the company's; only it and the program's own files change.
    if (settings.dir().exists() && Restrict(settings.absolutePath(), 0700)) ++changed;
    for (const QString& file : {settings.filePath(), settings.filePath() + QStringLiteral(".lock")})
        if (QFileInfo::exists(file) && Restrict(file, 0600)) ++changed;
    QString data = GetAppDataDir();
    if (data.endsWith(u'/')) data.chop(1);
    changed += MakeTreePrivate(data);
    // The company folder above the data folder holds nothing of others either.
    const QString company = QFileInfo(data).absolutePath();
    if (QFileInfo(company).isDir() && Restrict(company, 0700)) ++changed;
    return changed;
}
