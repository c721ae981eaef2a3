// Waiting for a started program's window on an X display: the display tells of every window
// that maps and every title that changes, and the wait ends when the program ends first.
#pragma once

#include "support/program_watch.h"

#include <QString>
#include <QStringList>

struct xcb_connection_t;

// The viewable top-level windows of one X display, told of every window that maps and every
// title that changes.
class DisplayWatch {
public:
    explicit DisplayWatch(const QString& display);
    ~DisplayWatch();
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    bool Connected() const { return connection_ != nullptr; }
    // Takes the events that came since the last call; true when any did (or at the first call).
    bool TakeEvents();
    // The titles of the viewable top-level windows.
    QStringList Titles();
    // Whether a viewable top-level window's title holds `title`.
    bool Shows(const QString& title) { return Titles().join(u'\n').contains(title); }

private:
    void Listen(unsigned window, unsigned mask);
    QString Title(unsigned window);

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned netWmName_ = 0;
    unsigned utf8String_ = 0;
    bool first_ = true;
};

// Waits for a viewable window whose title holds `title`.
::testing::AssertionResult WaitForWindow(QProcess& program, DisplayWatch& display,
                                         const QString& title, int backstopMs = kProgramBackstopMs);
