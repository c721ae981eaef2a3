#pragma once

#include <QTime>

#include <span>
#include <variant>

// The user's options, read at the moment the feature they govern acts, so a change takes
// effect at once. A fresh object holds every option at its default (OptionTable()), the value
// the program uses while the settings file has none.
struct TOptions {
    TOptions();
    bool operator==(const TOptions&) const = default;

    bool OPT_CloseToTray{};         // closing the window hides it in the tray
    bool OPT_SaveOnClose{};         // the queue and LastPostDT are saved on exit
    bool OPT_SaveAuto{};            // the queue is saved every five minutes
    bool OPT_SaveDelPosted{};       // published posts are left out of the saved queue
    bool OPT_AddOneHour{};          // a new post is proposed an hour after the last one
    bool OPT_SaveDT{};              // the last chosen publication time is remembered
    bool OPT_DelOnSend{};           // a published post leaves the queue
    bool OPT_SaveAppDataFiles{};    // attached photos are copied into the data folder
    bool OPT_SendByGroup{};         // posts are published on behalf of the community
    QTime OPT_DayEnd{};             // end of the publishing day
    QTime OPT_DayStart{};           // start of the publishing day
    bool OPT_UseDays{};             // proposed times stay within the publishing day
    bool OPT_Msg_DragDropFinish{};  // a message follows a drag-and-drop import
    bool OPT_SaveLog{};             // the work log also goes to a file, line by line
    bool OPT_VKPostponed{};         // posts are handed to VK's own postponed posts
    // Minutes a post may be late (the program was off or asleep at its time) and still go out
    // by itself; one later waits for the user's word.
    int OPT_MissedTolerance{};
};

// One option as the settings file keeps it: its name there, the field it fills and the value
// it has while the file holds none. An integer option also has the range a person could mean;
// a stored value outside it is unreadable.
struct TOptionSpec {
    struct Integer {
        int TOptions::*field;
        int fallback;
        int min;
        int max;
    };
    struct Flag {
        bool TOptions::*field;
        bool fallback;
    };
    struct TimeOfDay {
        QTime TOptions::*field;
        QTime fallback;
    };
    const char* name;
    std::variant<Flag, TimeOfDay, Integer> kind;
};

// Every option exactly once, in the order they are written. Loading, saving, the settings
// dialog and TOptions' own defaults all come from here.
std::span<const TOptionSpec> OptionTable();
