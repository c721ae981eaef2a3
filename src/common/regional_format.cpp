#include "common/regional_format.h"

#include <QLocale>

#include <map>
#include <vector>

namespace skedlo {
namespace {

const QString kFallbackDate = QStringLiteral("dd.MM.yyyy");
const QString kFallbackTime = QStringLiteral("HH:mm:ss");

enum class Field { Literal, Day, Month, Year, Hour24, Hour12, Minute, Second, AmPm };

// The pattern letter of each numeric field, in the order of Field after Literal.
constexpr QStringView kFieldLetters = u"dMyHhms";

struct Token {
    Field field;
    int width;        // letters in the pattern (dd → 2)
    QString literal;  // for Field::Literal
};

std::vector<Token> Tokenize(const QString& pattern) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        const qsizetype letter = kFieldLetters.indexOf(c);
        const Field field = letter >= 0 ? Field(letter + 1) : Field::Literal;
        switch (c.unicode()) {
            case 'A':
            case 'a':
                if (i + 1 < pattern.size() && pattern[i + 1].toLower() == u'p') {
                    tokens.push_back({Field::AmPm, 2, {}});
                    i += 2;
                    continue;
                }
                break;
            case '\'': {  // quoted literal
                const qsizetype end = pattern.indexOf(u'\'', i + 1);
                const qsizetype stop = end < 0 ? pattern.size() : end;
                tokens.push_back({Field::Literal, 0, pattern.mid(i + 1, stop - i - 1)});
                i = stop + 1;
                continue;
            }
            default:
                break;
        }
        if (field == Field::Literal) {
            tokens.push_back({Field::Literal, 0, pattern.mid(i, run)});
        } else {
            tokens.push_back({field, int(run), {}});
        }
        i += run;
    }
    return tokens;
}

// Patterns are few and used for every entry of a file: tokenize each once per thread.
const std::vector<Token>& TokensOf(const QString& pattern) {
    // Found by comparing the few patterns there are, not by hashing the pattern each time.
    thread_local std::map<QString, std::vector<Token>> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) it = cache.emplace(pattern, Tokenize(pattern)).first;
    return it->second;
}

bool UsesNames(const QString& pattern) {
    return pattern.contains(QStringLiteral("MMM")) || pattern.contains(QStringLiteral("ddd"));
}

// "yy" becomes "yyyy"; a pattern that already has "yyyy" stays.
QString WithFourDigitYear(const QString& pattern) {
    if (pattern.contains(QStringLiteral("yyyy"))) return pattern;
    QString result = pattern;
    return result.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
}

// Leaves out the time zone ("t") and the blanks around it.
QString WithoutTimeZone(const QString& pattern) {
    QString result;
    for (const Token& token : Tokenize(pattern)) {
        switch (token.field) {
            case Field::Literal:
                result += QString(token.literal).remove(u't');
                break;
            case Field::AmPm:
                result += QStringLiteral("AP");
                break;
            default:
                result += QString(token.width, kFieldLetters[int(token.field) - 1]);
        }
    }
    return result.trimmed();
}

void AppendNumber(QString& out, int value, int width) {
    if (width >= 2 && value >= 0 && value < 10) out += u'0';
    if (value < 0 || value >= 100) {
        out += QString::number(value);
        return;
    }
    // Days, months, hours, minutes and seconds: one or two digits, without a text per number.
    if (value >= 10) out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

std::optional<int> TakeDigits(QStringView text, qsizetype& pos, int maxDigits) {
    int value = 0;
    int count = 0;
    while (pos < text.size() && count < maxDigits && text[pos].isDigit() &&
           text[pos].unicode() < 128) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
}

struct Parsed {
    int day = -1, month = -1, year = -1, hour = -1, minute = 0, second = 0;
    int ampm = -1;  // 0 AM, 1 PM
};

std::optional<Parsed> ParseWith(QStringView text, const QString& pattern) {
    text = text.trimmed();
    Parsed p;
    qsizetype pos = 0;
    for (const Token& token : TokensOf(pattern)) {
        switch (token.field) {
            case Field::Literal: {
                const QString literal = token.literal.trimmed();
                while (pos < text.size() && text[pos].isSpace()) ++pos;
                if (literal.isEmpty()) break;
                if (!text.mid(pos).startsWith(literal)) return std::nullopt;
                pos += literal.size();
                while (pos < text.size() && text[pos].isSpace()) ++pos;
                break;
            }
            case Field::AmPm: {
                const QStringView rest = text.mid(pos);
                if (rest.startsWith(u"AM", Qt::CaseInsensitive)) {
                    p.ampm = 0;
                } else if (rest.startsWith(u"PM", Qt::CaseInsensitive)) {
                    p.ampm = 1;
                } else {
                    return std::nullopt;
                }
                pos += 2;
                break;
            }
            case Field::Year: {
                const qsizetype start = pos;
                const auto year = TakeDigits(text, pos, 4);
                if (!year) return std::nullopt;
                p.year = (pos - start) <= 2 ? 2000 + *year : *year;
                break;
            }
            default: {
                const auto value = TakeDigits(text, pos, 2);
                if (!value) return std::nullopt;
                switch (token.field) {
                    case Field::Day:
                        p.day = *value;
                        break;
                    case Field::Month:
                        p.month = *value;
                        break;
                    case Field::Hour24:
                        p.hour = *value;
                        break;
                    case Field::Hour12:
                        p.hour = *value;
                        break;
                    case Field::Minute:
                        p.minute = *value;
                        break;
                    case Field::Second:
                        p.second = *value;
                        break;
                    default:
                        break;
                }
            }
        }
    }
    if (pos != text.size()) return std::nullopt;
    return p;
}

}  // namespace

