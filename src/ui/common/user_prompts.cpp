#include "ui/common/user_prompts.h"

#include "common/product_constants.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace skedlo {
namespace {

PromptHandler* testHandler = nullptr;

QMessageBox::Icon ToBoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Critical:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Information:
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

void SetPromptHandlerForTesting(PromptHandler* handler) {
    testHandler = handler;
}

void ShowMessage(QWidget* parent, const QString& text, PromptIcon icon, const QString& caption) {
    if (testHandler != nullptr) {
        testHandler->Message(text, icon);
        return;
    }
    QMessageBox box(ToBoxIcon(icon), caption.isEmpty() ? ProductName : caption, text,
                    QMessageBox::Ok, parent);
    box.exec();
}

QString ChooseOpenFile(QWidget* parent, const QString& filter) {
    if (testHandler != nullptr) return testHandler->OpenFileName(filter);
    return QFileDialog::getOpenFileName(parent, {}, {}, filter);
}

QStringList ChooseOpenFiles(QWidget* parent, const QString& filter) {
    if (testHandler != nullptr) return testHandler->OpenFileNames(filter);
    return QFileDialog::getOpenFileNames(parent, {}, {}, filter);
}

QString ChooseSaveFile(QWidget* parent, const QString& filter) {
    if (testHandler != nullptr) return testHandler->SaveFileName(filter);
    return QFileDialog::getSaveFileName(parent, {}, {}, filter);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    if (testHandler != nullptr) return testHandler->Question(text);
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? ProductName : caption, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

int AskChoice(QWidget* parent, const QString& text, const QStringList& choices,
              const QString& caption, int defaultChoice) {
    if (testHandler != nullptr) return testHandler->Choice(text, choices);
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? ProductName : caption, text,
                    QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices) buttons << box.addButton(choice, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(defaultChoice)));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

}  // namespace skedlo
