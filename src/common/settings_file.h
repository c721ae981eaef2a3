#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace skedlo {

// The text form of a settings file: one "Name=value" per line; blank lines, lines that
// begin with "#" or ";" and "[section]" lines are kept but carry no value. A value runs
// verbatim from after the "=" (blanks before it skipped) to the end of its line, so any
// character can stand in it; line breaks cannot and are stored as blanks.
class SettingsFileText {
public:
    static SettingsFileText Parse(const QString& text);

    std::optional<QString> Value(const QString& name) const;
    bool Contains(const QString& name) const { return values_.contains(name); }
    QStringList Names() const { return values_.keys(); }

    // Replaces the value's line in place, or appends one; other lines stay as they were.
    void SetValue(const QString& name, const QString& value);

    // Removes every line of the value; other lines stay as they were.
    void RemoveValue(const QString& name);

    QString ToText() const;

private:
    QStringList lines_;
    QHash<QString, QString> values_;    // name -> value (the last line of a name counts)
    QHash<QString, qsizetype> lineOf_;  // name -> index in lines_
};

// Reads a whole settings file; a missing file reads as empty. Returns nullopt when the
// file exists but cannot be read.
std::optional<SettingsFileText> ReadSettingsFile(const QString& path);

// Writes a whole settings file atomically (creating its folder); false when it cannot.
bool WriteSettingsFile(const QString& path, const SettingsFileText& content);

}  // namespace skedlo
