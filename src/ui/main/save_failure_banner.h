#pragma once

#include <QLabel>

// A line above the list while the queue's last save failed: the status bar's word is gone at
// the next message, this stays until a save goes through.
class TSaveFailureBanner : public QLabel {
    Q_OBJECT
public:
    explicit TSaveFailureBanner(QWidget* parent = nullptr);

    void ShowFailure(const QString& error);
};
