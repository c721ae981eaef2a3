#pragma once

#include <QTime>

// The user's options, read at the moment the feature they govern acts, so a change takes
// effect at once. Until they are loaded every flag is off and both day limits are 00:00:00.
struct TOptions {
    bool OPT_CloseToTray = false;         // closing the window hides it in the tray
    bool OPT_SaveOnClose = false;         // the queue and LastPostDT are saved on exit
    bool OPT_SaveAuto = false;            // the queue is saved every five minutes
    bool OPT_SaveDelPosted = false;       // published posts are left out of the saved queue
    bool OPT_AddOneHour = false;          // a new post is proposed an hour after the last one
    bool OPT_SaveDT = false;              // the last chosen publication time is remembered
    bool OPT_DelOnSend = false;           // a published post leaves the queue
    bool OPT_SaveAppDataFiles = false;    // attached photos are copied into the data folder
    bool OPT_SendByGroup = false;         // posts are published on behalf of the community
    QTime OPT_DayEnd{0, 0, 0};            // end of the publishing day
    QTime OPT_DayStart{0, 0, 0};          // start of the publishing day
    bool OPT_UseDays = false;             // proposed times stay within the publishing day
    bool OPT_Msg_DragDropFinish = false;  // a message follows a drag-and-drop import
    bool OPT_SaveLog = false;             // the work log also goes to a file, line by line
    bool OPT_VKPostponed = false;         // posts are handed to VK's own postponed posts
    // Minutes a post may be late (the program was off or asleep at its time) and still go out
    // by itself; one later waits for the user's word.
    int OPT_MissedTolerance = 60;
};
