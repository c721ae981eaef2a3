#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// The Unix time an HTTP date names, in any of the three forms HTTP allows ("Sun, 06 Nov 1994
// 08:49:37 GMT", the older "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994");
// nothing for anything else, so a garbled date teaches nothing.
std::optional<qint64> ParseHttpDate(const QByteArray& text);

// The time the answer's Date header names (the last one, as a proxy's answer may carry its
// own before the server's); nothing without a readable one.
std::optional<qint64> DateHeaderOf(const QList<QByteArray>& headerLines);
