#pragma once

#include <QIcon>

// The program's icon (window and tray): a calendar page in VK blue, drawn in code.
QIcon AppIcon();
