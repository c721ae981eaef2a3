#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace skedlo {

enum class PromptIcon { Information, Warning, Critical, Question };

// Every modal message box and question of the program goes through here, so that tests
// can answer in advance instead of blocking on a modal loop.
void ShowMessage(QWidget* parent, const QString& text, PromptIcon icon = PromptIcon::Information,
                 const QString& caption = {});

// A file to open or to save to; empty when the user cancelled.
QString ChooseOpenFile(QWidget* parent, const QString& filter);
// Several files at once; empty when the user cancelled.
QStringList ChooseOpenFiles(QWidget* parent, const QString& filter);
QString ChooseSaveFile(QWidget* parent, const QString& filter);
// The caption is the product name unless one is given.
bool AskYesNo(QWidget* parent, const QString& text, const QString& caption = {});

// One of several answers, by its index; -1 when the user cancelled. `defaultChoice` is the
// answer Enter gives.
int AskChoice(QWidget* parent, const QString& text, const QStringList& choices,
              const QString& caption = {}, int defaultChoice = 0);

// Takes the place of the boxes while installed (tests only).
class PromptHandler {
public:
    virtual ~PromptHandler() = default;
    virtual void Message(const QString& text, PromptIcon icon) = 0;
    virtual bool Question(const QString& text) = 0;
    virtual QString OpenFileName(const QString& /*filter*/) { return {}; }
    virtual QString SaveFileName(const QString& /*filter*/) { return {}; }
    virtual QStringList OpenFileNames(const QString& filter) {
        const QString one = OpenFileName(filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    virtual int Choice(const QString& text, const QStringList& /*choices*/) {
        return Question(text) ? 0 : -1;
    }
};
void SetPromptHandlerForTesting(PromptHandler* handler);

}  // namespace skedlo
