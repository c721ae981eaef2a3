#include "common/work_log.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/regional_format.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
TWorkLog* programLog = nullptr;
}

namespace skedlo {

QString MaskSecrets(const QString& text) {
    if (!text.contains(QStringLiteral("access_token"), Qt::CaseInsensitive)) return text;
    static const QRegularExpression jsonMember(
        QStringLiteral(R"(("access_token"\s*:\s*")((?:[^"\\]|\\.)*)("))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression queryParameter(QStringLiteral(R"((access_token=)([^&#\s"']*))"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(jsonMember, QStringLiteral("\\1***\\3"));
    masked.replace(queryParameter, QStringLiteral("\\1***"));
    return masked;
}

}  // namespace skedlo

QStringList TWorkLog::LogLines() const {
    std::lock_guard lock(mutex_);
    return LogLines_;
}

QString TWorkLog::LogFileName() const {
    std::lock_guard lock(mutex_);
    return LogFileName_;
}

void TWorkLog::WriteLog(const QString& Text, int Level) {
    if (!Enabled()) return;
    std::lock_guard lock(mutex_);
    const QString dir = GetAppDataDir();
    for (int n = 0;; ++n) {
        const QString candidate = dir + QString::number(n) + QStringLiteral(".infolog");
        if (!QFileInfo::exists(candidate)) {
            LogFileName_ = candidate;
            break;
        }
    }
    QString line = skedlo::FormatDateTimeForPeople(skedlo::Now(), skedlo::SystemPatterns());
    line += QStringLiteral(" - ");
    if (Level == LogWarning) line += QStringLiteral("WARNING!!! ");
    if (Level == LogError) line += QStringLiteral("ERR ");
    line += skedlo::MaskSecrets(Text);
    LogLines_.append(line);
}

bool TWorkLog::WriteAtExit() {
    std::lock_guard lock(mutex_);
    if (!Enabled() || LogFileName_.isEmpty()) return true;
    QString text;
    for (const QString& line : LogLines_) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    QDir().mkpath(QFileInfo(LogFileName_).absolutePath());
    QSaveFile file(LogFileName_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

void SetProgramLog(TWorkLog* log) {
    programLog = log;
}

void WriteLog(const QString& Text, int Level) {
    if (programLog != nullptr) programLog->WriteLog(Text, Level);
}
