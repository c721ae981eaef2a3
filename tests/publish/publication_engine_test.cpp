// The publication engine's rules, against the stand-in: what happens at a restart, which
// failures wait for whom, and what is checked before anything is uploaded.

#include "publish/engine_fixture.h"

#include <QSignalSpy>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

// A post the program was publishing when it was stopped.
class RestartTest : public EngineTest {
protected:
    QString AddPublishing(const QString& text) {
        const QString key = AddPost("123", text);
        TMyVKItems* item = queue->Find(key);
        item->State = TPostState::Publishing;
        item->AttemptTime = now.toSecsSinceEpoch() - 5;
        Save();
        return key;
    }
};

TEST_F(RestartTest, APostFoundPublishingThatVKHasIsMarkedPublishedNotSentAgain) {
    const QString key = AddPublishing("Уже на стене\r\nвторая строка");
    // VK got the wall.post before the program stopped (its line ends come back as "\n").
    ASSERT_TRUE(
        client
            .PostToWall(
                {"123", "Уже на стене\nвторая строка", {}, "", false, false, "an older guid"})
            .ok);
    standin->ClearRequests();
    Restart();
    RunTick();
    EXPECT_EQ(standin->Requests("/method/wall.get").size(), 1u);
    EXPECT_EQ(standin->Requests("/method/wall.get")[0].Param("filter"), "all");
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    EXPECT_EQ(Post(queue->Item(0).IDx).State, TPostState::Published);
    EXPECT_EQ(queue->Item(0).VKPostId, "4521");
    EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(QueueFile())).contains("VKPost_S:4521:VKPost_E"));
    (void)key;
}

TEST_F(RestartTest, APostNotOnTheWallIsSentAgainWithItsGuid) {
    AddPublishing("Не дошёл");
    // A post with the same text from long before the attempt is another one.
    standin->SetTime(now.toSecsSinceEpoch() - 3600);
    ASSERT_TRUE(client.PostToWall({"123", "Не дошёл", {}, "", false, false, "old"}).ok);
    standin->SetTime(now.toSecsSinceEpoch());
    const QString guid = queue->Item(0).Guid;
    Restart();
    RunTick();
    const auto posts = standin->Requests("/method/wall.post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(QString::fromStdString(posts[1].Param("guid")), guid);
    EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    EXPECT_EQ(queue->Item(0).VKPostId, "4522");
}

TEST_F(RestartTest, UntilVKHasAnsweredThePostIsNeverSent) {
    AddPublishing("Неизвестно");
    Restart();
    engine->SetToken({});  // signed out: nothing is asked, nothing sent
    RunTick();
    EXPECT_TRUE(standin->Requests().empty());
    engine->SetToken(client.AccessToken);
    standin->FailNext("wall.get", {FailureKind::Drop, 0, "", 0});
    RunTick();
    EXPECT_EQ(queue->Item(0).State, TPostState::Publishing);
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    Advance(10);
    RunTick();
    EXPECT_EQ(queue->Item(0).State, TPostState::Published);
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);
}

TEST_F(RestartTest, PhotosAlreadyUploadedAreUsedAgainAfterARestart) {
    const QString key = AddPost("123", "Семь фото", 7);
    // The second batch's upload server fails: the first five photos are on VK already.
    standin->FailNext("photos.getUploadServer", {FailureKind::None, 0, "", 0});
    standin->FailNext("photos.getUploadServer", {FailureKind::HttpStatus, 503, "", 0});
    RunTick();
    EXPECT_EQ(Post(key).PhotoIds.size(), 5);
    EXPECT_EQ(standin->UploadCount(), 5);
    Restart();
    ASSERT_EQ(queue->Item(0).PhotoIds.size(), 5);  // kept in the file
    RunTick();
    EXPECT_EQ(standin->UploadCount(), 7);  // nothing uploaded twice
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(QString::fromStdString(standin->Wall(123)[0].attachments).count("photo-123_"), 7);
}

class EngineRulesTest : public EngineTest {};

