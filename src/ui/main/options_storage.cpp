#include "ui/main/options_storage.h"

#include "common/clock.h"
#include "common/delphi_datetime.h"
#include "common/errors.h"
#include "common/settings_store.h"

namespace {

QTime TimeOfDay(double number) {
    return skedlo::FromDateTimeNumber(number).time();
}

double TimeNumber(QTime time) {
    return skedlo::ToDateTimeNumber(QDateTime(skedlo::DateTimeNumberBaseDay(), time));
}

}  // namespace

QStringList LoadOptions(TOptions& o, QDateTime& LastPostDT) {
    QStringList unreadable;
    TSettingsKey key;
    if (!key.Open()) return unreadable;
    // A value that cannot be read leaves its option at the default; the others are read.
    auto read = [&](const char* name, auto& field, auto fallback, auto reader) {
        const QString n = QString::fromLatin1(name);
        try {
            field = key.ValueExists(n) ? reader(n) : fallback;
        } catch (const ESettingsReadError&) {
            field = fallback;
            unreadable << n;
        }
    };
    auto readBool = [&](const char* name, bool& field) {
        read(name, field, false, [&](const QString& n) { return key.ReadBool(n); });
    };
    auto readTime = [&](const char* name, QTime& field, QTime fallback) {
        read(name, field, fallback,
             [&](const QString& n) { return TimeOfDay(key.ReadDateTime(n)); });
    };
    readBool("OPT_CloseToTray", o.OPT_CloseToTray);
    readBool("OPT_SaveOnClose", o.OPT_SaveOnClose);
    readBool("OPT_SaveAuto", o.OPT_SaveAuto);
    readBool("OPT_SaveDelPosted", o.OPT_SaveDelPosted);
    readBool("OPT_DelOnSend", o.OPT_DelOnSend);
    readBool("OPT_SaveAppDataFiles", o.OPT_SaveAppDataFiles);
    readBool("OPT_SendByGroup", o.OPT_SendByGroup);
    readBool("OPT_SaveDT", o.OPT_SaveDT);
    if (o.OPT_SaveDT) {
        read("LastPostDT", LastPostDT, skedlo::Now(),
             [&](const QString& n) { return skedlo::FromDateTimeNumber(key.ReadDateTime(n)); });
    }
    readBool("OPT_AddOneHour", o.OPT_AddOneHour);
    readBool("OPT_UseDays", o.OPT_UseDays);
    readTime("OPT_DayStart", o.OPT_DayStart, QTime(9, 0, 0));
    readTime("OPT_DayEnd", o.OPT_DayEnd, QTime(21, 0, 0));
    readBool("OPT_Msg_DragDropFinish", o.OPT_Msg_DragDropFinish);
    readBool("OPT_SaveLog", o.OPT_SaveLog);
    readBool("OPT_VKPostponed", o.OPT_VKPostponed);
    read("OPT_MissedTolerance", o.OPT_MissedTolerance, 60, [&](const QString& n) {
        const qint32 minutes = key.ReadInteger(n);
        // A value no one could mean (a broken file) is not taken: nothing would ever be late,
        // or every post would be.
        if (minutes < 1 || minutes > 7 * 24 * 60) throw ESettingsReadError(n);
        return int(minutes);
    });
    return unreadable;
}

bool SaveOptions(const TOptions& o, const QDateTime& LastPostDT) {
    TSettingsKey key;
    if (!key.Open()) return false;
    bool ok = true;
    auto writeBool = [&](const char* name, bool value) {
        ok = key.WriteBool(QString::fromLatin1(name), value) && ok;
    };
    auto writeNumber = [&](const char* name, double value) {
        ok = key.WriteDateTime(QString::fromLatin1(name), value) && ok;
    };
    writeBool("OPT_SaveOnClose", o.OPT_SaveOnClose);
    writeBool("OPT_SaveAuto", o.OPT_SaveAuto);
    writeBool("OPT_CloseToTray", o.OPT_CloseToTray);
    writeBool("OPT_SaveDelPosted", o.OPT_SaveDelPosted);
    writeBool("OPT_SaveDT", o.OPT_SaveDT);
    writeBool("OPT_AddOneHour", o.OPT_AddOneHour);
    writeBool("OPT_DelOnSend", o.OPT_DelOnSend);
    writeBool("OPT_SaveAppDataFiles", o.OPT_SaveAppDataFiles);
    writeBool("OPT_SendByGroup", o.OPT_SendByGroup);
    writeNumber("LastPostDT", skedlo::ToDateTimeNumber(LastPostDT));
    writeBool("OPT_UseDays", o.OPT_UseDays);
    writeNumber("OPT_DayStart", TimeNumber(o.OPT_DayStart));
    writeNumber("OPT_DayEnd", TimeNumber(o.OPT_DayEnd));
    writeBool("OPT_Msg_DragDropFinish", o.OPT_Msg_DragDropFinish);
    writeBool("OPT_SaveLog", o.OPT_SaveLog);
    writeBool("OPT_VKPostponed", o.OPT_VKPostponed);
    ok = key.WriteInteger(QStringLiteral("OPT_MissedTolerance"), o.OPT_MissedTolerance) && ok;
    return ok;
}
