// The computer's clock minutes off VK's: the engine learns VK's time from its answers and
// keeps to it wherever it compares with VK's dates (the look-up after a lost answer, when a
// post is due, whether it is far enough ahead to hand to VK).

#include "common/vk_clock.h"
#include "publish/engine_fixture.h"
#include "publish/post_facts.h"

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class VKClockTest : public EngineTest {
protected:
    // VK's clock runs `seconds` ahead of the computer's (negative: behind).
    void SetVKAhead(int seconds) {
        vkAhead = seconds;
        standin->SetTime(now.toSecsSinceEpoch() + vkAhead);
    }
    // Time passes on both clocks alike.
    void Later(int seconds) {
        now = now.addSecs(seconds);
        standin->SetTime(now.toSecsSinceEpoch() + vkAhead);
    }
    // The program speaks to VK before it publishes (its rights check at the start): from then
    // on it knows VK's time.
    void AskVK() {
        ASSERT_TRUE(client.LookUpCommunity("123").ok);
        ASSERT_TRUE(skedlo::VKClockKnown());
        ASSERT_EQ(skedlo::VKClockOffset(), vkAhead);
    }
    // The program ends and starts again: what it learned of VK's clock is gone with it.
    void RestartProgram() {
        skedlo::ResetVKClock();
        Restart();
    }
    qint64 VKNowSecs() const { return now.toSecsSinceEpoch() + vkAhead; }

    int vkAhead = 0;
};

TEST_F(VKClockTest, ALostAnswerThenARestartAnHourLaterLeavesThePostOnTheWallOnce) {
    struct Case {
        const char* name;
        int vkAhead;
        bool asked;  // VK answered before the wall.post
    };
    const Case cases[] = {
        {"the computer two minutes ahead", -120, true},
        {"the computer two minutes behind", 120, true},
        {"the computer ten minutes ahead, its wall.post VK's first answer", -600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skedlo::ResetVKClock();
        standin->ClearRequests();
        SetVKAhead(c.vkAhead);
        if (c.asked) AskVK();
        const QString text = QStringLiteral("Ответ потерян: ") + c.name;
        const QString key = AddPost("123", text, 0, c.vkAhead - 60);  // due by VK's clock
        standin->FailNext("wall.post", {FailureKind::DropAfterHandling, 0, "", 0});
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Publishing);
        // An hour on VK's guid no longer refuses a second copy: only the look-up does.
        Later(3600 + 60);
        RestartProgram();
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Published);
        int copies = 0;
        for (const auto& post : standin->Wall(123))
            copies += QString::fromStdString(post.message) == text;
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);
    }
}

TEST_F(VKClockTest, ADuePostGoesAtItsTimeByVKsClock) {
    struct Case {
        const char* name;
        int vkAhead;
    };
    const Case cases[] = {{"the computer five minutes behind", 300},
                          {"the computer five minutes ahead", -300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skedlo::ResetVKClock();
        SetVKAhead(c.vkAhead);
        AskVK();
        // A minute ahead by VK's clock: by the computer's, four minutes past or six ahead.
        const QString key =
            AddPost("123", QStringLiteral("Ровно в срок: ") + c.name, 0, c.vkAhead + 60);
        const qint64 planned = UnixTimeOf(Post(key));
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Pending) << "not before its time";
        Later(59);
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Pending) << "not before its time";
        Later(1);
        RunTick();
        ASSERT_EQ(Post(key).State, TPostState::Published) << "at its time";
        EXPECT_EQ(Post(key).PublishedAt, planned);
        bool found = false;
        for (const auto& post : standin->Wall(123)) {
            if (QString::number(post.postId) != Post(key).VKPostId) continue;
            found = true;
            EXPECT_EQ(post.date, planned);  // VK dates it with the time the user chose
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(VKClockTest, AHandOffIsTwoMinutesAheadByVKsClock) {
    options.OPT_VKPostponed = true;
    struct Case {
        const char* name;
        int vkAhead;
        int plannedByComputer;  // seconds from the computer's now
        bool handedOff;
    };
    const Case cases[] = {
        // Six minutes ahead by VK's clock, one by the computer's.
        {"the computer five minutes ahead", -300, 60, true},
        // One minute ahead by VK's clock, six by the computer's: too close for VK.
        {"the computer five minutes behind", 300, 360, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skedlo::ResetVKClock();
        standin->ClearRequests();
        SetVKAhead(c.vkAhead);
        AskVK();
        const QString key =
            AddPost("123", QStringLiteral("Передача: ") + c.name, 0, c.plannedByComputer);
        const qint64 planned = UnixTimeOf(Post(key));
        RunTick();
        const auto posts = standin->Requests("/method/wall.post");
        if (c.handedOff) {
            EXPECT_EQ(Post(key).State, TPostState::Postponed);
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0].Param("publish_date"), std::to_string(planned));
        } else {
            EXPECT_EQ(Post(key).State, TPostState::Pending);
            EXPECT_TRUE(posts.empty());
            // It goes at its time by VK's clock, published by the program.
            Later(int(planned - VKNowSecs()));
            RunTick();
            EXPECT_EQ(Post(key).State, TPostState::Published);
            const auto sent = standin->Requests("/method/wall.post");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_FALSE(sent[0].HasParam("publish_date"));
        }
        queue->DelHistoryItem(queue->GetID(key));
        engine->Forget(key);
    }
}

}  // namespace
