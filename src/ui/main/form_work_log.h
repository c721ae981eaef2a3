#pragma once

#include "common/work_log.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// "Журнал работы": the lines of this run as they are logged, from whichever thread logs them,
// what becomes of them (also written to a file, or kept only until the program ends) and a
// button that copies them all. Not modal: the program goes on working while it is open; Esc
// closes it.
class TFormWorkLog : public QDialog {
    Q_OBJECT
public:
    explicit TFormWorkLog(TWorkLog& log, QWidget* parent = nullptr);

    // What the window says of the file, for the log's state now.
    static QString FileStateText(const TWorkLog::TFileState& state);

    QLabel* FileLabel = nullptr;
    QPlainTextEdit* Lines = nullptr;
    QPushButton* CopyButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Takes the lines logged since the last look, and the file's state.
    void Refresh();
    void CopyAll();

    TWorkLog& log_;
    qint64 shown_ = 0;              // how many of the run's lines the window has taken
    QTimer* stateTimer_ = nullptr;  // the option may change while the window is open
};
