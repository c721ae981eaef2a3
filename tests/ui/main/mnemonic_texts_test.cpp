// No text of a window shows an ampersand that was meant as a mnemonic, nor loses one that was
// meant as itself: a label's "&" marks a key only with a buddy to take the focus (without one
// Qt shows the "&"), and a button's, a group's or a menu item's "&" always marks the letter
// after it (an "&" meant as itself is written "&&").

#include "common/crypter.h"
#include "common/sign_in_secrets.h"
#include "queue/post_history.h"
#include "support/recording_prompts.h"
#include "support/temp_home.h"
#include "ui/auth/form_app_id.h"
#include "ui/auth/form_login.h"
#include "ui/editor/form_editor.h"
#include "ui/main/form_drop_import.h"
#include "ui/main/form_settings.h"
#include "ui/main/form_work_log.h"
#include "ui/main/main_window.h"
#include "ui/plan/form_posting_slots.h"
#include "ui/updates/form_about.h"
#include "ui/updates/form_updates.h"
#include "vkapi/vk_client.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace {

// Where the text's lone "&" (not "&&") stand; a trailing one marks nothing.
QList<qsizetype> Marks(const QString& text) {
    QList<qsizetype> marks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        marks << i;
    }
    return marks;
}

// A mark that is no mnemonic: before a blank, a sign or nothing.
bool MarksALetter(const QString& text, qsizetype at) {
    return at + 1 < text.size() && text[at + 1].isLetterOrNumber();
}

// The texts of the window that would show wrongly, each with the widget's class.
QStringList Wrong(QWidget* window) {
    QStringList wrong;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;  // "&" there is markup
        const QList<qsizetype> marks = Marks(text);
        if (marks.isEmpty()) continue;
        if (label->buddy() == nullptr) {
            wrong << "label without a buddy: " + text;
        } else if (marks.size() > 1 || !MarksALetter(text, marks[0])) {
            wrong << "label: " + text;
        }
    }
    auto checkMarked = [&wrong](const QString& kind, const QString& text) {
        const QList<qsizetype> marks = Marks(text);
        if (marks.size() > 1 || (marks.size() == 1 && !MarksALetter(text, marks[0])))
            wrong << kind + ": " + text;
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        checkMarked("button", button->text());
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) checkMarked("group", box->title());
    QList<QAction*> actions = window->findChildren<QAction*>();
    for (QMenu* menu : window->findChildren<QMenu*>()) actions << menu->menuAction();
    for (QAction* action : actions) checkMarked("menu item", action->text().section(u'\t', 0, 0));
    return wrong;
}

class MnemonicTextsTest : public TempHomeTest {
protected:
    RecordingPrompts prompts;
    TVKClient session;
};

TEST_F(MnemonicTextsTest, NoWindowShowsAnAmpersandOfAMnemonic) {
    TMainForm form(session);
    TOptions options;
    TMyPostHistory queue{options};
    TFormEditor editor(queue, options, session, &form);
    const TDroppedPost image{{}, {{"photo", "/tmp/a.png", {}, {}}}};
    TFormDropImport drop({image, image, {"текст", {}}}, {}, QDateTime::currentDateTime(), {},
                         &form);
    TFormSettings settings(form.Controller().Options, form.Controller().LastPostDT, &form);
    TFormAbout about(&form);
    TFormUpdates updates(&form);
    TFormWorkLog workLog(form.WorkLog(), &form);
    TFormPostingSlots schedule(
        queue, [](const QString&) { return QString(); }, &form);
    TFormAppId appId(&form);
    const TCrypter crypter{QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop"),
                           QStringLiteral("!;,")};
    SignInSecrets secrets{crypter};
    TFormLogin login(session, secrets);
    const std::pair<const char*, QWidget*> windows[] = {
        {"main window", &form},  {"editor", &editor},
        {"drop", &drop},         {"settings", &settings},
        {"about", &about},       {"updates", &updates},
        {"work log", &workLog},  {"posting slots", &schedule},
        {"application", &appId}, {"sign-in", &login}};
    for (const auto& [name, window] : windows) {
        // The main window's walk reaches its dialogs too: each is looked at once, alone.
        QStringList wrong = Wrong(window);
        if (window == &form) {
            for (const auto& [other, dialog] : windows) {
                if (dialog == &form) continue;
                for (const QString& text : Wrong(dialog)) wrong.removeOne(text);
            }
        }
        EXPECT_TRUE(wrong.isEmpty()) << name << ":\n" << wrong.join('\n').toStdString();
    }
    // What the drop dialog showed: "&Первая запись" with the date as its buddy.
    bool found = false;
    for (QLabel* label : drop.findChildren<QLabel*>()) {
        if (label->text() != "&Первая запись:") continue;
        found = true;
        EXPECT_EQ(label->buddy(), static_cast<QWidget*>(drop.FirstDate));
    }
    EXPECT_TRUE(found);
}

}  // namespace
