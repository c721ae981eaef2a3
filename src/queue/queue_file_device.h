#pragma once

#include "common/safe_file_write.h"

// What a save writes the queue file's bytes through, made for each save from the file being
// written, and open for writing; the bytes go straight into the file without one. A write it
// refuses sets errno to the cause, as a failing write to the disk does. Tests hand in one in
// front of the file that fails as a full disk would.
using QueueFileDevice = skedlo::FileWriteDevice;
