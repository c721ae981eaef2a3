#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A fresh home folder for one test: HOME and the XDG folders point into a temporary folder,
// so nothing touches the real settings or data folder. The previous values come back after.
class TempHome {
public:
    TempHome();
    ~TempHome();

    QString Path() const { return dir_.path(); }
    QString SettingsFile() const;  // where the program keeps its settings in this home
    QString DataDir() const;       // the program's data folder in this home, ending with "/"

    // Writes the settings file with these lines (each "Name=kind:value").
    void WriteSettings(const QStringList& lines) const;
    QString ReadSettings() const;
    // Whether the settings file holds a value of this name, of any kind.
    bool HasSetting(const QString& name) const;

private:
    QTemporaryDir dir_;
    QMap<QByteArray, QByteArray> saved_;
};

// A test that runs in its own temporary home, with the system clock and no product
// configuration file.
class TempHomeTest : public ::testing::Test {
protected:
    void TearDown() override;
    TempHome home;
};

// A product configuration whose hosts are all 127.0.0.1:9 (closed).
QString LoopbackProductConfig();

// Writes a file (creating its folder) and reads one back.
void WriteFileBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& path);