DateTimePatterns PatternsForLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C) return {kFallbackDate, kFallbackTime};
    QString date = locale.dateFormat(QLocale::ShortFormat);
    date = UsesNames(date) ? kFallbackDate : WithFourDigitYear(date);
    QString time = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    if (!time.contains(u'H') && !time.contains(u'h')) time = kFallbackTime;
    return {date, time};
}

const DateTimePatterns& SystemPatterns() {
    static const DateTimePatterns patterns = PatternsForLocale(QLocale::system());
    return patterns;
}

QString FormatDate(QDate date, const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 2);
    for (const Token& token : TokensOf(pattern)) {
        switch (token.field) {
            case Field::Day:
                AppendNumber(out, date.day(), token.width);
                break;
            case Field::Month:
                AppendNumber(out, date.month(), token.width);
                break;
            case Field::Year:
                if (token.width <= 2) {
                    AppendNumber(out, date.year() % 100, 2);
                } else {
                    out += QString::number(date.year()).rightJustified(4, u'0');
                }
                break;
            case Field::Literal:
                out += token.literal;
                break;
            default:
                break;
        }
    }
    return out;
}

QString FormatTime(QTime time, const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 2);
    for (const Token& token : TokensOf(pattern)) {
        switch (token.field) {
            case Field::Hour24:
                AppendNumber(out, time.hour(), token.width);
                break;
            case Field::Hour12: {
                const int h = time.hour() % 12;
                AppendNumber(out, h == 0 ? 12 : h, token.width);
                break;
            }
            case Field::Minute:
                AppendNumber(out, time.minute(), token.width);
                break;
            case Field::Second:
                AppendNumber(out, time.second(), token.width);
                break;
            case Field::AmPm:
                out += time.hour() < 12 ? u"AM" : u"PM";
                break;
            case Field::Literal:
                out += token.literal;
                break;
            default:
                break;
        }
    }
    return out;
}

std::optional<QDate> ParseDate(QStringView text, const QString& pattern) {
    const auto p = ParseWith(text, pattern);
    if (!p || p->day < 0 || p->month < 0 || p->year < 0) return std::nullopt;
    const QDate date(p->year, p->month, p->day);
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QTime> ParseTime(QStringView text, const QString& pattern) {
    const auto p = ParseWith(text, pattern);
    if (!p || p->hour < 0) return std::nullopt;
    int hour = p->hour;
    if (p->ampm >= 0) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (p->ampm == 1 ? 12 : 0);
    }
    if (hour > 23 || p->minute > 59 || p->second > 59) return std::nullopt;
    return QTime(hour, p->minute, p->second);
}

std::optional<QDate> ReadStoredDate(QStringView text, const DateTimePatterns& patterns) {
    for (const QString& pattern :
         {patterns.shortDate, kFallbackDate, QStringLiteral("yyyy-MM-dd")}) {
        if (auto date = ParseDate(text, pattern)) return date;
    }
    return std::nullopt;
}

std::optional<QTime> ReadStoredTime(QStringView text, const DateTimePatterns& patterns) {
    for (const QString& pattern : {patterns.longTime, kFallbackTime, QStringLiteral("HH:mm")}) {
        if (auto time = ParseTime(text, pattern)) return time;
    }
    return std::nullopt;
}

QString FormatDateTimeForPeople(const QDateTime& value, const DateTimePatterns& patterns) {
    QString text = FormatDate(value.date(), patterns.shortDate);
    const QTime time = value.time();
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
        text += u' ';
        text += FormatTime(time, patterns.longTime);
    }
    return text;
}

}  // namespace skedlo
