#pragma once

// Finds words in Latin letters among the texts a user sees: every such text is Russian,
// apart from names and keys as printed on the keyboard.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

namespace latin_words {

// Names, and keys as the keyboard prints them.
inline const QSet<QString> kAllowed = {"VK",    "Skedlo", "ID",   "Ctrl",  "Shift", "Alt",
                                       "Enter", "Esc",    "Tab",  "Del",   "Space", "Backspace",
                                       "Home",  "End",    "PgUp", "PgDown"};
// The maker's name, a name like the program's.
inline const QStringList kAllowedNames = {"Orvane Software"};

// The words of the text in Latin letters that are not allowed. Web addresses, file paths,
// file masks ("*.dat") and the letter keys of combinations ("Ctrl+N") are not words.
inline QStringList Find(QString text) {
    static const QRegularExpression address(R"((https?://|www\.)\S+)");
    static const QRegularExpression path(R"(/[^\s»"')]*)");
    static const QRegularExpression mask(R"(\*\.\w+)");
    static const QRegularExpression letterKey(R"(((Ctrl|Shift|Alt)\+)+[A-Z0-9]\b)");
    static const QRegularExpression word(R"([A-Za-z][A-Za-z0-9]*)");
    static const QRegularExpression functionKey(R"(^F\d{1,2}$)");
    text.remove(address).remove(path).remove(mask).remove(letterKey);
    for (const QString& name : kAllowedNames) text.remove(name);
    QStringList found;
    for (const auto& match : word.globalMatch(text)) {
        const QString w = match.captured();
        if (!kAllowed.contains(w) && !functionKey.match(w).hasMatch()) found << w;
    }
    return found;
}

// One text the user may see, and where.
struct Text {
    QString where;
    QString text;
};

inline QString Plain(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// An item as its menu shows it: what follows a tab stands in for the key Qt would print.
inline QString AsMenuShowsIt(const QAction* action) {
    if (action->text().contains(u'\t') || action->shortcut().isEmpty()) return action->text();
    return action->text() + u'\t' + action->shortcut().toString(QKeySequence::NativeText);
}

// The texts of a window or dialog and everything in it: titles, captions, labels, items of
// lists and menus (as the menus show them), placeholders and tool tips.
inline QList<Text> Collect(QWidget* root) {
    QList<Text> texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString where =
            QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        auto add = [&](const QString& text) {
            if (!text.isEmpty()) texts.append({where, Plain(text)});
        };
        if (w->isWindow()) add(w->windowTitle());
        add(w->toolTip());
        add(w->statusTip());
        add(w->whatsThis());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(e->placeholderText());
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        }
        if (auto* m = qobject_cast<QMenu*>(w)) {
            add(m->title());
            for (const QAction* a : m->actions()) add(AsMenuShowsIt(a));
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (const QAction* a : bar->actions()) {
                add(a->text());
                add(a->toolTip());
            }
        }
    }
    return texts;
}

// "where: text [words]" for each text with words that are not allowed.
inline QStringList Offending(const QList<Text>& texts) {
    QStringList offending;
    for (const Text& t : texts) {
        const QStringList words = Find(t.text);
        if (!words.isEmpty())
            offending << t.where + QStringLiteral(": ") + t.text + QStringLiteral(" [") +
                             words.join(u' ') + u']';
    }
    return offending;
}

}  // namespace latin_words
