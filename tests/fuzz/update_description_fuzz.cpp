// The update description downloaded from the maker's site, of any bytes: read without
// failing, at most four lines to show, and "newer" only with something to show.

#include "ui/updates/update_check.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("update.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const TUpdateDescription description = ReadUpdateDescription(path);
    if (description.lines.size() > 4) std::abort();
    if (description.verdict == TUpdateDescription::Newer && description.lines.isEmpty())
        std::abort();
    return 0;
}
