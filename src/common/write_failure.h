#pragma once

#include <QString>

// Why a file could not be written, in the user's words: a full disk, no permission, a
// read-only disk or folder, a folder where a file should be, ... `error` is the errno of the
// failing call (0 when unknown); when it says nothing clear, the disk and the folder are
// looked at. `fallback` (Qt's own text) is used when nothing better is found.
QString WriteFailureReason(const QString& path, int error, const QString& fallback = {});
