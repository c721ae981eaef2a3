#pragma once

#include "common/options.h"

#include <QString>
#include <QStringList>

#include <mutex>

// Levels of a work log line.
inline constexpr int LogInfo = 0;
inline constexpr int LogWarning = 1;
inline constexpr int LogError = 2;

// What the VK client did during one run: lines kept in memory while OPT_SaveLog is on and
// written once, at exit, to the next free "<N>.infolog" of the data folder. Lines may come
// from any thread.
class TWorkLog {
public:
    // The options of the main window; without them the log keeps nothing.
    void SetOptions(const TOptions* options) { options_ = options; }

    // Appends "<date> <time> - [WARNING!!! |ERR ]<Text>"; access tokens in the text are masked.
    void WriteLog(const QString& Text, int Level);

    // Writes the lines when the option is still on and a line was logged; false only when
    // the file could not be written.
    bool WriteAtExit();

    QStringList LogLines() const;
    QString LogFileName() const;

private:
    bool Enabled() const { return options_ != nullptr && options_->OPT_SaveLog; }

    const TOptions* options_ = nullptr;
    mutable std::mutex mutex_;
    QStringList LogLines_;
    QString LogFileName_;
};

// The program's own log, for the VK client's free routines.
void SetProgramLog(TWorkLog* log);
void WriteLog(const QString& Text, int Level);

namespace skedlo {
// Replaces the value of every access_token (as a JSON member or a query parameter) by "***".
QString MaskSecrets(const QString& text);
}  // namespace skedlo
