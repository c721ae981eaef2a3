#pragma once

#include <QString>

// Starting with the desktop session: an XDG autostart entry, which is the setting itself
// (present: on). It starts the program with --hidden, in the tray.
QString AutostartEntryPath();  // $XDG_CONFIG_HOME/autostart/skedlo.desktop
bool IsAutostartOn();
// Writes or removes the entry; false when that failed.
bool SetAutostart(bool on, const QString& programPath);

// The switch the autostart entry starts the program with.
inline constexpr char kHiddenSwitch[] = "--hidden";
