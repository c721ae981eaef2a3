/*
 * Builds the whole main window over a temporary home and checks how it starts, saves, hides,
 * closes and signs in. Tests put the queue file, the settings and often a fixed clock in place
 * before constructing TMainForm, because the constructor already loads the queue and the options.
 * They then call its slots, trigger actions or let its timers fire, and compare the controller's
 * state with the files left on disk. Questions and messages land in a recording object whose
 * answer the test chooses, and whatever the window leaves for the event loop needs
 * ProcessEventsFor or a similar wait.
 */
#include "ui/main/main_window.h"
#include "common/clock.h"
#include "common/crypter.h"
#include "common/delphi_datetime.h"
#include "common/settings_store.h"
#include "common/web_links.h"
#include "queue/post_history.h"
#include "support/full_disk.h"
#include "support/recording_prompts.h"
#include "support/secrets_wait.h"
#include "support/temp_home.h"
#include "ui/main/task_list_model.h"
#include "ui/main/tray_icon.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

// Dates in the queue file follow the system's short format, so the generated posts use the same
// patterns and not a fixed layout.
const skedlo::DateTimePatterns& Patterns() {
    return skedlo::SystemPatterns();
}

// Builds a queue file as an older version left it: no format entry, no sender and no state.
// PostsFile(2) gives clubs 1 and 2 with the texts "post 0" and "post 1". Because State_S is absent
// here, finding it later proves that the program has rewritten the file. A given date goes in as
// it is, which lets a test plant one that cannot be read.
QByteArray PostsFile(int count, const char* date = nullptr) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "---item_start---\r\nClubID_S:" + QByteArray::number(i + 1) + ":ClubID_E\r\n";
        // The default date in 2030 lies well after the clocks set in these tests, so the posts are
        // not due.
        bytes += "UserDate_S:" +
                 (date ? QByteArray(date)
                       : skedlo::FormatDate(QDate(2030, 1, 1), Patterns().shortDate).toUtf8()) +
                 ":UserDate_E\r\n";
        bytes += "UserMSG_S:post " + QByteArray::number(i) + ":UserMSG_E\r\n---item_end---\r\n";
    }
    return bytes;
}

// Keeps the event loop turning for the full time, whatever happens in it. It suits checks that
// something did not happen, where there is no condition to wait for.
void ProcessEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class MainWindowTest : public TempHomeTest {
protected:
    // The file name is appended directly, so DataDir has to end with a separator.
    QString HistoryPath() const { return home.DataDir() + "history.dat"; }

    // Stands in for the modal prompts: it records messages and questions and answers the latter
    // with its `yes` field, so no test blocks on a dialog. As a fixture member it outlives the
    // window, which is local to each test body.
    RecordingPrompts prompts;
    TVKClient session;
};

TEST_F(MainWindowTest, OpensWithItsCaptionSizeAndRunningTimers) {
    TMainForm form(session);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Список заданий на отложенный постинг"));
    // boundedTo takes the smaller of each dimension, so on a screen with 800 by 580 free the
    // window is expected to be 800 by 580.
    EXPECT_EQ(form.size(),
              QSize(820, 600).boundedTo(QGuiApplication::primaryScreen()->availableSize()));
    EXPECT_EQ(form.minimumSize(), QSize(480, 400));
    struct Expect {
        QTimer* timer;
        int interval;
    };
    // Intervals are in milliseconds: 5 seconds, 5 minutes, 50 seconds and 1 second. The first two
    // timers belong to the controller, the other two to the window.
    for (const Expect& e : {Expect{form.Controller().TimerSend, 5000}, Expect{form.Controller().TimerAutoSave, 300000},
                            Expect{form.TimerUpdate, 50000}, Expect{form.TimerDialogs, 1000}}) {
        EXPECT_TRUE(e.timer->isActive()) << e.timer->objectName().toStdString();
        EXPECT_EQ(e.timer->interval(), e.interval);
    }
    EXPECT_FALSE(form.AppHidden);
    EXPECT_FALSE(form.IsCloseBtn);
    EXPECT_TRUE(form.acceptDrops());
}

