// The program's calls to VK's API keep to VK's pace of three a second for one user, whatever
// runs at the same time: the engine's jobs, community checks from the editor, a look at the
// postponed posts. The stand-in answers error 6 beyond that pace, as VK does.

#include "vkapi/api_pace.h"
#include "engine_fixture.h"

#include <thread>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

// The most API calls that arrived at the stand-in within one second.
int MostCallsInASecond(const std::vector<vkstandin::RecordedRequest>& requests) {
    std::vector<std::chrono::steady_clock::time_point> calls;
    for (const auto& request : requests)
        if (request.path.rfind("/method/", 0) == 0) calls.push_back(request.at);
    std::sort(calls.begin(), calls.end());
    int most = 0;
    for (size_t first = 0, last = 0; last < calls.size(); ++last) {
        while (calls[last] - calls[first] >= std::chrono::seconds(1)) ++first;
        most = std::max(most, int(last - first + 1));
    }
    return most;
}

class ApiPaceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseStandinProductConfig(*standin, home.Path(), 3);
        standin->SetCallsPerSecond(3);
        TApiPace::Instance().ResetForTesting();
        // A call's wait for its turn counts in its time: room for a queue of them.
        engine->apiTimeouts = {5, 30};
    }
    void TearDown() override {
        TApiPace::Instance().ResetForTesting();
        EngineTest::TearDown();
    }
};

TEST_F(ApiPaceTest, EverythingTogetherStaysWithinThreeCallsASecond) {
    QStringList keys;
    for (int i = 0; i < 10; ++i)
        keys << AddPost(i % 2 ? "123" : "456", QString("Пост %1").arg(i), 1);
    // A community check and a look at the postponed posts, each from a thread of its own with
    // its own client, while the engine publishes.
    std::atomic<bool> done = false;
    auto otherWork = [&](auto call) {
        return std::thread([&, call] {
            TVKClient other;
            other.AccessToken = client.AccessToken;
            other.apiTimeouts = {5, 10};
            for (int i = 0; i < 5 && !done; ++i) call(other);
        });
    };
    std::thread checks = otherWork([](TVKClient& c) { c.LookUpCommunity("club_name"); });
    std::thread lists = otherWork([](TVKClient& c) {
        QList<TVKWallPost> posts;
        TStepFailure failure;
        c.ListPostponed("123", posts, failure);
    });
    for (int round = 0; round < 40; ++round) {
        RunTick();
        bool all = true;
        for (const QString& key : keys) all = all && Post(key).State == TPostState::Published;
        if (all) break;
    }
    done = true;
    checks.join();
    lists.join();
    for (const QString& key : keys) EXPECT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(standin->TooManyRequestsAnswered(), 0);
    EXPECT_LE(MostCallsInASecond(standin->Requests()), 3);
}

TEST_F(ApiPaceTest, AfterTooManyRequestsThePaceSlowsToTwoASecond) {
    standin->FailNext("groups.getById",
                      {FailureKind::VkError, 6, "Too many requests per second", 0});
    EXPECT_FALSE(client.LookUpCommunity("club_name").ok);
    standin->ClearRequests();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(client.LookUpCommunity("club_name").ok);
    const auto calls = standin->Requests("/method/groups.getById");
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 1; i < calls.size(); ++i) {
        // Arrivals may bunch by a few milliseconds; the turns are half a second apart.
        EXPECT_GE(calls[i].at - calls[i - 1].at, std::chrono::milliseconds(450)) << i;
    }
}

TEST_F(ApiPaceTest, UploadsDoNotWaitForTheApisPace) {
    // A post of ten photos: two uploads, and only five API calls besides the album's.
    const QString key = AddPost("123", "Десять фото", 10);
    RunTick();
    ASSERT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(standin->Requests("/upload.php").size(), 2u);
    size_t apiCalls = 0;
    for (const auto& request : standin->Requests())
        if (request.path.rfind("/method/", 0) == 0 && request.path != "/method/photos.getAlbums")
            ++apiCalls;
    EXPECT_EQ(apiCalls, 5u);
    EXPECT_EQ(standin->TooManyRequestsAnswered(), 0);
}

}  // namespace
