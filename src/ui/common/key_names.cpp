#include "ui/common/key_names.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

QString KeysAsPrinted(const QKeySequence& keys) {
    QStringList printed;
    for (int i = 0; i < keys.count(); ++i) {
        QKeyCombination combination = keys[i];
        if (combination.key() == Qt::Key_Return)
            combination = QKeyCombination(combination.keyboardModifiers(), Qt::Key_Enter);
        printed << QKeySequence(combination).toString(QKeySequence::NativeText);
    }
    // Combinations pressed one after the other, as Qt joins them.
    return printed.join(QStringLiteral(", "));
}

void PrintKeysInMenu(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) PrintKeysInMenu(action->menu());
        if (action->shortcut().isEmpty()) continue;
        // A menu shows what follows a tab in an item's text in place of the key Qt would
        // print.
        action->setText(action->text().section(u'\t', 0, 0) + u'\t' +
                        KeysAsPrinted(action->shortcut()));
    }
}
