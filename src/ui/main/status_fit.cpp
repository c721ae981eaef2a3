#include "ui/main/status_fit.h"

#include <algorithm>
#include <optional>

namespace {

const QString kEllipsis = QStringLiteral("…");

// A text broken at blanks into a first line and the rest.
struct TBroken {
    QString first;
    QString rest;
};

// The first line as full as `width` lets it be.
TBroken BreakAfterWordsThatFit(const QString& text, int width, const TTextAdvance& advance) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString first;
    qsizetype taken = 0;
    for (; taken < words.size(); ++taken) {
        const QString longer = first.isEmpty() ? words[taken] : first + u' ' + words[taken];
        if (advance(longer) > width) break;
        first = longer;
    }
    return {first, words.mid(taken).join(u' ')};
}

// Two lines that each fit `width`, as even as they can be, so that they take the least of
// the row; none when no break fits.
std::optional<TBroken> InTwoEvenLines(const QString& text, int width, const TTextAdvance& advance) {
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    std::optional<TBroken> best;
    int bestWidth = width + 1;
    for (qsizetype split = 1; split < words.size(); ++split) {
        TBroken broken{words.mid(0, split).join(u' '), words.mid(split).join(u' ')};
        const int wider = std::max(advance(broken.first), advance(broken.rest));
        if (wider < bestWidth) {
            bestWidth = wider;
            best = std::move(broken);
        }
    }
    return best;
}

// The text cut at its end, with "…", to fit `width`.
QString CutToFit(const QString& text, int width, const TTextAdvance& advance) {
    if (advance(text) <= width) return text;
    QString cut = text;
    while (!cut.isEmpty() && advance(cut + kEllipsis) > width) cut.chop(1);
    return cut.trimmed() + kEllipsis;
}

}  // namespace

QStringList FitStatusLines(const QStringList& parts, int width, const TTextAdvance& advance) {
    if (parts.isEmpty()) return {};
    for (qsizetype kept = parts.size(); kept > 0; --kept) {
        const QString text = parts.mid(0, kept).join(QString());
        if (advance(text) <= width) return {text};
        if (const auto broken = InTwoEvenLines(text, width, advance))
            return {broken->first, broken->rest};
    }
    // Not even the state fits in two lines: its first words fill the first line, the rest is
    // cut on the second.
    const TBroken broken = BreakAfterWordsThatFit(parts.first(), width, advance);
    if (broken.first.isEmpty()) return {CutToFit(parts.first(), width, advance)};
    return {broken.first, CutToFit(broken.rest, width, advance)};
}
