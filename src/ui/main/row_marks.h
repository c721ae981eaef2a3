#pragma once

#include <QPainter>
#include <QRect>

// Small marks drawn in a post's row for what goes with it, 12 px high, painted in code so no
// font has to carry the symbol.
// PhotoMissing: the camera struck through, for a post one of whose photo files is gone.
enum class RowMark { Photos, PhotoMissing, Link, Signed, AsCommunity };

// How wide the mark is drawn.
int RowMarkWidth(RowMark mark);

// Draws the mark with its left edge at x, centred on the line's middle y; returns its width.
int DrawRowMark(QPainter& painter, RowMark mark, int x, int middleY, const QColor& colour);

struct TMyVKItems;
struct TOptions;
// Whether the row shows the post as going (or gone) out in the community's name: its own
// sender; a waiting post queued before posts had one goes as the global option says; a post
// published before that shows nothing.
bool ShownAsCommunity(const TMyVKItems& item, const TOptions& options);
