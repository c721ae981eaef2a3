#include "common/options_storage.h"

#include "common/clock.h"
#include "common/delphi_datetime.h"
#include "common/errors.h"
#include "common/settings_store.h"

namespace {

QTime TimeOfDayOf(double number) {
    return skedlo::FromDateTimeNumber(number).time();
}

double TimeNumber(QTime time) {
    return skedlo::ToDateTimeNumber(QDateTime(skedlo::DateTimeNumberBaseDay(), time));
}

// Reads one option of the table into its field; throws ESettingsReadError for a value of
// another kind or out of range.
void ReadOption(const TSettingsKey& key, const QString& name, const TOptionSpec::Flag& kind,
                TOptions& o) {
    o.*kind.field = key.ReadBool(name);
}
void ReadOption(const TSettingsKey& key, const QString& name, const TOptionSpec::TimeOfDay& kind,
                TOptions& o) {
    o.*kind.field = TimeOfDayOf(key.ReadDateTime(name));
}
void ReadOption(const TSettingsKey& key, const QString& name, const TOptionSpec::Integer& kind,
                TOptions& o) {
    const qint32 value = key.ReadInteger(name);
    if (value < kind.min || value > kind.max) throw ESettingsReadError(name);
    o.*kind.field = int(value);
}

bool WriteOption(TSettingsKey& key, const QString& name, const TOptionSpec::Flag& kind,
                 const TOptions& o) {
    return key.WriteBool(name, o.*kind.field);
}
bool WriteOption(TSettingsKey& key, const QString& name, const TOptionSpec::TimeOfDay& kind,
                 const TOptions& o) {
    return key.WriteDateTime(name, TimeNumber(o.*kind.field));
}
bool WriteOption(TSettingsKey& key, const QString& name, const TOptionSpec::Integer& kind,
                 const TOptions& o) {
    return key.WriteInteger(name, o.*kind.field);
}

const QString kLastPostDT = QStringLiteral("LastPostDT");

}  // namespace

QStringList LoadOptions(TOptions& o, QDateTime& LastPostDT, QStringList* missing) {
    QStringList unreadable;
    TSettingsKey key;
    if (!key.Open()) return unreadable;
    // A value that cannot be read leaves its option at the default; the others are read.
    for (const TOptionSpec& option : OptionTable()) {
        const QString name = QString::fromLatin1(option.name);
        std::visit(
            [&](const auto& kind) {
                o.*kind.field = kind.fallback;
                if (!key.ValueExists(name)) {
                    if (missing != nullptr) *missing << name;
                    return;
                }
                try {
                    ReadOption(key, name, kind, o);
                } catch (const ESettingsReadError&) {
                    o.*kind.field = kind.fallback;
                    unreadable << name;
                }
            },
            option.kind);
    }
    if (o.OPT_SaveDT) {
        try {
            LastPostDT = key.ValueExists(kLastPostDT)
                             ? skedlo::FromDateTimeNumber(key.ReadDateTime(kLastPostDT))
                             : skedlo::Now();
        } catch (const ESettingsReadError&) {
            LastPostDT = skedlo::Now();
            unreadable << kLastPostDT;
        }
    }
    return unreadable;
}

bool SaveOptions(const TOptions& o, const QDateTime& LastPostDT) {
    TSettingsKey key;
    if (!key.Open()) return false;
    bool ok = true;
    for (const TOptionSpec& option : OptionTable()) {
        const QString name = QString::fromLatin1(option.name);
        ok = std::visit([&](const auto& kind) { return WriteOption(key, name, kind, o); },
                        option.kind) &&
             ok;
    }
    ok = key.WriteDateTime(kLastPostDT, skedlo::ToDateTimeNumber(LastPostDT)) && ok;
    return ok;
}
