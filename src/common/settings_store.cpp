#include "common/settings_store.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/delphi_datetime.h"
#include "common/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <mutex>

namespace {

const QString kText = QStringLiteral("sz:");
const QString kInteger = QStringLiteral("dword:");
const QString kBinary = QStringLiteral("binary:");

// Read-modify-write of the file is serialised between threads of this process by the
// mutex and between processes by the lock file.
std::mutex writeMutex;

ESettingsReadError WrongKind(const QString& name) {
    return ESettingsReadError(
        QStringLiteral("Неверный тип данных для значения «%1» в настройках").arg(name));
}

bool IsHexDigits(const QString& text) {
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return text.size() % 2 == 0;
}

}  // namespace

bool TSettingsKey::Open() {
    open_ = false;
    path_ = SettingsFilePath();
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) return false;
    if (!info.exists()) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    }
    auto content = skedlo::ReadSettingsFile(path_);
    if (!content) return false;
    content_ = std::move(*content);
    open_ = true;
    return true;
}

bool TSettingsKey::ValueExists(const QString& name) const {
    return open_ && content_.Contains(name);
}

QString TSettingsKey::ReadString(const QString& name) const {
    const auto raw = content_.Value(name);
    if (!raw) return {};
    if (!raw->startsWith(kText)) throw WrongKind(name);
    return raw->mid(kText.size());
}

qint32 TSettingsKey::ReadInteger(const QString& name) const {
    const auto raw = content_.Value(name);
    if (!raw || !raw->startsWith(kInteger)) throw WrongKind(name);
    bool ok = false;
    const qint32 value = raw->mid(kInteger.size()).trimmed().toInt(&ok, 10);
    if (!ok) throw WrongKind(name);
    return value;
}

bool TSettingsKey::ReadBool(const QString& name) const {
    return ReadInteger(name) != 0;
}

double TSettingsKey::ReadDateTime(const QString& name) const {
    const auto raw = content_.Value(name);
    if (!raw || !raw->startsWith(kBinary)) throw WrongKind(name);
    const QString hex = raw->mid(kBinary.size()).trimmed();
    if (!IsHexDigits(hex)) throw WrongKind(name);
    const auto number = skedlo::DateTimeNumberFromBytes(QByteArray::fromHex(hex.toLatin1()));
    // A date outside the years 1 to 9999 is no date at all.
    if (!number || !skedlo::IsDateTimeNumberInRange(*number)) throw WrongKind(name);
    return *number;
}

bool TSettingsKey::WriteString(const QString& name, const QString& value) {
    return WriteRaw(name, kText + value);
}

bool TSettingsKey::WriteInteger(const QString& name, qint32 value) {
    return WriteRaw(name, kInteger + QString::number(value));
}

bool TSettingsKey::WriteBool(const QString& name, bool value) {
    return WriteInteger(name, value ? 1 : 0);
}

bool TSettingsKey::WriteDateTime(const QString& name, double value) {
    return WriteRaw(name,
                    kBinary + QString::fromLatin1(skedlo::DateTimeNumberToBytes(value).toHex()));
}

bool TSettingsKey::DeleteValue(const QString& name) {
    return WriteRaw(name, std::nullopt);
}

bool TSettingsKey::WriteRaw(const QString& name, const std::optional<QString>& storedValue) {
    if (!open_) return false;
    std::lock_guard guard(writeMutex);
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(5000)) return false;
    // Another writer may have changed the file since it was opened: write over its latest state.
    auto latest = skedlo::ReadSettingsFile(path_);
    if (!latest) return false;
    if (storedValue) {
        latest->SetValue(name, *storedValue);
    } else if (latest->Contains(name)) {
        latest->RemoveValue(name);
    } else {
        return true;
    }
    if (!skedlo::WriteSettingsFile(path_, *latest)) return false;
    content_ = std::move(*latest);
    return true;
}

bool OpenAppRegKey(TSettingsKey* Registry) {
    return Registry != nullptr && Registry->Open();
}

bool WriteRegString(const QString& Name, const QString& Value) {
    TSettingsKey key;
    return key.Open() && key.WriteString(Name, Value);
}

bool DeleteRegValue(const QString& Name) {
    TSettingsKey key;
    return key.Open() && key.DeleteValue(Name);
}

QString ReadRegString(const QString& Name) {
    TSettingsKey key;
    if (!key.Open()) return {};
    try {
        return key.ReadString(Name);
    } catch (const ESettingsReadError&) {
        return {};
    }
}

bool WriteRegBool(const QString& Name, bool Value) {
    TSettingsKey key;
    return key.Open() && key.WriteBool(Name, Value);
}

bool ReadRegBool(const QString& Name) {
    TSettingsKey key;
    if (!key.Open() || !key.ValueExists(Name)) return false;
    try {
        return key.ReadBool(Name);
    } catch (const ESettingsReadError&) {
        return false;
    }
}

bool WriteRegDate(const QString& Name, const QDateTime& Value) {
    TSettingsKey key;
    return key.Open() && key.WriteDateTime(Name, skedlo::ToDateTimeNumber(Value));
}

QDateTime ReadRegDate(const QString& Name) {
    TSettingsKey key;
    if (!key.Open()) return skedlo::Now();
    if (!key.ValueExists(Name)) {
        const QDateTime now = skedlo::Now();
        key.WriteDateTime(Name, skedlo::ToDateTimeNumber(now));
        return now;
    }
    try {
        return skedlo::FromDateTimeNumber(key.ReadDateTime(Name));
    } catch (const ESettingsReadError&) {
        return skedlo::Now();
    }
}
