#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How wide a text is drawn, in pixels.
using TTextAdvance = std::function<int(const QString& text)>;

// The lines that say a row's publication state in `width` pixels: one line, or two as even
// as they can be when the words need them. `parts` are the state's words, most important first
// (TPostStatus::parts). All of them when they fit, else the fewest dropped from the end; the first
// part always stays, and only when even it cannot fit in two lines is the end of its second line
// cut with "…", so what the row says begins with its state.
QStringList FitStatusLines(const QStringList& parts, int width, const TTextAdvance& advance);
