#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opens a web address in the user's browser: first through the desktop's own handler,
// and when that fails once more through "xdg-open". True when either took it. Addresses
// that are not http or https are refused, so a stored setting cannot launch a file.
bool OpenURL(const QString& URL);

namespace skedlo {

// The desktop's handler (set by the GUI at start) and the way a helper program is started;
// tests replace both to see what OpenURL does without opening anything.
void SetUrlOpener(std::function<bool(const QString& url)> opener);
void SetProgramStarter(
    std::function<bool(const QString& program, const QStringList& args)> starter);

}  // namespace skedlo
