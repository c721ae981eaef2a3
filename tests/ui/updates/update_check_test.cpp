#include "ui/updates/update_check.h"
#include "common/clock.h"
#include "common/delphi_datetime.h"
#include "common/settings_store.h"
#include "support/recording_prompts.h"
#include "ui/main/main_window.h"
#include "ui/updates/form_about.h"
#include "ui/updates/form_updates.h"
#include "vkapi/standin_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {

// A fixed moment in whole seconds, so a date written to the settings and read back can be compared
// exactly.
const QDateTime kNow(QDate(2026, 12, 14), QTime(12, 0));

class UpdateRulesTest : public TempHomeTest {
protected:
    void SetUp() override {
        skedlo::SetClockForTesting([] { return kNow; });
    }
};

TEST_F(UpdateRulesTest, SixDaysMakeACheckDue) {
    struct Case {
        QDateTime last;
        bool due;
    };
    // The limit is six full days, counted in either direction. The first case is 5 * 24 + 23 = 143
    // hours old, one hour short of 144, and is not due; exactly six days is.
    const Case cases[] = {
        {kNow.addSecs(-(5 * 24 + 23) * 3600), false},
        {kNow.addDays(-6), true},
        {kNow.addDays(-30), true},
        {kNow.addDays(6), true},  // six days ahead counts as well
        {kNow, false},
    };
    for (const Case& c : cases) {
        WriteRegDate("LastUpdate", c.last);
        EXPECT_EQ(IsUpdateDue(), c.due) << c.last.toString().toStdString();
    }
    // Wipes the date left by the loop. A first run is therefore not due, and its six days are
    // counted from now.
    home.WriteSettings({});
    EXPECT_FALSE(IsUpdateDue());  // missing: stored as now
    EXPECT_EQ(ReadRegDate("LastUpdate"), kNow);
}

// With nothing stored the counter already reads 1, so the first increment gives 2.
TEST_F(UpdateRulesTest, TheRunCounter) {
    EXPECT_EQ(ReadCountRuns(), 1);
    IncCountRuns();
    EXPECT_EQ(ReadCountRuns(), 2);
    IncCountRuns();
    EXPECT_EQ(ReadCountRuns(), 3);
    home.WriteSettings({"CountRuns=sz:7"});
    EXPECT_EQ(ReadCountRuns(), 1);  // another kind reads as 1, on every run
    IncCountRuns();
    EXPECT_EQ(ReadCountRuns(), 1);
}

TEST_F(UpdateRulesTest, TheDescriptionFile) {
    struct Case {
        QByteArray content;
        TUpdateDescription::Verdict verdict;
    };
    // The first line must be a whole number above the program's own build, 400 here: "401,5" is
    // not newer, though its value would be larger. Four lines of text must follow it; with two the
    // verdict is NewerButShort, and a fifth is ignored. Both kinds of line ending are accepted.
    const Case cases[] = {
        {"401\r\nодин\r\nдва\r\nтри\r\nчетыре\r\nignored\r\n", TUpdateDescription::Newer},
        {"400\na\nb\nc\nd", TUpdateDescription::NotNewer},
        {"4.1\na\nb\nc\nd", TUpdateDescription::NotNewer},
        {"401,5\na\nb\nc\nd", TUpdateDescription::NotNewer},
        {"401\na\nb", TUpdateDescription::NewerButShort},
        {"", TUpdateDescription::Empty},
    };
    const QString path = home.Path() + "/updates.txt";
    for (const Case& c : cases) {
        WriteFileBytes(path, c.content);
        EXPECT_EQ(ReadUpdateDescription(path).verdict, c.verdict) << c.content.constData();
    }
    WriteFileBytes(path, "401\r\nодин\r\nдва\r\nтри\r\nчетыре\r\n");
    // The build number is not among the lines, and no carriage return is left at their ends.
    EXPECT_EQ(ReadUpdateDescription(path).lines, (QStringList{"один", "два", "три", "четыре"}));
    // A missing file is told apart from an empty one, which is what a failed download leaves
    // behind.
    EXPECT_EQ(ReadUpdateDescription(home.Path() + "/missing.txt").verdict,
              TUpdateDescription::Unreadable);
}

class UpdateCheckTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // The maker's host is the stand-in's plain HTTP side.
        WriteFileBytes(productFile, ReadFileBytes(productFile) + "MakerFreeHost=" +
                                        QByteArray::fromStdString(standin->HttpHost()) + "\n");
        SetProductConfigFile(productFile);
        form = std::make_unique<TMainForm>(client);
        // The tests process events while they wait, and a running timer could fire then and start
        // work of its own.
        form->Controller().TimerSend->stop();
        form->TimerDialogs->stop();
        form->TimerUpdate->stop();
    }
    void TearDown() override {
        // The window goes first, because it was made with the client that the base fixture
        // provides.
        form.reset();
        StandinTest::TearDown();
    }
    // Runs one check and waits for its completion step.
    void Check(bool silent) {
        // A test may run several checks, and the messages it looks at must come from the last one.
        answers.messages.clear();
        form->StartUpdateCheck(silent);
        QElapsedTimer timer;
        timer.start();
        const auto before = standin->Requests("/appupd/skedloupd.txt").size();
        while (timer.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            // Seeing the request is too early, as the answer has still to be received and handled.
            // The wait ends when the form has no TDownLoader child left. Running out of the ten
            // seconds does not fail here; the expectations after the call have to show it.
            if (standin->Requests("/appupd/skedloupd.txt").size() > before &&
                form->findChildren<TDownLoader*>().isEmpty())
                break;
        }
        QApplication::processEvents();
    }
    RecordingPrompts answers;
    std::unique_ptr<TMainForm> form;
};

