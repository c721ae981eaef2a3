#pragma once

#include "common/options.h"

#include <QDateTime>
#include <QStringList>

// Reads the options from the settings, each with its default when missing, in a fixed
// order. With OPT_SaveDT on, LastPostDT takes the stored
// "LastPostDT" (now when there is none); otherwise it keeps the value it came with.
// A value of another kind, or out of range, leaves that option at its default (LastPostDT:
// now) and the others are read as usual; the names of such values are returned. `missing`,
// when given, receives the names of the options the settings do not hold.
QStringList LoadOptions(TOptions& options, QDateTime& LastPostDT, QStringList* missing = nullptr);

// Stores every option of OptionTable() and LastPostDT; false when the settings cannot be written.
bool SaveOptions(const TOptions& options, const QDateTime& LastPostDT);
