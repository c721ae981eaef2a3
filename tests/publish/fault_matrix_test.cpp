// Every step of a publication failing in every way VK fails, through the real engine, the
// real client and the stand-in: never a post without its photos, never one twice, the other
// due post on time, and a queue file that says exactly what VK has.

#include "publish/engine_fixture.h"

#include <QSet>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

struct FaultCase {
    const char* step;
    Failure failure;
    const char* name;
    bool permanent;
};

const FaultCase kCases[] = {
#define SKEDLO_STEP(step, tag)                                                                   \
    FaultCase{step, {FailureKind::VkError, 10, "Internal server error", 0}, tag "_VK10", false}, \
        FaultCase{step, {FailureKind::VkError, 15, "Access denied", 0}, tag "_VK15", true},      \
        FaultCase{step, {FailureKind::HttpStatus, 500, "", 0}, tag "_Http500", false},           \
        FaultCase{step, {FailureKind::Timeout, 0, "", 3000}, tag "_Timeout", false}, FaultCase { \
        step, {FailureKind::Drop, 0, "", 0}, tag "_Dropped", false                               \
    }
    SKEDLO_STEP("photos.getAlbums", "Album"),
    SKEDLO_STEP("photos.getUploadServer", "UploadServer"),
    SKEDLO_STEP("upload", "Upload"),
    SKEDLO_STEP("photos.save", "PhotoSave"),
    SKEDLO_STEP("wall.post", "WallPost"),
#undef SKEDLO_STEP
    // Carried out, and then the answer lost or a failure answered: the wall is looked at
    // before anything is sent again.
    FaultCase{
        "wall.post", {FailureKind::DropAfterHandling, 0, "", 0}, "WallPost_AnswerLost", false},
    FaultCase{"wall.post",
              {FailureKind::VkErrorAfterHandling, 10, "Internal server error", 0},
              "WallPost_VK10AfterItWentOut",
              false},
    FaultCase{"wall.post",
              {FailureKind::HttpStatusAfterHandling, 502, "", 0},
              "WallPost_Http502AfterItWentOut",
              false},
};

bool CarriedOut(const FaultCase& c) {
    return c.failure.kind == FailureKind::DropAfterHandling ||
           c.failure.kind == FailureKind::VkErrorAfterHandling ||
           c.failure.kind == FailureKind::HttpStatusAfterHandling;
}

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultMatrixTest : public EngineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultMatrixTest, NoPostWithoutItsPhotosNoneTwiceAndTheOthersOnTime) {
    const FaultCase& c = GetParam();
    const QString withPhotos = AddPost("123", "Две фотографии\r\nи текст", 2, -60);
    const QString other = AddPost("456", "Другое сообщество", 0, -30);
    standin->FailNext(c.step, c.failure);

    RunTick();  // the earlier post goes first and meets the fault
    const TMyVKItems& first = Post(withPhotos);
    EXPECT_NE(first.State, TPostState::Published) << "the fault went unnoticed";
    EXPECT_FALSE(first.Failure.IsNone());
    RunTick();  // the other due post is not held back
    EXPECT_EQ(Post(other).State, TPostState::Published);
    EXPECT_EQ(standin->Wall(456).size(), 1u);

    // Time passes; the engine retries as it sees fit.
    for (int i = 0; i < 8; ++i) {
        Advance(20);
        RunTick();
    }
    const auto wall = standin->Wall(123);
    if (c.permanent) {
        EXPECT_EQ(Post(withPhotos).State, TPostState::Failed);
        EXPECT_TRUE(wall.empty());
    } else {
        ASSERT_EQ(wall.size(), 1u) << "published twice or not at all";
        EXPECT_EQ(Post(withPhotos).State, TPostState::Published);
        EXPECT_EQ(Post(withPhotos).VKPostId.toLongLong(), wall[0].postId);
    }
    // Whatever reached the wall carries both photos.
    for (const auto& post : wall) {
        const QStringList attachments = QString::fromStdString(post.attachments).split(',');
        EXPECT_EQ(attachments.size(), 2) << post.attachments;
        EXPECT_EQ(QSet<QString>(attachments.begin(), attachments.end()).size(), 2);
    }
    int sentTo123 = 0;
    for (const auto& request : standin->Requests("/method/wall.post")) {
        EXPECT_EQ(QString::fromStdString(request.Param("attachments")).count("photo-"),
                  request.Param("owner_id") == "-123" ? 2 : 0);
        sentTo123 += request.Param("owner_id") == "-123";
    }
    // A wall.post VK carried out is found on the wall, not sent again.
    if (CarriedOut(c)) {
        EXPECT_EQ(sentTo123, 1);
    }

    // The file says exactly what VK has.
    TMyPostHistory saved(options);
    ASSERT_TRUE(saved.LoadHistoryFromFile(QueueFile()).Complete());
    ASSERT_EQ(saved.Count(), 2);
    for (const TMyVKItems& post : saved.Items()) {
        const auto onWall = standin->Wall(post.ClubID.toLongLong());
        if (post.State == TPostState::Published) {
            ASSERT_EQ(onWall.size(), 1u);
            EXPECT_EQ(post.VKPostId.toLongLong(), onWall[0].postId);
            EXPECT_EQ(QString::fromStdString(onWall[0].guid), post.Guid);
        } else {
            EXPECT_TRUE(onWall.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStepEveryFault, FaultMatrixTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
