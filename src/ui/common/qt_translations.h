#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, file dialogs, context menus) in Russian,
// like every text of the program. False when the translations are not installed; the
// program then shows Qt's English ones.
bool InstallQtTranslations(QCoreApplication& app);
