// Values of the queue file: whatever the text, its escaped form holds no marker and reads
// back as the same text.

#include "queue/marker_escape.h"

#include <cstdlib>

using skedlo::EscapeQueueValue;
using skedlo::HoldsQueueMarker;
using skedlo::LineBreaks;
using skedlo::UnescapeQueueValue;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (LineBreaks breaks : {LineBreaks::KeepCrLf, LineBreaks::EscapeAll}) {
        const QString escaped = EscapeQueueValue(text, breaks);
        if (HoldsQueueMarker(escaped)) std::abort();
        if (UnescapeQueueValue(escaped) != text) std::abort();
    }
    return 0;
}
