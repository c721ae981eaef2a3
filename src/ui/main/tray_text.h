#pragma once

#include <QString>

class TMyPostHistory;

// The tray's tool tip: what waits in the queue and when the next post goes out, whoever
// publishes it, and under it why publishing waits (`wait`, when it does).
QString TrayToolTipText(const TMyPostHistory& queue, const QString& wait);
