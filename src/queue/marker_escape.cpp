#include "queue/marker_escape.h"

#include <utility>
#include <vector>

namespace skedlo {

namespace {

// The character of a marker that escaping replaces: its one colon, or the first dash of
// the entry markers.
qsizetype KeyCharOf(QStringView marker) {
    const qsizetype colon = marker.indexOf(u':');
    return colon >= 0 ? colon : 0;
}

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

// A value stands between the colon of its start marker and the colon of its end marker, so
// its first characters could finish an end marker (":VKId" after "VKId:") and its last ones
// begin a start marker ("Send_S" before ":UserMSG_E"). Such edges get "\e", which reads back
// as nothing.
bool NeedsGuardAtStart(QStringView value) {
    for (QStringView marker : QueueFileMarkers()) {
        if (marker.startsWith(u':') && value.startsWith(marker.sliced(1))) return true;
    }
    return false;
}

bool NeedsGuardAtEnd(QStringView value) {
    for (QStringView marker : QueueFileMarkers()) {
        if (marker.endsWith(u':') && value.endsWith(marker.chopped(1))) return true;
    }
    return false;
}

}  // namespace

QString EscapeQueueValue(QStringView value, LineBreaks breaks) {
    const qsizetype n = value.size();
    // Which characters become two-character escapes.
    std::vector<char> escaped(size_t(n), 0);
    for (QStringView marker : QueueFileMarkers()) {
        const qsizetype key = KeyCharOf(marker);
        for (qsizetype at = value.indexOf(marker); at >= 0; at = value.indexOf(marker, at + 1)) {
            escaped[size_t(at + key)] = 1;
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c == u'\r' || c == u'\n') {
            const bool partOfCrLf = (c == u'\r' && i + 1 < n && value[i + 1] == u'\n') ||
                                    (c == u'\n' && i > 0 && value[i - 1] == u'\r');
            if (breaks == LineBreaks::EscapeAll || !partOfCrLf) escaped[size_t(i)] = 1;
        }
    }
    const bool guardStart = NeedsGuardAtStart(value);
    const bool guardEnd = NeedsGuardAtEnd(value);
    // A backslash is doubled where the reader would otherwise take it for an escape: before
    // a letter of one, before another escape or guard, and before another backslash.
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (value[i] != u'\\') continue;
        const bool last = i + 1 == n;
        const bool next = last ? guardEnd : escaped[size_t(i + 1)] || IsEscapeLetter(value[i + 1]);
        if (next) escaped[size_t(i)] = 1;
    }
    QString out;
    out.reserve(n + 8);
    if (guardStart) out += QStringLiteral("\\e");
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (!escaped[size_t(i)]) {
            out += c;
            continue;
        }
        out += u'\\';
        out += EscapeLetterFor(c);
    }
    if (guardEnd) out += QStringLiteral("\\e");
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