TEST_F(EngineRulesTest, WhatVKWouldRefuseFailsThePostBeforeAnyUpload) {
    QImage(4, 4, QImage::Format_RGB32).save(home.Path() + "/p.bmp", "BMP");
    // PNGs whose headers say 10,000 × 5,000 pixels and 4,200 × 200.
    static const char huge[] =
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x27\x10\0\0\x13\x88\x08\x02\0\0\0";
    static const char strip[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x10\x68\0\0\0\xc8\x08\x02\0\0\0";
    WriteFileBytes(home.Path() + "/huge.png", QByteArray(huge, sizeof huge - 1));
    WriteFileBytes(home.Path() + "/strip.png", QByteArray(strip, sizeof strip - 1));
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven << Photo(QString("e%1.png").arg(i));
    struct Case {
        QString club;
        QStringList files;
        QString reason;
        QString text = "text";
    };
    const Case cases[] = {
        {"123", {home.Path() + "/gone.jpg"}, "Нет файла фото «gone.jpg»"},
        // A text from a loaded file, longer than VK takes: its photo is never uploaded.
        {"123",
         {Photo("long.png")},
         "текст длиннее 16 384 знаков — ВКонтакте не примет",
         QString(16385, u'я')},
        {"123", {home.Path() + "/p.bmp"}, "Фото «p.bmp» не в формате JPG, PNG или GIF"},
        {"123",
         {home.Path() + "/huge.png"},
         "Фото «huge.png» слишком велико: 10000×5000 точек (ширина и высота вместе — не больше "
         "14 000)"},
        {"123",
         {home.Path() + "/strip.png"},
         "Фото «strip.png» слишком вытянуто: 4200×200 точек (длинная сторона — не больше 20 "
         "коротких)"},
        {"123", eleven, "больше 10 фото и видео — ВКонтакте не примет"},
        {"", {}, "Не указано сообщество"},
        {"club_name", {}, "Сообщество указано неверно"},
    };
    QSignalSpy failed(engine.get(), &PublicationEngine::postFailed);
    for (const Case& c : cases) {
        TMyVKItems item;
        item.ClubID = c.club;
        item.UserDate = now.date().addDays(-1);
        item.UserMSG = c.text;
        for (const QString& file : c.files) item.UserAttach << TVKAttaches{"photo", file, "", ""};
        const QString key = queue->AddHistoryItem(item);
        RunTick();
        EXPECT_EQ(Post(key).State, TPostState::Failed) << c.reason.toStdString();
        EXPECT_EQ(FailureReason(Post(key).Failure), c.reason);
    }
    EXPECT_EQ(failed.size(), int(std::size(cases)));  // one notice each
    EXPECT_TRUE(standin->Requests("/upload.php").empty());
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
}

TEST_F(EngineRulesTest, PostsWithMorePhotosThanVKTakesFailAsTheyComeIn) {
    // A loaded file or a drop: the post fails at once, not when its time comes; one still
    // ahead, with its audio, is left alone at ten photos.
    const QString over = AddPost("123", "eleven", 11, 3600);
    const QString ten = AddPost("123", "ten", 10, 3600);
    TMyVKItems& item = queue->ItemAt(queue->GetID(ten));
    item.UserAttach << TVKAttaches{"audio", "", "audio-1_2", "song"};
    Save();
    Restart();
    engine->FailUnacceptable();
    EXPECT_EQ(Post(over).State, TPostState::Failed);
    EXPECT_EQ(FailureReason(Post(over).Failure), "больше 10 фото и видео — ВКонтакте не примет");
    EXPECT_EQ(Post(ten).State, TPostState::Pending);
    Advance(3700);
    RunTick();
    EXPECT_EQ(Post(ten).State, TPostState::Published);
    EXPECT_EQ(standin->Requests("/upload.php").size(), 2u);  // ten photos, two requests
}

TEST_F(EngineRulesTest, APhotoWithoutFileOrVKIdFailsThePost) {
    TMyVKItems item;
    item.ClubID = "123";
    item.UserDate = now.date().addDays(-1);
    item.UserMSG = "text";
    item.UserAttach = {{"photo", "", "", ""}};
    const QString key = queue->AddHistoryItem(item);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Failed);
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
}

