// "Справка → Журнал работы": the run's lines as they come, from any thread, what becomes of
// them, and the copy of them all.

#include "ui/main/main_window_fixture.h"
#include "ui/main/form_work_log.h"

#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace {

class WorkLogWindowTest : public MainWindowOnStandinTest {
protected:
    void SetUp() override {
        SetProgramLog(&log);  // as the program starts: the window logs into the program's log
        MainWindowOnStandinTest::SetUp();
    }
    void TearDown() override {
        MainWindowOnStandinTest::TearDown();
        SetProgramLog(nullptr);
    }
    TFormWorkLog* OpenWindow() {
        auto* command = form->findChild<QAction*>("MI_WorkLog");
        if (command == nullptr) return nullptr;
        command->trigger();
        return form->findChild<TFormWorkLog*>();
    }
    // Runs the window's events until it shows the text (a backstop against a hang only).
    static bool Shows(TFormWorkLog* window, const QString& text) {
        QElapsedTimer timer;
        timer.start();
        while (!window->Lines->toPlainText().contains(text) && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return window->Lines->toPlainText().contains(text);
    }
};

TEST_F(WorkLogWindowTest, TheHelpMenuOpensItFromTheKeyboard) {
    QMenu* help = nullptr;
    for (QAction* entry : form->menuBar()->actions()) {
        if (entry->text() == "&Справка") help = entry->menu();
    }
    ASSERT_NE(help, nullptr) << "the menu has its mnemonic";
    auto* command = form->findChild<QAction*>("MI_WorkLog");
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(help->actions().contains(command));
    EXPECT_EQ(command->text(), "&Журнал работы");
}

TEST_F(WorkLogWindowTest, ShowsTheLinesAsTheyComeAndCopiesThemAll) {
    log.WriteLog("before the window", LogInfo);
    TFormWorkLog* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), "Журнал работы");
    EXPECT_TRUE(window->Lines->toPlainText().contains(" - before the window"));

    // A publication's lines come from the publication thread while the window is open.
    Add("123", now.addSecs(-60), "Пост");
    Tick();
    const QString postId = form->Controller().VKHistory->Item(0).VKPostId;
    ASSERT_FALSE(postId.isEmpty());
    EXPECT_TRUE(Shows(window, " - Вызов «wall.post»: выполнен, запись ВКонтакте " + postId));
    EXPECT_TRUE(Shows(window, "Задание «публикация»"));
    std::thread other([this] { log.WriteLog("from another thread", LogWarning); });
    other.join();
    EXPECT_TRUE(Shows(window, " - WARNING!!! from another thread"));
    // Each line once, in the order logged.
    EXPECT_EQ(window->Lines->toPlainText().split('\n'), log.LogLines());

    // The window says where the lines go.
    EXPECT_TRUE(
        window->FileLabel->text().contains("также записываются в файл «" + log.LogFileName() + "»"))
        << window->FileLabel->text().toStdString();
    options.OPT_SaveLog = false;
    log.WriteLog("memory only", LogInfo);
    EXPECT_TRUE(Shows(window, " - memory only"));
    EXPECT_TRUE(
        window->FileLabel->text().startsWith("Строки хранятся только до конца работы программы"))
        << window->FileLabel->text().toStdString();

    QTest::mouseClick(window->CopyButton, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), log.LogLines().join('\n') + '\n');

    // Esc closes it; the command brings the same window back with every line.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    log.WriteLog("while closed", LogInfo);
    EXPECT_EQ(OpenWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Shows(window, " - while closed"));
    EXPECT_EQ(window->Lines->toPlainText().split('\n'), log.LogLines());
}

TEST(WorkLogFileStateTest, TheWindowSaysWhereTheLinesGo) {
    struct Case {
        TWorkLog::TFileState state;
        const char* says;
    };
    const Case cases[] = {
        {{true, "/d/0.infolog", false}, "Строки также записываются в файл «/d/0.infolog»."},
        {{true, "", false}, "Строки также записываются в файл журнала в папке «"},
        {{true, "/d/0.infolog", true}, "Записать журнал в файл «/d/0.infolog» не удалось"},
        {{false, "", false}, "Строки хранятся только до конца работы программы"},
        {{false, "/d/0.infolog", false}, "Строки до её выключения — в файле «/d/0.infolog»."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(TFormWorkLog::FileStateText(c.state).contains(QString::fromUtf8(c.says)))
            << c.says;
    }
}

}  // namespace
