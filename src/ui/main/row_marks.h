#pragma once

#include <QPainter>
#include <QRect>

// Small marks drawn in a post's row for what goes with it, 12 px high, painted in code so no
// font has to carry the symbol.
enum class RowMark { Photos, Link, Signed, AsCommunity };

// How wide the mark is drawn.
int RowMarkWidth(RowMark mark);

// Draws the mark with its left edge at x, centred on the line's middle y; returns its width.
int DrawRowMark(QPainter& painter, RowMark mark, int x, int middleY, const QColor& colour);
