// The publishing tick of the main window against the local VK stand-in.

#include "common/clock.h"
#include "main/main_window_fixture.h"
#include "ui/common/user_prompts.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

// Entries are queued with Add and get the keys "0", "1" and so on in that order. Publication is
// driven by Tick, and time moves only when a test changes now.
class PublishingTest : public MainWindowOnStandinTest {
protected:
    // One tick of the publishing timer.
    void Tick() {
        // With a zero interval the timer fires as soon as events are processed, whatever its usual
        // period.
        form->TimerSend->setInterval(0);
        form->TimerSend->start();
        QElapsedTimer timer;
        timer.start();
        // Counted before the events run, so that a request sent by this tick is noticed.
        const auto before = standin->Requests().size();
        while (timer.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            // The wait ends when something was sent and the publication is over, or on the next
            // line after 300 ms without a request, which is taken to mean that nothing was to be
            // sent. Five seconds bound the rest.
            if (standin->Requests().size() != before && !form->IsPublishing()) break;
            if (timer.elapsed() > 300 && standin->Requests().size() == before) break;
        }
        form->TimerSend->stop();
    }
    // Gives the entry a photo, so its publication pauses and lets window events run.
    void AttachPhotoTo(const QString& key) {
        // A changed copy is written back under the same key, so the entry keeps its place in the
        // queue.
        TMyVKItems item = form->VKHistory->Item(form->VKHistory->GetID(key));
        const QString photo = home.Path() + "/photo.png";
        QImage(4, 4, QImage::Format_RGB32).save(photo);
        item.UserAttach = {{"photo", photo, "", ""}};
        form->VKHistory->UpdateHistoryItem(key, item);
    }
    std::vector<std::string> WallTexts(int64_t club) {
        std::vector<std::string> texts;
        for (const auto& post : standin->Wall(club)) texts.push_back(post.message);
        return texts;
    }
};

TEST_F(PublishingTest, DuePostsGoOutOnePerTickInQueueOrder) {
    Add("123", now.addDays(1), "future");
    Add("123", now, "second due");  // due this very second
    // Planned two days earlier than the entry above and still published after it: the place in the
    // queue decides, not the planned time.
    Add("123", now.addDays(-2), "third due");
    Tick();
    EXPECT_EQ(WallTexts(123), std::vector<std::string>{"second due"});
    EXPECT_TRUE(form->VKHistory->Item(1).Send);
    Tick();
    EXPECT_EQ(WallTexts(123), (std::vector<std::string>{"second due", "third due"}));
    Tick();
    EXPECT_EQ(standin->Wall(123).size(), 2u);  // the future post stays
    EXPECT_FALSE(form->VKHistory->Item(0).Send);
}

TEST_F(PublishingTest, AFailedPostWaitsAGrowingPauseAndHoldsTheQueue) {
    Add("123", now.addSecs(-60), "refused first");
    Add("123", now.addSecs(-30), "behind it");
    // The 2 makes the next two calls of wall.post fail; the third goes through.
    standin->FailNext("wall.post", {FailureKind::VkError, 214, "Access to adding post denied", 0},
                      2);
    Tick();
    EXPECT_FALSE(form->VKHistory->Item(0).Send);
    EXPECT_EQ(form->FailureOf("0"), QStringLiteral("Ошибка VK 214: Access to adding post denied"));
    const auto attempts = [this] { return standin->Requests("/method/wall.post").size(); };
    EXPECT_EQ(attempts(), 1u);
    Tick();  // within the 5 s pause: nothing is tried, the post behind waits too
    EXPECT_EQ(attempts(), 1u);
    now = now.addSecs(5);
    Tick();
    EXPECT_EQ(attempts(), 2u);  // refused again: now 10 s
    // The second refusal came at 12:00:05, so the next try is allowed from 12:00:15. This is
    // 12:00:14, one second short.
    now = now.addSecs(9);
    Tick();
    EXPECT_EQ(attempts(), 2u);
    now = now.addSecs(1);
    Tick();
    EXPECT_EQ(attempts(), 3u);
    EXPECT_TRUE(form->VKHistory->Item(0).Send);
    // Success also clears the remembered error.
    EXPECT_TRUE(form->FailureOf("0").isEmpty());
    Tick();
    EXPECT_EQ(WallTexts(123), (std::vector<std::string>{"refused first", "behind it"}));
}

TEST_F(PublishingTest, DelOnSendRemovesThePublishedPost) {
    form->Options.OPT_DelOnSend = true;
    Add("123", now.addDays(1), "future");
    Add("123", now.addSecs(-1), "due");
    Tick();
    ASSERT_EQ(form->VKHistory->Count(), 1);
    EXPECT_EQ(form->VKHistory->Item(0).UserMSG, "future");
}

TEST_F(PublishingTest, NoSecondPublicationWhileOneRuns) {
    Add("123", now.addSecs(-1), "due, with a photo");
    AttachPhotoTo("0");
    client.photoPauseMs = 400;  // window events run during the pause after the photo
    int nestedCalls = 0;
    bool nestedRefused = true;
    // Fires inside Tick, halfway through the 400 ms pause. The call must be refused while
    // IsPublishing is true, so that the refusal can be put down to the running publication. The
    // counter shows that the lambda ran at all, since nestedRefused starts as true.
    QTimer::singleShot(200, form.get(), [&] {
        ++nestedCalls;
        nestedRefused = !form->PublishEntry("0") && form->IsPublishing();
    });
    Tick();
    EXPECT_EQ(nestedCalls, 1);
    EXPECT_TRUE(nestedRefused);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_FALSE(form->IsPublishing());
}

TEST_F(PublishingTest, AnExitDuringAPublicationWaitsForItAndSavesItAsSent) {
    form->Options.OPT_SaveOnClose = true;
    Add("123", now.addSecs(-1), "due, with a photo");
    AttachPhotoTo("0");
    client.photoPauseMs = 400;
    QSignalSpy closed(form.get(), &TMainForm::closed);
    QTimer::singleShot(200, form.get(), [this] { form->CloseForTermination(); });
    Tick();
    // The window may close during Tick or later, but not while the publication is still running.
    EXPECT_TRUE(closed.isEmpty() || !form->IsPublishing());
    QElapsedTimer timer;
    timer.start();
    while (closed.isEmpty() && timer.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(closed.size(), 1);
    // The sent mark in the file shows that the queue was saved after the publication ended and not
    // when the exit was asked for.
    EXPECT_TRUE(ReadFileBytes(home.DataDir() + "history.dat").contains("Send_S:-1:Send_E"));
}

}  // namespace
