#pragma once

#include <QString>

// Folder numbers of the Windows shell that the program asks for.
inline constexpr int CSIDL_PERSONAL = 5;
inline constexpr int CSIDL_APPDATA = 26;
inline constexpr int CSIDL_LOCAL_APPDATA = 28;

// The path of a well-known folder of the user, without a trailing separator; empty when
// the folder number is unknown or the folder cannot be determined.
QString GetSpecialFolder(int CSIDL);

// The program's data folder (queue file, photo copies, work logs, update description):
// the user's data home + "/Orvane Software/Skedlo/", always ending with "/".
QString GetAppDataDir();

// The user's settings file: the user's config home + "/Orvane Software/Skedlo.conf".
QString SettingsFilePath();
