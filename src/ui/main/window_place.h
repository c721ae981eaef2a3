#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Where the main window was left, kept in the settings between runs.
struct TWindowPlace {
    QRect geometry;  // the window's normal geometry (without its frame), maximised or not
    bool maximised = false;

    bool operator==(const TWindowPlace&) const = default;
};

// The size a window opens with the first time: room for a row's words and a day of posts.
inline constexpr QSize kDefaultMainWindowSize{820, 600};

// The place kept by the last run; none when none was kept or it does not read.
std::optional<TWindowPlace> ReadWindowPlace();
// False when the settings cannot be written.
bool WriteWindowPlace(const TWindowPlace& place);

// Where the window opens, given the screens' available areas (the primary one first): the
// kept geometry when enough of it, its top edge included, lies on one screen to be grabbed
// and moved; else `defaultSize` (no larger than the primary screen) in the middle of the
// primary screen. A screen since removed or a changed layout never leaves the window out of
// reach.
QRect OpeningGeometry(const std::optional<QRect>& kept, const QList<QRect>& screens,
                      QSize defaultSize);
