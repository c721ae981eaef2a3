#include "ui/editor/typed_date_time.h"

#include <QList>
#include <QStringList>

namespace {

struct Field {
    QChar letter;  // d, M, y, H, h, m or s, as in the pattern
    int width;     // digits of the field written in full
};

QList<Field> FieldsOf(const QString& pattern) {
    QList<Field> fields;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern[i];
        qsizetype end = i;
        while (end < pattern.size() && pattern[end] == letter) ++end;
        if (QStringLiteral("dMyHhms").contains(letter)) {
            fields.append({letter, letter == u'y' && end - i >= 3 ? 4 : 2});
        } else if (letter == u'\'') {
            end = pattern.indexOf(u'\'', i + 1);  // quoted text is no field
            end = end < 0 ? pattern.size() : end + 1;
        }
        i = end;
    }
    return fields;
}

// The digits typed for each field, or empty when they do not make the pattern's fields.
QStringList Groups(const QString& typed, const QList<Field>& fields, bool finished) {
    QStringList groups;
    QString current;
    bool separated = false;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9') {
            current += c;
        } else if (c.isLetter()) {
            return {};
        } else {
            separated = true;
            if (!current.isEmpty()) groups << current;
            current.clear();
        }
    }
    const bool open = current.isEmpty();  // ends with a separator: more is to come
    if (!current.isEmpty()) groups << current;
    if (fields.isEmpty()) return {};

    if (!separated) {
        // Digits in a row fill the fields in order, each in full unless the field is left
        // with fewer.
        const QString digits = groups.value(0);
        QList<int> widths;
        int total = 0;
        for (const Field& field : fields) {
            widths << field.width;
            total += field.width;
        }
        if (finished && digits.size() != total) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (fields[i].letter == u'y' && digits.size() == total - 2) widths[i] = 2;
            }
            if (fields.size() == 2 && digits.size() == total - 1) widths[0] = 1;
            total = 0;
            for (const int width : widths) total += width;
        }
        if (digits.size() != total) return {};
        QStringList split;
        qsizetype at = 0;
        for (const int width : widths) {
            split << digits.mid(at, width);
            at += width;
        }
        return split;
    }
    if (groups.size() != fields.size()) return {};
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i].size() > fields[i].width) return {};
    }
    // Typing on: the last field is not complete until it has all its digits.
    if (!finished && (open || groups.last().size() < fields.last().width)) return {};
    return groups;
}

int Number(const QStringList& groups, const QList<Field>& fields, QChar letter) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].letter != letter) continue;
        const int value = groups[i].toInt();
        // A year of one or two digits is one of this century.
        return letter == u'y' && groups[i].size() <= 2 ? 2000 + value : value;
    }
    return 0;
}

}  // namespace

std::optional<QDate> ReadTypedDate(const QString& typed, const QString& pattern, bool finished) {
    const QList<Field> fields = FieldsOf(pattern);
    const QStringList groups = Groups(typed, fields, finished);
    if (groups.isEmpty()) return std::nullopt;
    const QDate date(Number(groups, fields, u'y'), Number(groups, fields, u'M'),
                     Number(groups, fields, u'd'));
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QTime> ReadTypedTime(const QString& typed, const QString& pattern, bool finished) {
    const QList<Field> fields = FieldsOf(pattern);
    const QStringList groups = Groups(typed, fields, finished);
    if (groups.isEmpty()) return std::nullopt;
    const int hour = Number(groups, fields, u'H') + Number(groups, fields, u'h');
    const QTime time(hour, Number(groups, fields, u'm'), Number(groups, fields, u's'));
    if (!time.isValid()) return std::nullopt;
    return time;
}
