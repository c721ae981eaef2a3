#include "common/work_log.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/regional_format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// The program's log, and the lock that keeps it: a write through it holds the lock for as
// long as it is inside the log, and the log is set or dropped only under the lock. So a pool
// thread never writes into a log the program has dropped and destroys at its end (the
// program's thread pool is waited for only later, by ~QApplication). A plain mutex: the
// program logs a few lines a second, and a shared lock would let steady writers keep the
// log from ever being dropped.
std::mutex programLogLock;
TWorkLog* programLog = nullptr;

// What never goes into the log: the value of a JSON member or a parameter of these names.
constexpr const char* kSecretNames[] = {
    "access_token",  "refresh_token", "id_token",      "code",
    "code_verifier", "password",      "client_secret",
};

QString SecretNamesPattern() {
    QStringList names;
    for (const char* name : kSecretNames) names << QString::fromLatin1(name);
    return QStringLiteral("(?:") + names.join(u'|') + u')';
}

}  // namespace

namespace skedlo {

QString MaskSecrets(const QString& text) {
    const bool mayHoldOne =
        std::any_of(std::begin(kSecretNames), std::end(kSecretNames), [&text](const char* name) {
            return text.contains(QLatin1String(name), Qt::CaseInsensitive);
        });
    if (!mayHoldOne) return text;
    // "name": "value" or "name": 123, and name=value in a query, a fragment or a form; a name
    // that only ends like one ("error_code") is left alone.
    static const QRegularExpression jsonMember(
        QStringLiteral(R"(("%1"\s*:\s*)("(?:[^"\\]|\\.)*"|[^\s,}\]]+))").arg(SecretNamesPattern()),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter(
        QStringLiteral(R"(((?<![A-Za-z0-9_])%1=)([^&#\s"']*))").arg(SecretNamesPattern()),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(jsonMember, QStringLiteral("\\1\"***\""));
    masked.replace(parameter, QStringLiteral("\\1***"));
    return masked;
}

}  // namespace skedlo

TWorkLog::TWorkLog(QObject* parent) : QObject(parent) {}

TWorkLog::~TWorkLog() {
    const std::lock_guard lock(programLogLock);
    if (programLog == this) programLog = nullptr;
}

void TWorkLog::SetOptions(const TOptions* options) {
    std::lock_guard lock(mutex_);
    const bool known = options_ != nullptr;
    options_ = options;
    // The lines of the start (the sign-in) came before anyone knew whether to keep them.
    if (!known && Enabled() && !file_.isOpen()) {
        for (const QString& line : lines_) AppendToFile(line);
    }
}

QStringList TWorkLog::LogLines() const {
    std::lock_guard lock(mutex_);
    return QStringList(lines_.begin(), lines_.end());
}

QStringList TWorkLog::LinesAfter(qint64 seen, qint64* total) const {
    std::lock_guard lock(mutex_);
    if (total != nullptr) *total = total_;
    const qint64 first = total_ - qint64(lines_.size());  // the run's number of lines_[0], less one
    const qint64 from = std::clamp(seen - first, qint64(0), qint64(lines_.size()));
    return QStringList(lines_.begin() + from, lines_.end());
}

QString TWorkLog::LogFileName() const {
    std::lock_guard lock(mutex_);
    return file_.isOpen() ? file_.fileName() : QString();
}

TWorkLog::TFileState TWorkLog::FileState() const {
    std::lock_guard lock(mutex_);
    return {Enabled(), file_.fileName(), fileFailed_};
}

void TWorkLog::WriteLog(const QString& Text, int Level) {
    QString line = skedlo::FormatDateTimeForPeople(skedlo::Now(), skedlo::SystemPatterns());
    line += QStringLiteral(" - ");
    if (Level == LogWarning) line += QStringLiteral("WARNING!!! ");
    if (Level == LogError) line += QStringLiteral("ERR ");
    line += skedlo::MaskSecrets(Text);
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        ++total_;
        if (lines_.size() > size_t(kKeptLines)) lines_.pop_front();
        if (Enabled()) AppendToFile(line);
    }
    emit lineAdded();
}

void TWorkLog::AppendToFile(const QString& line) {
    if (fileFailed_) return;
    if (!file_.isOpen()) {
        // The next free number: a file another run holds (or a second copy of the program
        // made a moment ago) is never written into.
        const QString dir = GetAppDataDir();
        QDir().mkpath(dir);
        for (int n = 0; !file_.isOpen(); ++n) {
            const QString candidate = dir + QString::number(n) + QStringLiteral(".infolog");
            if (QFileInfo::exists(candidate)) continue;
            file_.setFileName(candidate);
            if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly,
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                !QFileInfo::exists(candidate)) {
                fileFailed_ = true;  // the folder takes no files: memory only, for the run
                return;
            }
        }
    }
    // Handed to the system line by line (a write, no wait for the disk): what was logged
    // survives the program's end, however it comes.
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file_.write(bytes) != bytes.size() || !file_.flush()) fileFailed_ = true;
}

void SetProgramLog(TWorkLog* log) {
    const std::lock_guard lock(programLogLock);
    programLog = log;
}

TWorkLog* ProgramLog() {
    const std::lock_guard lock(programLogLock);
    return programLog;
}

void WriteLog(const QString& Text, int Level) {
    const std::lock_guard lock(programLogLock);
    if (programLog != nullptr) programLog->WriteLog(Text, Level);
}
