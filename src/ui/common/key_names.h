#pragma once

#include <QKeySequence>
#include <QString>

class QMenu;

// Keys as printed on the keyboard: Qt names the main Enter key "Return", which no keyboard
// says, so "Ctrl+Enter" it is.
QString KeysAsPrinted(const QKeySequence& keys);

// Every item of the menu (and of its submenus) shows its key as printed on the keyboard.
// Call once the items have their keys.
void PrintKeysInMenu(QMenu* menu);
