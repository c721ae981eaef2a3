// Every text of the main window and of the dialogs it opens without VK is Russian.

#include "common/product_config.h"
#include "main/latin_words.h"
#include "support/recording_prompts.h"
#include "support/temp_home.h"
#include "ui/main/form_settings.h"
#include "ui/main/form_work_log.h"
#include "ui/main/key_names.h"
#include "ui/main/main_window.h"
#include "ui/main/task_list_model.h"
#include "ui/main/task_list_view.h"
#include "ui/updates/form_about.h"
#include "ui/updates/form_updates.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QFile>

namespace {

TEST(LatinWordsTest, NamesKeysAddressesAndMasksAreNotWords) {
    struct Case {
        const char* text;
        QStringList found;
    };
    const Case cases[] = {
        {"Группа ВКонтакте на VK", {}},
        {"Опубликовать сейчас\tCtrl+Enter", {}},
        {"Редактировать (F2), удалить (Del), закрыть (Esc)", {}},
        {"Ссылка: https://vk.com/club1?w=wall-1_2", {}},
        {"Файлы истории программы (*.dat)", {}},
        {"Файл «/home/user/posts.txt» прочитан", {}},
        {"Создать запись (Ctrl+N), найти (Ctrl+Shift+F)", {}},
        {"Skedlo: вход по VK ID", {}},
        {"Опубликовать сейчас\tCtrl+Return", {"Return"}},
        {"Показывать сообщение при добавлении Drag and Drop", {"Drag", "and", "Drop"}},
        {"Dat файлы истории (*.dat)", {"Dat"}},
        {"Сайт: vk.com", {"vk", "com"}},
    };
    for (const Case& c : cases) EXPECT_EQ(latin_words::Find(c.text), c.found) << c.text;
}

TEST(KeysAsPrintedTest, TheMainEnterKeyIsEnter) {
    struct Case {
        QKeySequence keys;
        QString printed;
    };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Return), "Ctrl+Enter"},
        {QKeySequence(Qt::Key_Enter), "Enter"},
        {QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_Return), QKeyCombination(Qt::Key_F2)),
         "Ctrl+Enter, F2"},
        {QKeySequence(QKeySequence::Save), "Ctrl+S"},
        {QKeySequence(Qt::Key_Delete), "Del"},
        {QKeySequence(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeysAsPrinted(c.keys), c.printed)
            << c.keys.toString(QKeySequence::PortableText).toStdString();
    }
}

class RussianTextsTest : public TempHomeTest {
protected:
    void SetUp() override {
        // The about dialog names the maker as the installed product configuration does.
        QFile installed(QStringLiteral(SKEDLO_SOURCE_DIR "/config/skedlo-product.conf"));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        QByteArray author;
        for (const QByteArray& line : installed.readAll().split('\n')) {
            if (line.startsWith("Author")) author += line + '\n';
        }
        const QString product = home.Path() + "/skedlo-product.conf";
        WriteFileBytes(product, ReadFileBytes(product) + author);
        SetProductConfigFile(product);
    }

    RecordingPrompts prompts;
    TVKClient session;
};

TEST_F(RussianTextsTest, TheWindowItsMenusToolTipsAndDialogsSpeakRussian) {
    TMainForm form(session);
    TMyVKItems post;
    post.ClubID = "123";
    post.UserDate = QDate(2030, 1, 1);
    post.UserMSG = "Анонс";
    post.UserLink = "https://vk.com/wall-123_45";
    post.UserAttach = {TVKAttaches{"photo", "/tmp/a.png", {}, {}}};
    post.UserSign = true;
    form.VKHistory->AddHistoryItem(post);
    form.ReloadList();
    form.show();

    QList<latin_words::Text> texts = latin_words::Collect(&form);
    texts.append({"tray", form.TrayToolTip()});
    auto* list = form.findChild<TaskListView*>("ListBoxItems");
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        for (int role :
             {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(TaskListModel::StatusTextRole)})
            texts.append({"row", index.data(role).toString()});
    }
    for (auto hint : {TaskListView::HintEmptyQueue, TaskListView::HintNothingMatches}) {
        list->SetHint(hint);
        texts.append({"hint", list->Hint()->text()});
    }
    TFormSettings settings(form.Options, form.LastPostDT, &form);
    TFormAbout about(&form);
    TFormUpdates updates(&form);
    TFormWorkLog workLog(form.WorkLog(), &form);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&settings, &about, &updates, &workLog})
        texts += latin_words::Collect(dialog);

    // The walk reached the menus, the tool tips and each dialog.
    QStringList all;
    for (const latin_words::Text& t : texts) all << t.text;
    for (const char* seen : {"Загрузить файл истории", "Опубликовать сейчас\tCtrl+Enter",
                             "Редактировать задание (F2)", "перетаскивания файлов",
                             "Доступна новая версия", "Техническая поддержка", "Копировать"}) {
        EXPECT_FALSE(all.filter(QString::fromUtf8(seen)).isEmpty()) << seen;
    }
    const QStringList offending = latin_words::Offending(texts);
    EXPECT_TRUE(offending.isEmpty()) << offending.join('\n').toStdString();
}

}  // namespace
