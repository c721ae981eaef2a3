#include "common/product_config.h"

#include "common/settings_file.h"
#include "common/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <mutex>

namespace {

const QString kFileName = QStringLiteral("skedlo-product.conf");

// Used only when the product configuration file lacks a value: VK's own public addresses
// and API version. Secrets and the maker's addresses have no default in code.
QString BuiltInDefault(const QString& name) {
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("VKApiHost"), QStringLiteral("api.vk.com")},
        {QStringLiteral("VKOAuthHost"), QStringLiteral("oauth.vk.com")},
        {QStringLiteral("VKWebHost"), QStringLiteral("vk.com")},
        {QStringLiteral("VKApiVersion"), QStringLiteral("5.199")},
        {QStringLiteral("VKApiCallsPerSecond"), QStringLiteral("3")},
        {QStringLiteral("VKSignInFlow"), QStringLiteral("vkid")},
        {QStringLiteral("VKIDHost"), QStringLiteral("id.vk.com")},
        {QStringLiteral("VKIDRedirectUri"), QStringLiteral("http://localhost/skedlo")},
        {QStringLiteral("VKIDScope"), QStringLiteral("wall photos groups")},
        {QStringLiteral("VKImageHosts"), QStringLiteral("*.userapi.com *.vk.com")},
    };
    return defaults.value(name);
}

struct ProductConfigCache {
    std::mutex mutex;
    QString explicitPath;
    bool loaded = false;
    QString path;
    QHash<QString, QString> values;
};

ProductConfigCache& Cache() {
    static ProductConfigCache cache;
    return cache;
}

QString LocateFile(const QString& explicitPath) {
    if (!explicitPath.isEmpty()) return explicitPath;
    if (QCoreApplication::instance() == nullptr) return {};
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {appDir + u'/' + kFileName,
          QDir::cleanPath(appDir + QStringLiteral("/../share/skedlo/") + kFileName)}) {
        if (QFileInfo::exists(candidate)) return candidate;
    }
    return {};
}

void LoadLocked(ProductConfigCache& cache) {
    if (cache.loaded) return;
    cache.loaded = true;
    cache.path = LocateFile(cache.explicitPath);
    cache.values.clear();
    if (cache.path.isEmpty()) return;
    const auto content = skedlo::ReadSettingsFile(cache.path);
    if (!content) return;
    const QString textPrefix = QStringLiteral("sz:");
    for (const QString& name : content->Names()) {
        QString value = *content->Value(name);
        // The file holds texts only; the kind prefix may be written or left out.
        if (value.startsWith(textPrefix)) value.remove(0, textPrefix.size());
        cache.values.insert(name, value);
    }
}

}  // namespace

QString ProductSetting(const QString& name) {
    TSettingsKey key;
    if (key.Open() && key.ValueExists(name)) {
        try {
            return key.ReadString(name);
        } catch (const std::exception&) {
            // A value of another kind does not override the product's default.
        }
    }
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    LoadLocked(cache);
    const auto it = cache.values.constFind(name);
    return it != cache.values.constEnd() ? *it : BuiltInDefault(name);
}

void SetProductConfigFile(const QString& path) {
    auto& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.explicitPath = path;
    cache.loaded = false;
}
