#pragma once

#include "common/settings_file.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The program's settings live in one file per user (SettingsFilePath()). Every value keeps
// its kind in a prefix: "sz:" text, "dword:" a signed 32-bit decimal integer (Booleans 0/1),
// "binary:" lowercase hex bytes (a date-time is the 8-byte number of delphi_datetime.h).
// A value of another kind than the reader expects is unreadable.

// An open view of the settings file, for callers that read or write several values.
class TSettingsKey {
public:
    // Opens the settings file, creating it (empty) with its folder when missing.
    bool Open();
    bool IsOpen() const { return open_; }

    bool ValueExists(const QString& name) const;

    // Readers throw ESettingsReadError for a value of another kind (or a missing one,
    // except ReadString, which gives empty text).
    QString ReadString(const QString& name) const;
    bool ReadBool(const QString& name) const;  // any non-zero integer is true
    qint32 ReadInteger(const QString& name) const;
    double ReadDateTime(const QString& name) const;

    // Writers replace a value of that name whatever its kind; false when the file
    // cannot be written. Each write reaches the disk at once, atomically.
    bool WriteString(const QString& name, const QString& value);
    bool WriteBool(const QString& name, bool value);
    bool WriteInteger(const QString& name, qint32 value);
    bool WriteDateTime(const QString& name, double value);
    // Removes the value; true when it is gone (or was never there).
    bool DeleteValue(const QString& name);

private:
    // Writes the value (or removes it, for nullopt) over the file's latest state.
    bool WriteRaw(const QString& name, const std::optional<QString>& storedValue);

    bool open_ = false;
    QString path_;
    skedlo::SettingsFileText content_;
};

// Opens the settings file through the caller's object.
bool OpenAppRegKey(TSettingsKey* Registry);

bool WriteRegString(const QString& Name, const QString& Value);
bool DeleteRegValue(const QString& Name);
QString ReadRegString(const QString& Name);  // empty when missing or unreadable
bool WriteRegBool(const QString& Name, bool Value);
bool ReadRegBool(const QString& Name);  // false when missing or unreadable
bool WriteRegDate(const QString& Name, const QDateTime& Value);
// A missing date reads as now and is stored so; an unreadable one reads as now, unstored.
QDateTime ReadRegDate(const QString& Name);
