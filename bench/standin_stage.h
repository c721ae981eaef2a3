#pragma once

// What every benchmark against the VK stand-in sets up first.

#include "common/product_config.h"
#include "standin.h"

#include <QFile>
#include <QTemporaryDir>

// HOME and the XDG homes inside `home`: nothing of the user's own settings or data is read
// or written.
inline void UseThrowawayHome(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
}

// A product configuration in `home` whose VK hosts are the stand-in (trusted through its
// certificate) and whose maker's hosts are a closed loopback port; `extra` lines are added.
inline void UseStandinProduct(const QTemporaryDir& home, const vkstandin::Standin& standin,
                              const QString& extra = {}) {
    const QString host = QString::fromStdString(standin.HttpsHost());
    QFile product(home.filePath(QStringLiteral("product.conf")));
    product.open(QIODevice::WriteOnly);
    product.write(("VKApiHost=" + host + "\nVKOAuthHost=" + host + "\nVKIDHost=" + host +
                   "\nVKWebHost=" + host +
                   "\nMakerMainHost=127.0.0.1:9\nMakerFreeHost=127.0.0.1:9\nVKApiVersion=5.199\n"
                   "TrustedCertFile=" +
                   QString::fromStdString(standin.CertFile()) + "\n" + extra)
                      .toUtf8());
    product.close();
    SetProductConfigFile(product.fileName());
}