// The queue saves itself after every change: the toolbar has no save button, the menu's
// command and its key remain.
TEST_F(MainWindowTest, SavingByHandIsLeftToTheMenuAndItsKey) {
    WriteFileBytes(HistoryPath(), PostsFile(2));
    TMainForm form(session);
    EXPECT_EQ(form.findChild<QToolButton*>("BtnSave"), nullptr);
    auto* save = form.findChild<QAction*>("MI_Save");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    QMenu* file = form.menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->actions().contains(save));
    // With the loaded file gone, whatever is found at this path afterwards was written by the
    // command.
    QFile::remove(HistoryPath());
    save->trigger();
    EXPECT_EQ(ReadFileBytes(HistoryPath()).count("State_S:"), 2);
}

TEST_F(MainWindowTest, LoadsTheQueueAndOptionsAndFillsTheList) {
    WriteFileBytes(HistoryPath(), PostsFile(3));
    home.WriteSettings({"OPT_CloseToTray=dword:1", "OPT_SaveLog=dword:1"});
    // Set before the window is built: the settings hold no LastPostDT, so the start takes the
    // current time for it.
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    TMainForm form(session);
    EXPECT_EQ(form.Controller().VKHistory->Count(), 3);
    EXPECT_TRUE(form.Controller().Options.OPT_CloseToTray);
    EXPECT_TRUE(form.Controller().Options.OPT_SaveLog);
    // This option is not in the settings above, so the value is its default.
    EXPECT_EQ(form.Controller().Options.OPT_DayEnd, QTime(21, 0));
    EXPECT_EQ(form.Controller().LastPostDT, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    auto* list = form.findChild<QListView*>("ListBoxItems");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(static_cast<TaskListModel*>(list->model())->PostCount(), 3);
}

// Posts of a version that kept no sender per post went out from the user's page while the
// settings held no option: they keep that author, once; with the option stored they follow it.
TEST_F(MainWindowTest, PostsOfAnOlderVersionKeepTheirSender) {
    struct Case {
        const char* name;
        QStringList settings;
        // false means that the post itself says "from the user's page"; an empty value means that
        // it says nothing and follows the option.
        std::optional<bool> sender;
    };
    const Case cases[] = {
        {"no option stored", {}, false},
        {"the option on", {"OPT_SendByGroup=dword:1"}, std::nullopt},
        {"the option off", {"OPT_SendByGroup=dword:0"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for every case, since the window of the case before may have saved the
        // queue with senders in it.
        WriteFileBytes(HistoryPath(), PostsFile(2));
        home.WriteSettings(c.settings);
        {
            TMainForm form(session);
            ASSERT_EQ(form.Controller().VKHistory->Count(), 2);
            EXPECT_EQ(form.Controller().VKHistory->Item(0).FromGroup, c.sender);
            // The first start stores the option in all three cases. That is what makes the change
            // happen once: the next start finds an option and leaves the senders as they are.
            EXPECT_TRUE(home.ReadSettings().contains("OPT_SendByGroup=dword:"));
        }
        // The next start changes nothing more: the same senders, read from the file.
        TMainForm again(session);
        EXPECT_EQ(again.Controller().VKHistory->Item(1).FromGroup, c.sender);
    }
}

TEST_F(MainWindowTest, AQueueReadInPartIsReportedAndKeptAside) {
    // Three parts with different fates: a good post, a post whose date cannot be read, and a tail
    // that is no post at all.
    const QByteArray broken = PostsFile(1) + PostsFile(1, "someday") + "garbage at the end";
    WriteFileBytes(HistoryPath(), broken);
    home.WriteSettings({"OPT_SaveOnClose=dword:1", "OPT_SendByGroup=dword:1"});
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    skedlo::SetClockForTesting([now] { return now; });
    TMainForm form(session);
    // Lets the event loop run, so a report put off until after the constructor has been made by
    // the time it is checked.
    ProcessEventsFor(50);
    ASSERT_EQ(prompts.messages.size(), 1);
    // The suffix is the clock's date and time: 14 December 2026, 10:00:00 becomes 20261214-100000.
    // Without the fixed clock the name could not be foretold.
    const QString aside = HistoryPath() + ".bad-20261214-100000";
    EXPECT_TRUE(prompts.messages[0].contains("someday")) << prompts.messages[0].toStdString();
    EXPECT_TRUE(prompts.messages[0].contains("непонятный текст в конце файла"));
    EXPECT_TRUE(prompts.messages[0].contains(aside));
    // The copy must match byte for byte, as it is the only place where the unread tail survives.
    EXPECT_EQ(ReadFileBytes(aside), broken);
    ASSERT_EQ(form.Controller().VKHistory->Count(), 2);
    EXPECT_EQ(form.Controller().VKHistory->Item(1).State, TPostState::Failed);  // never due by itself
    // The rest of the start goes on: options, LastPostDT, timers.
    EXPECT_TRUE(form.Controller().Options.OPT_SaveOnClose);
    EXPECT_TRUE(form.Controller().Options.OPT_SendByGroup);
    EXPECT_EQ(form.Controller().LastPostDT, now);
    EXPECT_TRUE(form.TimerUpdate->isActive());
    // The exit saves the queue, as OPT_SaveOnClose is on. The new file holds both posts, the
    // failed one included, and the copy set aside stays untouched.
    form.NI_CloseClick();
    EXPECT_EQ(ReadFileBytes(aside), broken);
    EXPECT_EQ(ReadFileBytes(HistoryPath()).count("State_S:"), 2);
}

TEST_F(MainWindowTest, AnUnreadableQueueFileIsNeverReplacedByAnEmptyOne) {
    // UTF-16 without its byte-order mark: nothing in it reads as a post.
    const QByteArray unreadable = QByteArray::fromRawData(
        reinterpret_cast<const char*>(u"---item_start---\r\nClubID_S:1:ClubID_E\r\n"), 76);
    // The length is given by hand, 38 units of two bytes making 76, because every other byte is
    // zero and a search for the terminator would stop after the first character. fromRawData does
    // not copy, which is fine for a literal that lives as long as the program.
    WriteFileBytes(HistoryPath(), unreadable);
    const QString aside = HistoryPath() + ".bad-20261214-100000";
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    {
        TMainForm form(session);
        ProcessEventsFor(50);
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_EQ(form.Controller().VKHistory->Count(), 0);
        // A save with a post in the queue is the dangerous moment: it replaces the queue file, so
        // the unreadable bytes must already be in the copy.
        form.Controller().VKHistory->AddHistoryItem(TMyVKItems{});
        form.Controller().SaveQueueNow();
    }
    EXPECT_EQ(ReadFileBytes(aside), unreadable);
}

// A save cut short left the queue file empty (or a byte-order mark alone) and the file it
// replaced beside it: the start offers those posts back; declined, they stay on disk.
TEST_F(MainWindowTest, AQueueLeftEmptyByASaveCutShortIsOfferedBack) {
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    // Where the replaced file goes if the offer is declined; the time in the name comes from the
    // fixed clock.
    const QString leftover = HistoryPath() + ".prev-20261214-100000";
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "taken back" : "declined");
        // The recorder is shared by both rounds, so the count of one question below needs a clean
        // list.
        prompts.questions.clear();
        prompts.yes = back;
        WriteFileBytes(HistoryPath(), "\xEF\xBB\xBF");
        WriteFileBytes(HistoryPath() + ".prev", PostsFile(2));
        TMainForm form(session);
        ProcessEventsFor(50);
        ASSERT_EQ(prompts.questions.size(), 1);
        // The question names the number of posts found in the replaced file, here two.
        EXPECT_TRUE(prompts.questions[0].contains("(2)")) << prompts.questions[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(HistoryPath() + ".prev"));  // out of the saves' way
        EXPECT_EQ(form.Controller().VKHistory->Count(), back ? 2 : 0);
        EXPECT_EQ(ReadFileBytes(HistoryPath()).count("UserMSG_S:post "), back ? 2 : 0);
        // Posts taken back are now in the queue file and leave no second copy; declined ones must
        // still exist under the dated name.
        EXPECT_EQ(QFileInfo::exists(leftover), !back);
        // Removed so that one round's file cannot decide the check of the next.
        QFile::remove(leftover);
    }
}

TEST_F(MainWindowTest, CloseToTrayHidesAndExitCloses) {
    home.WriteSettings({"OPT_CloseToTray=dword:1"});
    TMainForm form(session);
    form.show();
    QSignalSpy closed(&form, &TMainForm::closed);
    // close() returns false when the window refuses the close event, which is how hiding differs
    // from a real exit here.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.AppHidden);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(form.Controller().TimerSend->isActive());  // still publishing
    // Without a tray the window is minimised, so it can be reached again.
    if (TrayIcon::IsAvailable()) {
        EXPECT_FALSE(form.isVisible());
    } else {
        EXPECT_TRUE(form.isMinimized());
    }
    EXPECT_FALSE(form.close());  // a second close request while hidden: still hidden
    EXPECT_TRUE(form.AppHidden);

    // The real exit: it gets past close-to-tray, sets IsCloseBtn, emits closed once and stops the
    // publishing timer.
    form.NI_CloseClick();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(form.IsCloseBtn);
    EXPECT_FALSE(form.Controller().TimerSend->isActive());
}

TEST_F(MainWindowTest, WithoutCloseToTrayTheCloseBoxCloses) {
    // No settings are written, so this also shows that close-to-tray is off by default.
    TMainForm form(session);
    form.show();
    QSignalSpy closed(&form, &TMainForm::closed);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(MainWindowTest, HideShowTwiceReturnsTheWindow) {
    TMainForm form(session);
    form.show();
    // One slot serves both directions: the first call hides the window, the second brings it back.
    form.MenuHideClick();
    EXPECT_TRUE(form.AppHidden);
    form.MenuHideClick();
    EXPECT_FALSE(form.AppHidden);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
}

// A click on the tray icon hides or shows the window; a double click, which begins with a
// click, does it once; the menu's click does neither.
TEST_F(MainWindowTest, AClickOnTheTrayIconHidesOrShowsTheWindow) {
    TMainForm form(session);
    form.show();
    auto* icon = form.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    using Reason = QSystemTrayIcon::ActivationReason;
    struct Case {
        const char* what;
        // Sent in order to the same window. A double click arrives as Trigger and then
        // DoubleClick, so only the Trigger may switch the state: one switch leaves the window
        // hidden, while two Triggers hide it and show it again.
        std::vector<Reason> activations;
        bool hidden;
    };
    const Case cases[] = {
        {"a click", {QSystemTrayIcon::Trigger}, true},
        {"a double click", {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}, true},
        {"two clicks", {QSystemTrayIcon::Trigger, QSystemTrayIcon::Trigger}, false},
        {"the menu's click", {QSystemTrayIcon::Context}, false},
        {"the middle button", {QSystemTrayIcon::MiddleClick}, false},
    };
    for (const Case& c : cases) {
        // The signal is emitted by hand, so the test needs no working tray on the machine.
        for (Reason reason : c.activations) emit icon->activated(reason);
        EXPECT_EQ(form.AppHidden, c.hidden) << c.what;
        if (!form.AppHidden) {
            EXPECT_TRUE(form.isVisible()) << c.what;
            EXPECT_FALSE(form.isMinimized()) << c.what;
        }
        if (form.AppHidden) form.MenuHideClick();  // shown again for the next case
    }
}

TEST_F(MainWindowTest, SaveOnCloseWritesQueueAndLastPostDT) {
    WriteFileBytes(HistoryPath(), PostsFile(2));
    home.WriteSettings({"OPT_SaveOnClose=dword:1", "OPT_CloseToTray=dword:1"});
    skedlo::SetClockForTesting([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    TMainForm form(session);
    form.CloseForTermination();  // as SIGTERM does: closes even with close-to-tray on
    const QByteArray written = ReadFileBytes(HistoryPath());
    // A saved file begins with the UTF-8 byte-order mark and an entry for the format, neither of
    // which PostsFile writes, so this start proves that the queue was rewritten.
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF---item_start---\r\nFormat_S:2:Format_E\r\n"));
    EXPECT_EQ(written.count("---item_start---"), 3);  // the format entry and the two posts
    EXPECT_TRUE(home.ReadSettings().contains("LastPostDT=binary:555555554da4e640\n"))
        << home.ReadSettings().toStdString();
}

TEST_F(MainWindowTest, WithoutSaveOnCloseNothingIsWritten) {
    const QByteArray original = PostsFile(2);
    WriteFileBytes(HistoryPath(), original);
    home.WriteSettings({"OPT_SendByGroup=dword:1"});  // no older senders to keep
    TMainForm form(session);
    // Makes the queue in memory differ from the file. Without this step a save could go unnoticed,
    // at least by the number of posts.
    form.Controller().VKHistory->CleanAll();
    form.NI_CloseClick();
    EXPECT_EQ(ReadFileBytes(HistoryPath()), original);
    EXPECT_FALSE(home.ReadSettings().contains("LastPostDT"));
}

TEST_F(MainWindowTest, AFailedSaveAtExitAsksBeforeLeaving) {
    home.WriteSettings({"OPT_SaveOnClose=dword:1"});
    TMainForm form(session);
    form.show();
    QSignalSpy closed(&form, &TMainForm::closed);
    // A folder where the history file should be: the save fails.
    QDir().mkpath(HistoryPath());
    // Declining keeps the program open after the failed save: no closed signal, and the window
    // still visible.
    prompts.yes = false;
    form.NI_CloseClick();
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(closed.isEmpty());
    EXPECT_TRUE(form.isVisible());
    // The folder is still in the way, so this save fails as well; only the answer differs, and now
    // the window closes.
    prompts.yes = true;
    form.NI_CloseClick();
    EXPECT_EQ(closed.size(), 1);
}

// The status bar's word on a failed save, and the line above the list, go once a save
// succeeds; the line stays through other messages meanwhile.
TEST_F(MainWindowTest, ASaveFailureLeavesTheStatusBarOnceASaveSucceeds) {
    TMainForm form(session);
    auto* banner = form.findChild<QLabel*>("SaveFailureBanner");
    ASSERT_NE(banner, nullptr);
    // The window is never shown in this test, so isVisible would be false for any child.
    // isVisibleTo asks whether the line would show if its window did.
    EXPECT_FALSE(banner->isVisibleTo(&form));
    FullDisk disk;
    // Sends the queue's file writes through a device whose room the test sets: 0 leaves none, and
    // -1 lifts the limit again.
    form.Controller().VKHistory->SetFileDevice(disk.Device());
    disk.SetRoom(0);
    const QString error = form.Controller().SaveQueueNow();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(form.statusBar()->currentMessage(), error);
    // Pushes the error out of the status bar, so the line above the list is now the only sign of
    // the failure and has to stay.
    form.statusBar()->showMessage("другое сообщение");
    EXPECT_TRUE(banner->isVisibleTo(&form));
    EXPECT_TRUE(banner->text().contains(error)) << banner->text().toStdString();
    disk.SetRoom(-1);
    EXPECT_TRUE(form.Controller().SaveQueueNow().isEmpty());
    EXPECT_FALSE(banner->isVisibleTo(&form));
    // The second round starts with an empty bar and puts no other message in between, so it checks
    // that the error text itself goes when a save succeeds.
    form.statusBar()->clearMessage();
    disk.SetRoom(0);
    EXPECT_FALSE(form.Controller().SaveQueueNow().isEmpty());
    disk.SetRoom(-1);
    EXPECT_TRUE(form.Controller().SaveQueueNow().isEmpty());
    EXPECT_TRUE(form.statusBar()->currentMessage().isEmpty());
}

TEST_F(MainWindowTest, AutoSaveSavesOnlyWithItsOption) {
    TMainForm form(session);
    form.Controller().VKHistory->AddHistoryItem(TMyVKItems{});
    // Fires about every millisecond instead of every five minutes, so 50 ms cover many ticks.
    form.Controller().TimerAutoSave->setInterval(1);
    ProcessEventsFor(50);
    EXPECT_FALSE(QFileInfo::exists(HistoryPath()));
    // Changed while the timer is running: the option is looked at on each tick, and not only when
    // the window is built.
    form.Controller().Options.OPT_SaveAuto = true;
    ProcessEventsFor(50);
    EXPECT_TRUE(QFileInfo::exists(HistoryPath()));
    EXPECT_TRUE(form.Controller().TimerAutoSave->isActive());
}

TEST_F(MainWindowTest, OneShotTimersStopAfterFiring) {
    QStringList opened;
    // Catches addresses that would otherwise open in a browser; returning true reports success to
    // the caller.
    skedlo::SetUrlOpener([&opened](const QString& url) {
        opened << url;
        return true;
    });
    TMainForm form(session);
    // setInterval on a running timer restarts it with the new interval, so all three fire within
    // the wait. The first two must then be off, while the publishing timer has to go on repeating.
    form.TimerDialogs->setInterval(1);
    form.TimerUpdate->setInterval(1);
    form.Controller().TimerSend->setInterval(1);
    ProcessEventsFor(50);
    EXPECT_FALSE(form.TimerDialogs->isActive());
    EXPECT_FALSE(form.TimerUpdate->isActive());
    EXPECT_TRUE(form.Controller().TimerSend->isActive());
    // The opener holds a reference to the local list, so it is taken out before that list goes
    // away.
    skedlo::SetUrlOpener({});
    // The first run opens the welcome page once and counts the run.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(
        "/welcome.php?utm_source=app_skedlo&utm_medium=referral&utm_campaign=skedlo"));
    EXPECT_TRUE(home.ReadSettings().contains("CountRuns=dword:2\n"));
    EXPECT_TRUE(home.ReadSettings().contains("LastUpdate=binary:"));  // stored as now: no check yet
}

// The sign-in kept from an earlier run (scrambled in the settings file here, where no secret
// store answers): read while the window is open, removed by signing out; without it
// publishing waits and the window and the tray say so.
class MainWindowSignInTest : public MainWindowTest {
protected:
    // Writes the scrambling key into the settings and builds a TCrypter from the same key and
    // replacements, so values the test scrambles can be read by the program. SaveToken turns
    // automatic sign-in on. It has to run before anything uses `crypter`, which is empty until
    // then.
    void Keep(const QStringList& extra) {
        const QString key = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop");
        home.WriteSettings(
            QStringList{"CrypterKey=sz:" + key, "CrypterReplacements=sz:!;,", "SaveToken=dword:1"} +
            extra);
        crypter = std::make_unique<TCrypter>(key, QStringLiteral("!;,"));
    }
    void WaitWhileReading(TMainForm& form) {
        QElapsedTimer timer;
        timer.start();
        // Waits while the text still says that the sign-in is being read ("читаем"). The limit of
        // 10 seconds turns a read that never ends into a failed check and not a hang.
        while (form.SignInWaitText().contains("читаем") && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::unique_ptr<TCrypter> crypter;
};

TEST_F(MainWindowSignInTest, SigningOutRemovesTheKeptSignInAndPublishingWaits) {
    Keep({});
    // WriteSettings replaces the whole file, so the lines written by Keep are read back and the
    // scrambled token and password added to them. This takes a second step because EncPass needs
    // the crypter that Keep creates.
    home.WriteSettings(QString(home.ReadSettings()).split('\n', Qt::SkipEmptyParts)
                       << "Token=sz:" + crypter->EncPass("vk1.a.kept-token-value")
                       << "SavePass=dword:1"
                       << "pass=sz:" + crypter->EncPass("secret"));
    TMainForm form(session);
    // Only starts the reading: the check right after it finds the window still saying that it
    // reads, and the token reaches the session later, while events are processed.
    form.LoadKeptSignIn();
    EXPECT_TRUE(form.SignInWaitText().startsWith("Публикация ждёт: читаем данные входа"));
    WaitWhileReading(form);
    EXPECT_EQ(session.AccessToken, "vk1.a.kept-token-value");
    EXPECT_TRUE(form.SignInWaitText().isEmpty());
    EXPECT_FALSE(form.TrayToolTip().contains("ждёт"));

    prompts.yes = false;  // "Выйти из учетной записи?" — no: nothing changes
    form.MI_SignOutClick();
    EXPECT_EQ(session.AccessToken, "vk1.a.kept-token-value");
    EXPECT_TRUE(home.HasSetting("Token"));

    prompts.yes = true;
    form.MI_SignOutClick();
    // Kept secrets are removed in the background, so looking at the settings before this wait
    // could still find them.
    WaitForSecrets(form.Secrets());
    EXPECT_TRUE(session.AccessToken.isEmpty());
    for (const char* name : {"Token", "pass"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(form.SignInWaitText().startsWith("Публикация ждёт входа во ВКонтакте"));
    EXPECT_TRUE(form.TrayToolTip().contains(form.SignInWaitText()));
    auto* state = form.findChild<QLabel*>("SignInState");
    ASSERT_NE(state, nullptr);
    // isHidden looks at the label's own state; isVisible would be false here anyway, as the window
    // is never shown.
    EXPECT_FALSE(state->isHidden());
    // Calls the timer's handler directly, as a tick would: without a token it must not start
    // publishing.
    form.Controller().TimerSendTimer();
    EXPECT_FALSE(form.Controller().IsPublishing());
}

// "Входить автоматически" was on, but nothing usable is kept any more: the sign-in window
// comes, and closing it leaves the program running, waiting for a sign-in.
TEST_F(MainWindowSignInTest, AKeptSignInThatIsGoneOpensTheSignInWindow) {
    // Automatic sign-in is on, but no token or password is stored to use for it.
    Keep({});
    TMainForm form(session);
    bool signInWindowShown = false;
    // A modal window runs an event loop of its own and may hold up the code that opened it. A
    // timer still fires inside that loop, so it can find the window, note its name and close it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Noted before reject, since after it the window may no longer be there to ask.
            signInWindowShown = window->objectName() == "FormLogin";
            window->reject();
        }
    });
    closer.start(20);
    form.LoadKeptSignIn();
    QElapsedTimer timer;
    timer.start();
    while (!signInWindowShown && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Gives the window time to take in the refusal. The closer is still running, so a sign-in
    // window opened again would be closed too and could not block the test.
    ProcessEventsFor(100);
    EXPECT_TRUE(signInWindowShown);
    EXPECT_TRUE(session.AccessToken.isEmpty());
    EXPECT_TRUE(form.SignInWaitText().startsWith("Публикация ждёт входа во ВКонтакте"));
}

}  // namespace
