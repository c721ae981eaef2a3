#include "common/settings_file.h"

#include "common/safe_file_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace skedlo {

SettingsFileText SettingsFileText::Parse(const QString& text) {
    SettingsFileText result;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (normalized.startsWith(QChar(0xFEFF))) normalized.remove(0, 1);
    result.lines_ = normalized.split(u'\n');
    if (!result.lines_.isEmpty() && result.lines_.last().isEmpty()) result.lines_.removeLast();
    for (qsizetype i = 0; i < result.lines_.size(); ++i) {
        const QString& line = result.lines_[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';') ||
            trimmed.startsWith(u'['))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        const QString name = line.left(eq).trimmed();
        if (name.isEmpty()) continue;
        qsizetype start = eq + 1;
        while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
        result.values_.insert(name, line.mid(start));
        result.lineOf_.insert(name, i);
    }
    return result;
}

std::optional<QString> SettingsFileText::Value(const QString& name) const {
    const auto it = values_.constFind(name);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

void SettingsFileText::SetValue(const QString& name, const QString& value) {
    QString single = value;
    single.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = name + u'=' + single;
    const auto it = lineOf_.constFind(name);
    if (it != lineOf_.constEnd()) {
        lines_[*it] = line;
    } else {
        lineOf_.insert(name, lines_.size());
        lines_.append(line);
    }
    values_.insert(name, single);
}

void SettingsFileText::RemoveValue(const QString& name) {
    if (!values_.contains(name)) return;
    QStringList kept;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        // A line counts as the value's when it reads as "name=..." (every line of the name).
        const qsizetype eq = lines_[i].indexOf(u'=');
        const QString trimmed = lines_[i].trimmed();
        const bool isValue = eq > 0 && !trimmed.startsWith(u'#') && !trimmed.startsWith(u';') &&
                             !trimmed.startsWith(u'[') && lines_[i].left(eq).trimmed() == name;
        if (!isValue) kept << lines_[i];
    }
    *this = Parse(kept.join(u'\n'));
}

QString SettingsFileText::ToText() const {
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += u'\n';
    }
    return text;
}

std::optional<SettingsFileText> ReadSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return SettingsFileText{};
    // A pipe or a device in its place would hold the start until someone writes to it.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return SettingsFileText::Parse(QString::fromUtf8(file.readAll()));
}

bool WriteSettingsFile(const QString& path, const SettingsFileText& content) {
    return WriteFileWhole(path, content.ToText().toUtf8()).isEmpty();
}

}  // namespace skedlo
