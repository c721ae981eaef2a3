// The settings file: any text parses, writes back the same values, and a stored date of any
// eight bytes reads without undefined behaviour.

#include "common/delphi_datetime.h"
#include "common/settings_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = skedlo::SettingsFileText::Parse(QString::fromUtf8(bytes));
    const auto second = skedlo::SettingsFileText::Parse(first.ToText());
    for (const QString& name : first.Names()) {
        if (first.Value(name) != second.Value(name)) std::abort();
    }
    if (second.Names().size() != first.Names().size()) std::abort();
    if (size >= 8) {
        if (const auto number = skedlo::DateTimeNumberFromBytes(bytes.left(8))) {
            const QDateTime when = skedlo::FromDateTimeNumber(*number);
            if (!when.isValid()) std::abort();
        }
    }
    return 0;
}
