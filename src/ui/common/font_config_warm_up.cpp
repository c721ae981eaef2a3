#include "ui/common/font_config_warm_up.h"

#include <fontconfig/fontconfig.h>

// FcInit is safe to call from any thread; a failure here leaves Qt to try again and report.
FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
    Wait();
}

void FontConfigWarmUp::Wait() {
    if (thread_.joinable()) thread_.join();
}
