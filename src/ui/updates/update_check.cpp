#include "ui/updates/update_check.h"

#include "common/app_paths.h"
#include "common/clock.h"
#include "common/product_constants.h"
#include "common/settings_store.h"
#include "common/text_codec.h"
#include "vkapi/http_request.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {
const QString kCountRuns = QStringLiteral("CountRuns");
}

int ReadCountRuns() {
    TSettingsKey key;
    if (!OpenAppRegKey(&key) || !key.ValueExists(kCountRuns)) return 1;
    try {
        return key.ReadInteger(kCountRuns);
    } catch (const std::exception&) {
        return 1;
    }
}

void IncCountRuns() {
    TSettingsKey key;
    if (!OpenAppRegKey(&key)) return;
    try {
        const int n = key.ValueExists(kCountRuns) ? key.ReadInteger(kCountRuns) : 1;
        key.WriteInteger(kCountRuns, n + 1);
    } catch (const std::exception&) {
        // A counter of another kind stays as it is.
    }
}

bool IsUpdateDue() {
    const QDateTime last = ReadRegDate(QStringLiteral("LastUpdate"));
    const qint64 days = std::llabs(last.secsTo(skedlo::Now())) / (24 * 3600);
    return days >= 6;
}

QString UpdateDescriptionPath() {
    return GetAppDataDir() + QStringLiteral("updates.txt");
}

TUpdateDescription ReadUpdateDescription(const QString& path) {
    TUpdateDescription result;
    const auto text = skedlo::ReadTextFile(path);
    if (!text) return result;
    QStringList lines = text->split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) {
        result.verdict = TUpdateDescription::Empty;
        return result;
    }
    bool ok = false;
    double newest = lines[0].toDouble(&ok);  // "." only; "401,5" is not a number
    if (!ok) newest = 1;
    if (!(newest > ProductBuild.toDouble())) {
        result.verdict = TUpdateDescription::NotNewer;
        return result;
    }
    result.lines = lines.mid(1, 4);
    result.verdict =
        result.lines.size() == 4 ? TUpdateDescription::Newer : TUpdateDescription::NewerButShort;
    return result;
}

TDownLoader::~TDownLoader() {
    // The thread must have ended before its object goes.
    Cancel();
    wait();
}

void TDownLoader::run() {
    WriteRegDate(QStringLiteral("LastUpdate"), skedlo::Now());
    QDir().mkpath(QFileInfo(FToFolder).absolutePath());
    QFile file(FToFolder);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const THttpExchange exchange =
        PerformHttpRequest(QStringLiteral("GET"), FURL, THttpTimeouts{15, 60, &FCancel});
    if (exchange.responded && exchange.status >= 200 && exchange.status < 300)
        file.write(exchange.body);
}
