#pragma once

#include "common/options.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>

// Levels of a work log line.
inline constexpr int LogInfo = 0;
inline constexpr int LogWarning = 1;
inline constexpr int LogError = 2;

// What the program did during one run, line by line, from any thread. Every line is kept in
// memory for the run whatever the options, for the window that shows the log; while
// OPT_SaveLog is on each line is also appended to this run's file, the next free
// "<N>.infolog" of the data folder (made at the first such line, private to the user), and
// handed to the system at once, so a crash or a kill loses nothing that was logged.
class TWorkLog : public QObject {
    Q_OBJECT
public:
    // The lines a run keeps in memory: the latest this many. A program left running for
    // weeks logs far more; its oldest lines go (from memory only), so the log cannot eat the
    // machine's memory.
    static constexpr int kKeptLines = 20000;

    // Where the run's lines go besides memory.
    struct TFileState {
        bool saving = false;  // OPT_SaveLog is on
        QString file;         // this run's file, once a line went to it
        bool failed = false;  // the file could not be made or written: lines stay in memory
    };

    explicit TWorkLog(QObject* parent = nullptr);
    ~TWorkLog() override;

    // The options of the main window. Lines logged before they were known go to the file
    // too when the option is on.
    void SetOptions(const TOptions* options);

    // Adds "<date> <time> - [WARNING!!! |ERR ]<Text>"; secrets in the text are masked
    // (skedlo::MaskSecrets).
    void WriteLog(const QString& Text, int Level);

    // The lines kept, oldest first.
    QStringList LogLines() const;
    // The kept lines logged after the first `seen` lines of the run; `total` gets how many
    // lines the run has logged so far (the number to pass next time).
    QStringList LinesAfter(qint64 seen, qint64* total) const;
    // This run's file; empty while no line went to one.
    QString LogFileName() const;
    TFileState FileState() const;

signals:
    // A line was logged; emitted on the thread that logged it.
    void lineAdded();

private:
    bool Enabled() const { return options_ != nullptr && options_->OPT_SaveLog; }
    // Appends one line to the file, making the file first; under the mutex.
    void AppendToFile(const QString& line);

    const TOptions* options_ = nullptr;
    mutable std::mutex mutex_;
    std::deque<QString> lines_;
    qint64 total_ = 0;  // lines logged in the run, those no longer kept among them
    QFile file_;
    bool fileFailed_ = false;
};

// The program's own log, for routines that have no log of their own.
void SetProgramLog(TWorkLog* log);
TWorkLog* ProgramLog();
void WriteLog(const QString& Text, int Level);

namespace skedlo {
// Replaces the value of every secret (access and refresh tokens, authorization codes and
// their verifiers, passwords, application secrets) by "***", whether it stands as a JSON
// member or as a query or form parameter.
QString MaskSecrets(const QString& text);
}  // namespace skedlo
