#include "support/temp_home.h"
#include "common/community_names.h"
#include "common/community_senders.h"

#include "common/clock.h"
#include "common/product_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QList<QByteArray> kVariables = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                      "XDG_RUNTIME_DIR"};
}

TempHome::TempHome() {
    for (const QByteArray& name : kVariables) {
        if (qEnvironmentVariableIsSet(name.constData()))
            saved_.insert(name, qgetenv(name.constData()));
    }
    const QString root = dir_.path();
    QDir(root).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    TCommunityNames::Instance().Reset();  // read again from this home
    TCommunitySenders::Instance().Reset();
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    // Every address the program could reach points at a closed loopback port: no test
    // talks to anything but this machine.
    const QString product = root + QStringLiteral("/skedlo-product.conf");
    WriteFileBytes(product, LoopbackProductConfig().toUtf8());
    SetProductConfigFile(product);
}

QString LoopbackProductConfig() {
    QString text;
    for (const char* host :
         {"VKApiHost", "VKOAuthHost", "VKWebHost", "MakerMainHost", "MakerFreeHost"}) {
        text += QString::fromLatin1(host) + QStringLiteral("=127.0.0.1:9\n");
    }
    return text + QStringLiteral(
                      "VKApiVersion=5.199\nVKAppId=1234567\nVKAppSecret=AbCdEfGhIjKlMnOpQrSt\n");
}

TempHome::~TempHome() {
    SetProductConfigFile({});
    for (const QByteArray& name : kVariables) {
        if (saved_.contains(name)) {
            qputenv(name.constData(), saved_.value(name));
        } else {
            qunsetenv(name.constData());
        }
    }
}

QString TempHome::SettingsFile() const {
    return Path() + QStringLiteral("/.config/Orvane Software/Skedlo.conf");
}

QString TempHome::DataDir() const {
    return Path() + QStringLiteral("/.local/share/Orvane Software/Skedlo/");
}

void TempHome::WriteSettings(const QStringList& lines) const {
    WriteFileBytes(SettingsFile(), (lines.join(u'\n') + u'\n').toUtf8());
}

QString TempHome::ReadSettings() const {
    return QString::fromUtf8(ReadFileBytes(SettingsFile()));
}

void TempHomeTest::TearDown() {
    skedlo::SetClockForTesting({});
    SetProductConfigFile({});
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool TempHome::HasSetting(const QString& name) const {
    for (const QString& line : ReadSettings().split(u'\n')) {
        if (line.startsWith(name + u'=')) return true;
    }
    return false;
}
