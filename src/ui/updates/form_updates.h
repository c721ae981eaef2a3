#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;

// The new-version dialog: four reasons to update and a download button. Made hidden at
// start and kept; an update check fills and shows it.
class TFormUpdates : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdates(QWidget* parent = nullptr);

    void ShowLines(const QStringList& lines);
    void BtnDownloadClick();

    QLabel* LabelFXTop = nullptr;
    QLabel* LabelUpdate1 = nullptr;
    QLabel* LabelUpdate2 = nullptr;
    QLabel* LabelUpdate3 = nullptr;
    QLabel* LabelUpdate4 = nullptr;
};