TEST_F(UpdateCheckTest, ANewerBuildOpensTheDialogWithItsFourLines) {
    standin->SetUpdateFile("401\r\nБыстрее\r\nНадёжнее\r\nКрасивее\r\nБесплатно\r\n");
    // Even a silent check opens the dialog when there is a newer build; silence only holds back
    // the message that there is none.
    Check(true);
    ASSERT_TRUE(form->FormUpdates->isVisible());
    EXPECT_EQ(form->FormUpdates->windowTitle(), "Доступна новая версия");  // not the about box's
    EXPECT_EQ(form->FormUpdates->LabelUpdate1->text(), "Быстрее");
    EXPECT_EQ(form->FormUpdates->LabelUpdate4->text(), "Бесплатно");
    EXPECT_EQ(form->FormUpdates->LabelFXTop->text(), "Skedlo");
    EXPECT_TRUE(answers.messages.isEmpty());
    // The download is kept byte for byte, with its number line and line endings.
    EXPECT_EQ(ReadFileBytes(UpdateDescriptionPath()),
              "401\r\nБыстрее\r\nНадёжнее\r\nКрасивее\r\nБесплатно\r\n");
}

TEST_F(UpdateCheckTest, TheSameBuildIsReportedOnlyWhenAskedFor) {
    standin->SetUpdateFile("400\na\nb\nc\nd\n");
    Check(true);
    EXPECT_TRUE(answers.messages.isEmpty());
    Check(false);
    EXPECT_EQ(answers.messages, QStringList{"Вы используете последнюю версию программы"});
    // The dialog is made only when there is something new to show.
    EXPECT_TRUE(form->FormUpdates == nullptr || !form->FormUpdates->isVisible());
}

TEST_F(UpdateCheckTest, TheDownloadSetsLastUpdateAndAnErrorLeavesAnEmptyFile) {
    skedlo::SetClockForTesting([] { return kNow; });
    standin->FailNext("updates", {vkstandin::FailureKind::HttpStatus, 404, "", 0});
    Check(false);
    // The date is set although the download failed, so by the six-day rule the next check is not
    // due at once.
    EXPECT_EQ(ReadRegDate("LastUpdate"), kNow);
    EXPECT_TRUE(QFileInfo::exists(UpdateDescriptionPath()));
    EXPECT_EQ(QFileInfo(UpdateDescriptionPath()).size(), 0);
    EXPECT_TRUE(answers.messages.isEmpty());  // an empty file: nothing, even when asked for
}

TEST_F(UpdateCheckTest, AnExitDuringTheDownloadEndsCleanlyAndAtOnce) {
    standin->FailNext("updates", {vkstandin::FailureKind::Timeout, 0, "", 3000});
    form->StartUpdateCheck(true);
    QElapsedTimer timer;
    timer.start();
    // Waits until the request has arrived, so that the exit happens in the middle of a download
    // and not before it.
    while (standin->Requests("/appupd/skedloupd.txt").empty() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(form->findChildren<TDownLoader*>().isEmpty());  // still downloading
    // Started afresh, so the limit below covers the exit and the window's destruction alone.
    timer.restart();
    form->NI_CloseClick();
    // TearDown resets the pointer again, which does nothing once it is empty.
    form.reset();  // the window goes while the download runs: no abort
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(AboutDialogTest, ShowsNameVersionAndAuthor) {
    TempHome home;
    WriteFileBytes(home.Path() + "/p.conf",
                   "AuthorCaption=Автор\nAuthorLine=© Orvane Software, 2026\n");
    // Set before the dialog is made, because its labels are read straight after construction. The
    // caption and the line from the file are joined with a colon and a space.
    SetProductConfigFile(home.Path() + "/p.conf");
    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), "О программе...");
    EXPECT_EQ(about.ProgrammLabel->text(), "Skedlo");
    EXPECT_EQ(about.VersionLabel->text(), "Версия программы: 4.0");
    EXPECT_EQ(about.AuthorLabel->text(), "Автор: © Orvane Software, 2026");
    EXPECT_TRUE(about.InfoLabel->text().startsWith("Skedlo - современная и удобная БЕСПЛАТНАЯ"));
    EXPECT_TRUE(about.SiteLabel->text().contains("Сайт программы"));
    EXPECT_TRUE(about.SupportLabel->text().contains("Техническая поддержка"));
}

}  // namespace
