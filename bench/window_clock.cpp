// Launch-to-window clock for scripts/footprint.sh: starts a program, asks the X server every
// 2 ms whether a viewable window whose title holds TITLE exists, and prints the milliseconds
// from launch until it does; then the program's resident memory at each of the given seconds
// after launch, and the shared libraries it loaded between the first and the last of them.
//
//   window_clock TITLE SECONDS[,SECONDS...] PROGRAM [ARGS...]
//
// Output, one line: "<ms> <KiB at first mark> <KiB at second mark> ...", then one line per
// library loaded late ("late: /usr/lib/...").

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string TitleOf(Display* display, Window window) {
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// A viewable window with the title, at the top level or inside a window manager's frame.
bool Shown(Display* display, Window window, const std::string& wanted, int depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        found = TitleOf(display, children[i]).find(wanted) != std::string::npos ||
                (depth > 0 && Shown(display, children[i], wanted, depth - 1));
    }
    if (children != nullptr) XFree(children);
    return found;
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::set<std::string> Libraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            libraries.insert(line.substr(slash));
    }
    return libraries;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE SECONDS[,SECONDS...] PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    std::vector<double> marks;
    std::stringstream list(argv[2]);
    for (std::string mark; std::getline(list, mark, ',');) marks.push_back(std::stod(mark));
    // An X server that is resetting (its last client just left) refuses for a moment.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Clock::time_point launch = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    long ms = -1;
    while (Clock::now() - launch < std::chrono::seconds(60)) {
        if (Shown(display, DefaultRootWindow(display), title, 2)) {
            ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - launch)
                     .count();
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%ld", ms);
    std::set<std::string> first;
    std::set<std::string> last;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        std::this_thread::sleep_until(launch + std::chrono::duration<double>(marks[i]));
        std::printf(" %ld", ResidentKiB(pid));
        (i == 0 ? first : last) = Libraries(pid);
    }
    std::printf("\n");
    for (const std::string& library : last) {
        if (!first.count(library)) std::printf("late: %s\n", library.c_str());
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return ms < 0 ? 1 : 0;
}
