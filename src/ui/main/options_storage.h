#pragma once

#include "common/options.h"

#include <QDateTime>

// Reads the options from the settings, each with its default when missing, in a fixed
// order. With OPT_SaveDT on, LastPostDT takes the stored
// "LastPostDT" (now when there is none); otherwise it keeps the value it came with.
// Throws ESettingsReadError at a value of another kind: the options before it are read,
// the ones after it keep their values.
void LoadOptions(TOptions& options, QDateTime& LastPostDT);

// Stores all fourteen options and LastPostDT; false when the settings cannot be written.
bool SaveOptions(const TOptions& options, const QDateTime& LastPostDT);
