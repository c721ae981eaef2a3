#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// What was typed over a date or time field, read by the field's display pattern. The
// pattern's fields come in its order, either all digits in a row ("18122026", "0930") or
// apart by any separator ("18.12.2026", "9:30"). While typing (finished false) a value comes
// only once nothing more can be typed; when the user leaves the field (finished true) a
// shorter form is read too: a two-digit year ("181226") and a one-digit first field of a
// time ("930").
std::optional<QDate> ReadTypedDate(const QString& typed, const QString& pattern, bool finished);
std::optional<QTime> ReadTypedTime(const QString& typed, const QString& pattern, bool finished);
