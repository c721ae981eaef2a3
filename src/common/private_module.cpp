#include "common/private_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>
#include <mutex>
#include <vector>

QFunctionPointer ResolveModuleSymbol(const QString& fileName, const char* symbol, QString* error,
                                     const QString& path) {
    // A QLibrary does not unload its library when it goes; keeping it keeps the module known.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<QLibrary>> loaded;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates =
        !path.isEmpty()
            ? QStringList{path}
            : QStringList{appDir + u'/' + fileName,
                          QDir::cleanPath(appDir + QStringLiteral("/../" SKEDLO_MODULE_DIR "/") +
                                          fileName)};
    QString reasons;
    std::lock_guard lock(mutex);
    for (const QString& candidate : candidates) {
        auto library = std::make_unique<QLibrary>(candidate);
        if (const QFunctionPointer found = library->resolve(symbol)) {
            loaded.push_back(std::move(library));
            return found;
        }
        reasons += library->errorString() + u'\n';
    }
    if (error != nullptr) *error = reasons.trimmed();
    return nullptr;
}
