#pragma once

class QWidget;

// Opens the window where the last run left it (its size, position and whether it was
// maximised; see OpeningGeometry) and keeps its place in the settings whenever it is hidden
// or closed. Call before the window is first shown.
void KeepWindowPlace(QWidget* window);
