#pragma once

#include <QPixmap>

// The 16 × 16 icons of the task list, drawn in code so they stay sharp at any scale.
enum class TaskIcon { Delete, Sent, Pending, Publish, Failed, Publishing, Postponed };
QPixmap TaskIconPixmap(TaskIcon icon, qreal devicePixelRatio = 1.0);
