// The product configuration file, of any bytes: every setting reads without failing, and no
// value carries a line break into a host name or an address.

#include "common/product_config.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    static const QString path = [] {
        // The user's own settings, which override the product's, are not this run's.
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
        return folder.filePath(QStringLiteral("skedlo-product.conf"));
    }();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    SetProductConfigFile(path);  // read afresh
    for (const char* name : {"VKApiHost", "VKOAuthHost", "VKWebHost", "VKIDHost", "VKApiVersion",
                             "VKAppId", "VKAppSecret", "VKIDRedirectUri", "CrypterKey",
                             "CrypterReplacements", "TrustedCertFile"}) {
        const QString value = ProductSetting(QString::fromLatin1(name));
        if (value.contains(u'\n') || value.contains(u'\r')) std::abort();
    }
    return 0;
}