TEST_F(EngineRulesTest, FloodControlHoldsEveryPublicationForThePause) {
    const QString a = AddPost("123", "first", 0, -60);
    const QString b = AddPost("456", "second", 0, -30);
    standin->FailNext("wall.post", {FailureKind::VkError, 9, "Flood control", 0});
    RunTick();
    EXPECT_EQ(Post(a).State, TPostState::Pending);
    RunTick();  // within the pause: the account is held, the other post waits too
    EXPECT_TRUE(standin->Wall(456).empty());
    Advance(5);
    RunTick();
    RunTick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(standin->Wall(456).size(), 1u);
    (void)b;
}

TEST_F(EngineRulesTest, ACaptchaFailsThePostWithAPlainReason) {
    const QString key = AddPost("123", "text");
    standin->FailNext("wall.post", {FailureKind::VkError, 14, "Captcha needed", 0});
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Failed);
    EXPECT_EQ(FailureReason(Post(key).Failure), "ВКонтакте просит капчу — опубликуйте позже");
    EXPECT_EQ(Post(key).Failure.vkMessage, "Ошибка VK 14: Captcha needed");
    Advance(3600);
    RunTick();
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);
    EXPECT_TRUE(engine->PublishNow(key));  // the user's word
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
}

TEST_F(EngineRulesTest, AHeldPostWaitsWhileTheOthersGo) {
    const QString held = AddPost("123", "being edited", 0, -60);
    AddPost("456", "free", 0, -30);
    engine->Hold(held);
    RunTick();
    RunTick();
    EXPECT_TRUE(standin->Wall(123).empty());
    EXPECT_EQ(standin->Wall(456).size(), 1u);
    engine->Release(held);
    RunTick();
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(EngineRulesTest, ALongCyrillicPostGoesInTheFormBody) {
    QString text;
    while (text.size() < 15000) text += QStringLiteral("Длинный русский текст записи. ");
    const QString key = AddPost("123", text);
    RunTick();
    EXPECT_EQ(Post(key).State, TPostState::Published);
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(QString::fromStdString(standin->Wall(123)[0].message), text);
    EXPECT_EQ(standin->Requests("/method/wall.post")[0].target, "/method/wall.post");
}

}  // namespace

// The program saves the queue off the window's thread: the post goes out only once the save
// of its "publishing" mark has ended well.
TEST_F(EngineRulesTest, WithSavesOffTheWindowThreadTheMarkIsOnDiskBeforeThePostGoes) {
    std::vector<std::function<void(const QString&)>> saves;
    engine->SetSaveLater(
        [&saves](std::function<void(const QString&)> done) { saves.push_back(std::move(done)); });
    const QString key = AddPost("123", "Отметка на диске");
    engine->Tick();
    QApplication::processEvents();
    ASSERT_EQ(saves.size(), 1u);  // the mark's save, not yet ended
    EXPECT_TRUE(engine->IsBusyWith(key));
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    // The disk is full: nothing goes, the post waits for a later try.
    saves[0]("Не удалось записать файл: на диске нет места");
    RunTick();
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    EXPECT_EQ(Post(key).State, TPostState::Pending);
    EXPECT_EQ(FailureReason(Post(key).Failure), "Очередь не сохраняется — публикация отложена");

    Advance(600);
    saves.clear();
    engine->Tick();
    ASSERT_FALSE(saves.empty());
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    std::exchange(saves.back(), nullptr)({});
    QElapsedTimer timer;
    timer.start();
    while (Post(key).State != TPostState::Published && timer.elapsed() < 10000) {
        for (size_t i = 0; i < saves.size(); ++i)
            if (saves[i]) std::exchange(saves[i], nullptr)({});
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(Post(key).State, TPostState::Published);
    EXPECT_EQ(standin->Requests("/method/wall.post").size(), 1u);
}
