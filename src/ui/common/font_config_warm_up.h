#pragma once

#include <thread>

// Reads the desktop's font configuration on a thread of its own while the application object
// connects to the display. Parsing fontconfig's files is the largest single cost of the first
// text a window lays out, and the application object does not need fonts meanwhile. Wait()
// (or the destructor) before the first widget: Qt then finds the configuration loaded instead
// of loading a second copy at the same time.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void Wait();

private:
    std::thread thread_;
};
