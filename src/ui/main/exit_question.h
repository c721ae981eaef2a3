#pragma once

class QWidget;
class TPostController;

// "Выход" with posts only the running program would publish asks first. Only what would
// change something is offered; each answer says in the question itself what it does, and the
// first, the default, keeps everything publishing.
enum class TExitAnswer { Exit, Hide, HandOff, Stay };  // Stay: no answer, nothing changes
TExitAnswer AskBeforeExit(QWidget* parent, const TPostController& controller, bool hidden);
