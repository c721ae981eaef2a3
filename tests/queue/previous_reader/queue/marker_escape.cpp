#include "queue/marker_escape.h"

#include <QVarLengthArray>

#include <array>

#include <utility>
#include <vector>

namespace skedlo {

namespace {

// Each escaped character and the letter that stands for it after a backslash.
constexpr std::pair<char16_t, char16_t> kEscapes[] = {
    {u':', u'c'}, {u'-', u'd'}, {u'\r', u'r'}, {u'\n', u'n'}, {u'\\', u'\\'}};

QChar EscapeLetterFor(QChar c) {
    for (auto [character, letter] : kEscapes) {
        if (c == character) return letter;
    }
    return c;
}

QChar CharacterFor(QChar letter) {
    for (auto [character, escape] : kEscapes) {
        if (letter == escape) return character;
    }
    return letter;
}

bool IsEscapeLetter(QChar c) {
    return c == u'e' || CharacterFor(c) != c || c == u'\\';
}

// The markers, sorted for a single pass over a value: those whose colon is the escaped
// character (with the colon's place in them), the entry markers (escaped at their first
// dash), and the pieces a value's edges could complete with the colons around it.
struct MarkerTable {
    // A marker with a colon, with the colon's place in it, filed under the ASCII character
    // right after the colon (or right before it, where the colon ends the marker).
    struct ByColon {
        QStringView marker;
        qsizetype key;
    };
    std::array<std::vector<ByColon>, 128> afterColon, beforeColon;
    std::vector<QStringView> byDash;
    std::vector<QStringView> endsWithoutColon;    // ":VKId" → "VKId"
    std::vector<QStringView> startsWithoutColon;  // "Send_S:" → "Send_S"
};

const MarkerTable& Markers() {
    static const MarkerTable table = [] {
        MarkerTable t;
        for (QStringView marker : QueueFileMarkers()) {
            const qsizetype colon = marker.indexOf(u':');
            if (colon >= 0 && colon + 1 < marker.size()) {
                t.afterColon[marker[colon + 1].unicode() & 127].push_back({marker, colon});
            } else if (colon > 0) {
                t.beforeColon[marker[colon - 1].unicode() & 127].push_back({marker, colon});
            } else if (colon < 0) {
                t.byDash.push_back(marker);
            }
            if (marker.startsWith(u':')) t.endsWithoutColon.push_back(marker.sliced(1));
            if (marker.endsWith(u':')) t.startsWithoutColon.push_back(marker.chopped(1));
        }
        return t;
    }();
    return table;
}

bool IsAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A value stands between the colon of its start marker and the colon of its end marker, so
// its first characters could finish an end marker (":VKId" after "VKId:") and its last ones
// begin a start marker ("Send_S" before ":UserMSG_E"). Such edges get "\e", which reads back
// as nothing. Every such piece begins and ends with a Latin letter.
bool NeedsGuardAtStart(QStringView value) {
    if (value.isEmpty() || !IsAsciiLetter(value.front())) return false;
    for (QStringView piece : Markers().endsWithoutColon) {
        if (piece.front() == value.front() && value.startsWith(piece)) return true;
    }
    return false;
}

bool NeedsGuardAtEnd(QStringView value) {
    if (value.isEmpty() || !IsAsciiLetter(value.back())) return false;
    for (QStringView piece : Markers().startsWithoutColon) {
        if (piece.back() == value.back() && value.endsWith(piece)) return true;
    }
    return false;
}

// Whether a marker whose escaped character sits at `key` occurs with that character at `at`.
bool MarkerAt(QStringView value, qsizetype at, QStringView marker, qsizetype key) {
    const qsizetype begin = at - key;
    return begin >= 0 && begin + marker.size() <= value.size() &&
           value.sliced(begin).startsWith(marker);
}

// Whether a colon at `at` is the colon of a marker: only markers filed under the characters
// around it are compared.
bool ColonOfMarker(QStringView value, qsizetype at) {
    const MarkerTable& markers = Markers();
    auto any = [&](const std::vector<MarkerTable::ByColon>& candidates) {
        for (const auto& [marker, key] : candidates) {
            if (MarkerAt(value, at, marker, key)) return true;
        }
        return false;
    };
    const char16_t after = at + 1 < value.size() ? value[at + 1].unicode() : 0;
    const char16_t before = at > 0 ? value[at - 1].unicode() : 0;
    return (after != 0 && after < 128 && any(markers.afterColon[after])) ||
           (before != 0 && before < 128 && any(markers.beforeColon[before]));
}

}  // namespace

void AppendEscapedQueueValue(QString& out, QStringView value, LineBreaks breaks) {
    const qsizetype n = value.size();
    const char16_t* p = value.utf16();
    const bool guardStart = NeedsGuardAtStart(value);
    const bool guardEnd = NeedsGuardAtEnd(value);
    // Where characters become two-character escapes, in order: the key character of every
    // marker occurrence (a colon, or an entry marker's first dash) and stray line breaks.
    // Every character this looks at is at most ':', so letters of any script pass with one
    // comparison.
    const MarkerTable& markers = Markers();
    QVarLengthArray<qsizetype, 16> at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c > u':') continue;
        bool escape = false;
        if (c == u':') {
            escape = ColonOfMarker(value, i);
        } else if (c == u'-') {
            for (QStringView marker : markers.byDash) {
                if ((escape = MarkerAt(value, i, marker, 0))) break;
            }
        } else if (c == u'\r' || c == u'\n') {
            const bool partOfCrLf = (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ||
                                    (c == u'\n' && i > 0 && p[i - 1] == u'\r');
            escape = breaks == LineBreaks::EscapeAll || !partOfCrLf;
        }
        if (escape) at.append(i);
    }
    if (value.contains(u'\\')) {
        // A backslash is doubled where the reader would otherwise take it for an escape:
        // before a letter of one, before another escape or guard, and before another
        // backslash.
        std::vector<char> escaped(size_t(n), 0);
        for (qsizetype i : at) escaped[size_t(i)] = 1;
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (p[i] != u'\\') continue;
            const bool last = i + 1 == n;
            const bool next = last ? guardEnd : escaped[size_t(i + 1)] || IsEscapeLetter(p[i + 1]);
            if (next) escaped[size_t(i)] = 1;
        }
        at.clear();
        for (qsizetype i = 0; i < n; ++i) {
            if (escaped[size_t(i)]) at.append(i);
        }
    }
    if (guardStart) out.append(u"\\e");
    // Runs of plain characters go in at once.
    qsizetype runStart = 0;
    for (qsizetype i : at) {
        out.append(value.sliced(runStart, i - runStart));
        const QChar escape[2] = {u'\\', EscapeLetterFor(value[i])};
        out.append(escape, 2);
        runStart = i + 1;
    }
    out.append(value.sliced(runStart));
    if (guardEnd) out.append(u"\\e");
}

QString EscapeQueueValue(QStringView value, LineBreaks breaks) {
    QString out;
    AppendEscapedQueueValue(out, value, breaks);
    return out;
}

QString UnescapeQueueValue(QStringView value) {
    if (!value.contains(u'\\')) return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 >= value.size() || !IsEscapeLetter(value[i + 1])) {
            out += c;
            continue;
        }
        const QChar letter = value[++i];
        if (letter != u'e') out += CharacterFor(letter);  // "\\e" stands for nothing
    }
    return out;
}

bool HoldsQueueMarker(QStringView text) {
    for (QStringView marker : QueueFileMarkers()) {
        if (text.contains(marker)) return true;
    }
    return false;
}

}  // namespace skedlo
