#include "common/autostart.h"

#include "common/product_constants.h"
#include "common/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString AutostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/skedlo.desktop");
}

bool IsAutostartOn() {
    return QFileInfo::exists(AutostartEntryPath());
}

namespace {

// A path as one argument of the entry's Exec line (the desktop entry quoting rules).
QString Quoted(const QString& path) {
    QString escaped = path;
    for (const char* c : {"\\", "\"", "`", "$"}) {
        const QString ch = QString::fromLatin1(c);
        escaped.replace(ch, u'\\' + ch);
    }
    return u'"' + escaped + u'"';
}

}  // namespace

bool SetAutostart(bool on, const QString& programPath) {
    const QString path = AutostartEntryPath();
    if (!on) return !QFileInfo::exists(path) || QFile::remove(path);
    const QString entry =
        QStringLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=%1\n"
            "Comment=Отложенный постинг во ВКонтакте\n"
            "Exec=%2 %3\n"
            "Icon=skedlo\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n")
            .arg(ProductName, Quoted(programPath), QString::fromLatin1(kHiddenSwitch));
    return skedlo::WriteFileWhole(path, entry.toUtf8()).isEmpty();
}
