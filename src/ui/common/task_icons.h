#pragma once

#include "ui/common/post_status.h"

#include <QPixmap>

// The 16 × 16 icons of the task list, drawn in code so they stay sharp at any scale.
enum class TaskIcon { Delete, Sent, Pending, Publish, Failed, Publishing, Postponed };
QPixmap TaskIconPixmap(TaskIcon icon, qreal devicePixelRatio = 1.0);
// The icon of a post's publication state, in the list and on the calendar's cards.
TaskIcon StatusIcon(TPostStatus::Look look);
