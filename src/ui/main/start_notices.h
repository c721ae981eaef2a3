#pragma once

class QMainWindow;
class TPostController;
struct TStartLoad;

// What reading the queue and the options at start found, told once the window shows: a queue
// file read only in part, options that fell back to their defaults, a leftover copy of the
// queue (and the question whether its posts come back).
void ShowStartLoad(QMainWindow* window, TPostController& controller, const TStartLoad& load);
