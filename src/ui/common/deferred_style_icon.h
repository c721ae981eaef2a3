#pragma once

#include <QIcon>
#include <QStyle>

// A standard icon of the application's style that is looked up only when it is first
// painted. Looking up the first standard icon initialises the desktop's icon theme and
// probes every image reader plugin, which would otherwise happen before the window shows.
QIcon DeferredStyleIcon(QStyle::StandardPixmap which);
