// Every text of the main window and of the dialogs it opens without VK is Russian, and so is
// the work log of a run that meets VK's faults.

#include "common/community_file.h"
#include "common/community_names.h"
#include "common/product_config.h"
#include "ui/main/latin_words.h"
#include "publish/engine_fixture.h"
#include "support/recording_prompts.h"
#include "support/temp_home.h"
#include "ui/common/key_names.h"
#include "ui/main/form_settings.h"
#include "ui/main/form_work_log.h"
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
    form.Controller().VKHistory->AddHistoryItem(post);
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
    TFormSettings settings(form.Controller().Options, form.Controller().LastPostDT, &form);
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

// The work log of publications that meet a failed upload, a connection cut, VK's errors and a
// lost answer: every line the program writes is Russian, apart from the texts the log has
// always had for its developers, the names of VK's methods and VK's own words.
class RussianWorkLogTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ForgetNames();
        TCommunityNames::Instance().Remember("123", "Кофейня на углу");
    }
    void TearDown() override {
        ForgetNames();
        EngineTest::TearDown();
    }
    static void ForgetNames() {
        TCommunityNames::Instance().Reset();
        TCommunityFile::Instance().Reset();
    }
    QString Logged() const { return log.LogLines().join('\n'); }
};

// What of a log line is left to be Russian: its text without the level's marker, without
// the names of VK's methods and without what VK said itself; empty for a developers' text.
QString OwnWords(const QString& line) {
    static const QStringList developersTexts = {
        "VK_AddPost start", "VK_AddPost finish", "LastAttach save ok", "LastAttach load ok", "err",
        "VK_LoadPhoto",     "VK_GetAlbom"};
    static const QRegularExpression method(R"(«[a-z]+\.[A-Za-z]+»)");
    static const QRegularExpression vkWords(R"((ВКонтакте вернул ошибку|Ошибка VK) -?\d+: .*$)");
    QString text = line.section(QStringLiteral(" - "), 1);
    for (const char* marker : {"WARNING!!! ", "ERR "}) {
        if (text.startsWith(QLatin1String(marker))) text.remove(0, int(qstrlen(marker)));
    }
    if (developersTexts.contains(text)) return {};
    return text.remove(method).remove(vkWords);
}

TEST_F(RussianWorkLogTest, ARunWithFaultsLogsInRussian) {
    using vkstandin::FailureKind;
    const QString cafe = AddPost("123", "Открываем веранду\nПриходите все", 1);
    const QString other = AddPost("456", "Книжная ярмарка", 0, -30);
    standin->FailNext("upload", {FailureKind::HttpStatus, 502, "", 0});
    standin->FailNext("photos.getUploadServer", {FailureKind::Drop, 0, "", 0});
    standin->FailNext("wall.post", {FailureKind::VkError, 10, "Internal server error", 0});
    standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
    standin->FailNext("wall.post",
                      {FailureKind::VkError, 15, "Access denied: wall is disabled", 0});
    for (int i = 0; i < 30 && (Post(cafe).State != TPostState::Published ||
                               Post(other).State != TPostState::Failed);
         ++i) {
        RunTick();
        Advance(20);
    }
    ASSERT_EQ(Post(cafe).State, TPostState::Published) << Logged().toStdString();
    ASSERT_EQ(Post(other).State, TPostState::Failed) << Logged().toStdString();
    // The run went through every fault asked for.
    ASSERT_TRUE(standin->Requests("/method/wall.getById").size() +
                    standin->Requests("/method/wall.get").size() >
                0)
        << Logged().toStdString();

    QStringList offending;
    for (const QString& line : log.LogLines()) {
        const QStringList words = latin_words::Find(OwnWords(line));
        if (!words.isEmpty()) offending << line + " [" + words.join(' ') + ']';
    }
    EXPECT_TRUE(offending.isEmpty()) << offending.join('\n').toStdString() << "\n\nthe log:\n"
                                     << Logged().toStdString();

    // A post is named by its community, time and first words, never by the queue's key.
    EXPECT_TRUE(Logged().contains("запись сообщества «Кофейня на углу» (123) на "));
    EXPECT_TRUE(Logged().contains(", текст «Открываем веранду…»")) << Logged().toStdString();
    EXPECT_TRUE(Logged().contains("запись сообщества 456 на ")) << Logged().toStdString();
    static const QRegularExpression byKey(R"(запис[иь] \d)");
    EXPECT_FALSE(Logged().contains(byKey)) << Logged().toStdString();
    // VK's words stay as VK sent them; the token never shows.
    EXPECT_TRUE(Logged().contains("Access denied: wall is disabled"));
    EXPECT_FALSE(Logged().contains("standin-token"));
}

}  // namespace
