#include "queue/post_history.h"
#include "vkapi/photo_check.h"
#include "vkapi/standin_fixture.h"

#include <QImage>

#include <algorithm>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

class VkClientTest : public StandinTest {
protected:
    QString Photo(const QString& name, QSize size = {8, 8}) {
        const QString path = home.Path() + "/" + name;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path, "JPG");
        return path;
    }
    TVKAttaches PhotoAttach(const QString& path) { return {"photo", path, "", ""}; }
    vkstandin::RecordedRequest LastWallPost() {
        const auto posts = standin->Requests("/method/wall.post");
        return posts.empty() ? vkstandin::RecordedRequest{} : posts.back();
    }
    bool NoTokenInLog() const {
        for (const QString& line : log.LogLines()) {
            if (line.contains("standin-token") || line.contains("vk1.a.issued")) return false;
        }
        return true;
    }
};

TEST(ExtractTokenTest, TakesTheTokenOutOfTheRedirectAddress) {
    struct Case {
        const char* url;
        const char* token;
    };
    const Case cases[] = {
        {"https://oauth.vk.com/blank.html#access_token=vk1.a.XYZ&expires_in=0&user_id=1&state=s",
         "vk1.a.XYZ"},
        {"https://oauth.vk.com/blank.html#access_token=abc&user_id=1", "abc&user_id=1"},
        {"https://oauth.vk.com/blank.html#error=access_denied&state=s", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        QString token = "old";
        TVKClient::ExtractTokenFromURL(QString::fromLatin1(c.url), token);
        EXPECT_EQ(token, QString::fromLatin1(c.token)) << c.url;
    }
}

TEST_F(VkClientTest, ATextPostCarriesItsFieldsEncodedWithVersionTokenAndGuid) {
    options.OPT_SendByGroup = true;
    const QString message = "Привет, мир! a+b=c & d #тег\r\nвторая строка 100%";
    ASSERT_TRUE(client.VK_AddPost("123", message, {}, "", false, "guid-1"));
    const auto request = LastWallPost();
    EXPECT_TRUE(request.https);
    // The parameters travel in the body, never in the address.
    EXPECT_TRUE(request.formBody);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/method/wall.post");
    EXPECT_EQ(request.Param("owner_id"), "-123");
    EXPECT_EQ(request.Param("from_group"), "1");
    EXPECT_EQ(QString::fromStdString(request.Param("message")), message);
    EXPECT_TRUE(request.HasParam("attachments"));
    EXPECT_EQ(request.Param("attachments"), "");
    EXPECT_EQ(request.Param("signed"), "0");
    EXPECT_EQ(request.Param("guid"), "guid-1");
    EXPECT_EQ(request.Param("v"), "5.199");
    EXPECT_EQ(request.Param("access_token"), "vk1.a.standin-token");
    ASSERT_EQ(standin->Wall(123).size(), 1u);
    EXPECT_EQ(QString::fromStdString(standin->Wall(123)[0].message), message);
    EXPECT_TRUE(client.LastPostOK);
    EXPECT_TRUE(Logged(" - VK_AddPost start"));
    EXPECT_TRUE(Logged(" - LastAttach load ok"));
    EXPECT_TRUE(Logged("Вызов «wall.post»: выполнен, запись ВКонтакте "));
    EXPECT_TRUE(Logged(" - VK_AddPost finish"));
    EXPECT_TRUE(NoTokenInLog());
}

TEST_F(VkClientTest, ALinkAloneIsTheAttachmentList) {
    options.OPT_SendByGroup = false;  // from the user's own page
    ASSERT_TRUE(client.VK_AddPost("123", "", {}, "https://example.org/a?b=1&c=2", true));
    EXPECT_EQ(LastWallPost().Param("attachments"), "https://example.org/a?b=1&c=2");
    EXPECT_EQ(LastWallPost().Param("signed"), "1");
    EXPECT_EQ(LastWallPost().Param("from_group"), "0");
}

TEST_F(VkClientTest, TwoPhotosAndALink) {
    const TVKAttachesArr attaches = {PhotoAttach(Photo("one.jpg")), PhotoAttach(Photo("two.jpg"))};
    ASSERT_TRUE(client.VK_AddPost("123", "photos", attaches, "https://example.org", false, "g2"));
    const std::string list = LastWallPost().Param("attachments");
    EXPECT_EQ(list.rfind("photo-123_", 0), 0u) << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 2) << list;
    EXPECT_TRUE(QString::fromStdString(list).endsWith(",https://example.org"));
    EXPECT_EQ(standin->UploadCount(), 2);
    const auto uploads = standin->Requests("/upload.php");
    ASSERT_EQ(uploads.size(), 1u);  // both in one request
    EXPECT_EQ(uploads[0].fileField, "file1");
    EXPECT_EQ(uploads[0].fileName, "one.jpg");
    EXPECT_EQ(uploads[0].fileNames, (std::vector<std::string>{"one.jpg", "two.jpg"}));
    EXPECT_EQ(standin->Requests("/method/photos.getAlbums").size(), 1u);  // once per community
    EXPECT_TRUE(Logged(" - LastAttach save ok"));
    EXPECT_TRUE(client.LastAttach.isEmpty());  // cleared by the success
}

TEST_F(VkClientTest, APostIsNeverPublishedWithoutItsPhotos) {
    // A photo that is gone, one the upload server refuses, and one that is no image VK takes:
    // each fails the post before anything reaches the wall.
    const QString text = home.Path() + "/notes.jpg";
    WriteFileBytes(text, "not an image at all");
    struct Case {
        TVKAttachesArr attaches;
        QString reason;
    };
    // Refused as a pair, then "a.jpg" on its own.
    standin->FailNext("upload", {FailureKind::EmptyPhotosList, 0, "", 0}, 2);
    const Case cases[] = {
        {{PhotoAttach(home.Path() + "/deleted.jpg"), {"audio", "", "audio-1_2", "song"}},
         "Нет файла фото «deleted.jpg»"},
        {{PhotoAttach(Photo("a.jpg")), PhotoAttach(Photo("b.jpg"))},
         "ВКонтакте не принял фото «a.jpg»"},
        {{PhotoAttach(text)}, "Фото «notes.jpg» не в формате JPG, PNG или GIF"},
        {{PhotoAttach(Photo("ok.jpg")), PhotoAttach(Photo("strip.jpg", {420, 20}))},
         "Фото «strip.jpg» слишком вытянуто: 420×20 точек (длинная сторона — не больше 20 "
         "коротких)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(client.VK_AddPost("123", "x", c.attaches, "", false));
        EXPECT_TRUE(Logged(" - ERR Запись не опубликована: " + c.reason)) << c.reason.toStdString();
    }
    EXPECT_TRUE(standin->Requests("/method/wall.post").empty());
    EXPECT_TRUE(standin->Requests("/method/photos.save").empty());  // refused uploads are not saved
}

TEST_F(VkClientTest, PhotosGoUpFiveToARequestInTheirOrder) {
    TVKAttachesArr attaches;
    std::vector<std::string> names;
    for (int i = 1; i <= 7; ++i) {
        names.push_back(QString("p%1.jpg").arg(i).toStdString());
        attaches << PhotoAttach(Photo(QString::fromStdString(names.back())));
    }
    attaches.insert(3, {"audio", "", "audio-1_2", "song"});
    ASSERT_TRUE(client.VK_AddPost("123", "seven", attaches, "", false, "g7"));
    const auto uploads = standin->Requests("/upload.php");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].fileNames, std::vector<std::string>(names.begin(), names.begin() + 5));
    EXPECT_EQ(uploads[1].fileNames, std::vector<std::string>(names.begin() + 5, names.end()));
    EXPECT_EQ(standin->Requests("/method/photos.getUploadServer").size(), 2u);
    EXPECT_EQ(standin->Requests("/method/photos.save").size(), 2u);
    // VK numbers the saved photos in the order of the files: the post lists them so, with
    // the audio where the user put it.
    const QStringList list = QString::fromStdString(LastWallPost().Param("attachments")).split(',');
    ASSERT_EQ(list.size(), 8);
    EXPECT_EQ(list[3], "audio-1_2");
    QList<int> ids;
    for (const QString& item : list)
        if (item.startsWith("photo-123_")) ids << item.mid(10).toInt();
    ASSERT_EQ(ids.size(), 7);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << list.join(',').toStdString();
}

TEST_F(VkClientTest, WhenVKTakesFewerPhotosThanItWasSentEachGoesAlone) {
    struct Case {
        const char* what;
        Failure failure;
    };
    const Case cases[] = {
        {"one file short in the upload's answer", {FailureKind::FewerPhotos, 0, "", 0}},
        {"the files together too large", {FailureKind::TooLarge, 0, "", 0}},
        {"an empty list for the batch", {FailureKind::EmptyPhotosList, 0, "", 0}},
    };
    int post = 0;
    for (const Case& c : cases) {
        standin->ClearRequests();
        standin->FailNext("upload", c.failure);
        const TVKAttachesArr attaches = {PhotoAttach(Photo("a.jpg")), PhotoAttach(Photo("b.jpg")),
                                         PhotoAttach(Photo("c.jpg"))};
        ASSERT_TRUE(
            client.VK_AddPost("123", "three", attaches, "", false, QString("short-%1").arg(++post)))
            << c.what;
        const auto uploads = standin->Requests("/upload.php");
        ASSERT_EQ(uploads.size(), 4u) << c.what;  // the batch, then one file each
        for (size_t i = 1; i < uploads.size(); ++i) EXPECT_EQ(uploads[i].fileNames.size(), 1u);
        // Only whole answers are saved: the short batch never reaches photos.save.
        EXPECT_EQ(standin->Requests("/method/photos.save").size(), 3u) << c.what;
        const std::string list = LastWallPost().Param("attachments");
        EXPECT_EQ(std::count(list.begin(), list.end(), ','), 2) << list;
    }
}

TEST_F(VkClientTest, PhotosThatWentUpOneByOneStayThePostsWhenALaterOneFails) {
    // The batch comes back short; alone, the first two go up and the third meets a fault.
    standin->FailNext("upload", {FailureKind::FewerPhotos, 0, "", 0});
    standin->FailNext("upload", {FailureKind::None, 0, "", 0}, 2);
    standin->FailNext("upload", {FailureKind::HttpStatus, 503, "", 0});
    const TVKAttachesArr attaches = {PhotoAttach(Photo("a.jpg")), PhotoAttach(Photo("b.jpg")),
                                     PhotoAttach(Photo("c.jpg"))};
    QMap<int, QString> photos;
    EXPECT_FALSE(client.VK_AddPost("123", "three", attaches, "", false, "partial", &photos));
    EXPECT_EQ(standin->Requests("/upload.php").size(), 4u);
    EXPECT_EQ(photos.keys(), (QList<int>{0, 1}));
    ASSERT_TRUE(client.VK_AddPost("123", "three", attaches, "", false, "partial", &photos));
    const auto uploads = standin->Requests("/upload.php");
    ASSERT_EQ(uploads.size(), 5u);  // only the third again
    EXPECT_EQ(uploads.back().fileNames, std::vector<std::string>{"c.jpg"});
    const std::string list = LastWallPost().Param("attachments");
    EXPECT_EQ(std::count(list.begin(), list.end(), ','), 2) << list;
}

TEST(MediaCountTest, PhotosAndVideosCountAudioDoesNot) {
    const TVKAttaches photo{"photo", "/p.jpg", "", ""};
    const TVKAttaches video{"video", "", "video-1_2", ""};
    const TVKAttaches audio{"audio", "", "audio-1_2", "song"};
    EXPECT_EQ(MediaCount({}), 0);
    EXPECT_EQ(MediaCount({photo, audio, video, audio, photo}), 3);
    TVKAttachesArr ten(10, photo);
    EXPECT_EQ(MediaCount(ten), kMaxMediaPerPost);
    ten << audio;
    EXPECT_EQ(MediaCount(ten), kMaxMediaPerPost);
}

TEST_F(VkClientTest, ARetryReusesTheUploadedPhotosAndSendsTheWholePost) {
    standin->FailNext("wall.post", {FailureKind::VkError, 9, "Flood control", 0});
    const TVKAttachesArr attaches = {PhotoAttach(Photo("a.jpg")), PhotoAttach(Photo("b.jpg"))};
    QMap<int, QString> photos;
    EXPECT_FALSE(
        client.VK_AddPost("123", "retry", attaches, "https://example.org", true, "g3", &photos));
    EXPECT_FALSE(client.LastPostOK);
    const std::string firstList = LastWallPost().Param("attachments");
    EXPECT_TRUE(Logged("Вызов «wall.post»: ВКонтакте вернул ошибку 9: Flood control"));

    ASSERT_TRUE(
        client.VK_AddPost("123", "retry", attaches, "https://example.org", true, "g3", &photos));
    EXPECT_EQ(standin->UploadCount(), 2);  // nothing uploaded twice
    EXPECT_EQ(LastWallPost().Param("attachments"), firstList);
    EXPECT_EQ(LastWallPost().Param("signed"), "1");
    EXPECT_TRUE(client.LastPostOK);
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(VkClientTest, EachCommunityGetsItsOwnAlbum) {
    standin->AddCommunity(456, "second");
    QString first, second;
    client.VK_LoadPhoto("123", Photo("a.jpg"), first);
    client.VK_LoadPhoto("456", Photo("b.jpg"), second);
    client.VK_LoadPhoto("123", Photo("c.jpg"), first);
    EXPECT_TRUE(first.startsWith("photo-123_"));
    EXPECT_TRUE(second.startsWith("photo-456_"));
    const auto albums = standin->Requests("/method/photos.getAlbums");
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].Param("owner_id"), "-123");
    EXPECT_EQ(albums[1].Param("owner_id"), "-456");
    EXPECT_NE(client.PhotoAlbumID.value("123"), client.PhotoAlbumID.value("456"));
}

TEST_F(VkClientTest, PhotoUploadFailures) {
    QString id;
    standin->FailNext("upload", {FailureKind::TooLarge, 0, "", 0});
    client.VK_LoadPhoto("123", Photo("big.jpg"), id);
    EXPECT_EQ(id, "err");
    EXPECT_TRUE(Logged("WARNING!!! Не удалось загрузить фото - Объект отправки слишком большой"));

    standin->FailNext("upload", {FailureKind::Drop, 0, "", 0});
    client.VK_LoadPhoto("123", Photo("a.jpg"), id);
    EXPECT_EQ(id, "err");

    standin->FailNext("photos.getUploadServer",
                      {FailureKind::VkError, 200, "Access to album denied", 0});
    client.VK_LoadPhoto("123", Photo("a.jpg"), id);
    EXPECT_EQ(id, "err");
    EXPECT_TRUE(Logged("ERR VK_LoadPhoto"));

    standin->AddCommunity(789, "no_albums", false);
    client.VK_LoadPhoto("789", Photo("a.jpg"), id);
    EXPECT_EQ(id, "err");
    EXPECT_TRUE(Logged("ERR VK_GetAlbom"));
    EXPECT_FALSE(client.PhotoAlbumID.contains("789"));  // asked again next time

    client.VK_LoadPhoto("123", Photo("ok.jpg"), id);
    EXPECT_TRUE(id.startsWith("photo-123_"));
}

TEST_F(VkClientTest, EveryFailureEndsAsNotPublished) {
    const Failure failures[] = {
        {FailureKind::VkError, 5, "User authorization failed", 0},
        {FailureKind::VkError, 6, "Too many requests per second", 0},
        {FailureKind::VkError, 9, "Flood control", 0},
        {FailureKind::VkError, 14, "Captcha needed", 0},
        {FailureKind::VkError, 100, "One of the parameters specified was missing or invalid", 0},
        {FailureKind::VkError, 214, "Access to adding post denied", 0},
        {FailureKind::HttpStatus, 500, "", 0},
        {FailureKind::HttpStatus, 404, "", 0},
        {FailureKind::HttpStatus, 400, "", 0},
        {FailureKind::Redirect, 0, "https://127.0.0.1/elsewhere?post_id=1", 0},
        {FailureKind::RedirectNoLocation, 0, "", 0},
        {FailureKind::Timeout, 0, "", 4000},
        {FailureKind::Drop, 0, "", 0},
    };
    for (const Failure& failure : failures) {
        standin->FailNext("wall.post", failure);
        EXPECT_FALSE(client.VK_AddPost("123", "x", {}, "", false, "guid-fail"))
            << int(failure.kind) << " " << failure.code;
        EXPECT_FALSE(client.LastPostOK);
    }
    EXPECT_TRUE(standin->Wall(123).empty());
    EXPECT_TRUE(
        Logged("Вызов «wall.post»: ВКонтакте вернул ошибку 214: Access to adding post denied"));
    EXPECT_TRUE(NoTokenInLog());
}

TEST_F(VkClientTest, AWrongTokenOrVersionIsRefusedByVK) {
    client.AccessToken = "vk1.a.wrong";
    EXPECT_FALSE(client.VK_AddPost("123", "x", {}, "", false));
    EXPECT_TRUE(Logged("ВКонтакте вернул ошибку 5"));
    client.AccessToken = "vk1.a.standin-token";
    WriteFileBytes(productFile,
                   ReadFileBytes(productFile).replace("VKApiVersion=5.199", "VKApiVersion=5.57"));
    SetProductConfigFile(productFile);
    EXPECT_FALSE(client.VK_AddPost("123", "x", {}, "", false));
    EXPECT_TRUE(Logged("ВКонтакте вернул ошибку 8"));
}

TEST_F(VkClientTest, TheSameGuidIsPublishedOnce) {
    ASSERT_TRUE(client.VK_AddPost("123", "once", {}, "", false, "same"));
    ASSERT_TRUE(client.VK_AddPost("123", "once", {}, "", false, "same"));
    EXPECT_EQ(standin->Wall(123).size(), 1u);
}

TEST_F(VkClientTest, CommunityIdFromItsShortName) {
    QString id;
    client.VK_GetGroupID("club_name", id);
    EXPECT_EQ(id, "123");
    const auto request = standin->Requests("/method/groups.getById").back();
    EXPECT_EQ(request.Param("v"), "5.199");
    EXPECT_TRUE(Logged("Сообщество «club_name» найдено: номер 123"));
    id = "kept";
    client.VK_GetGroupID("no such name", id);
    EXPECT_EQ(id, "kept");
    EXPECT_EQ(standin->Requests("/method/groups.getById").back().Param("group_id"), "no such name");
}

TEST_F(VkClientTest, ReserveSignInWithLoginAndPassword) {
    client.AccessToken.clear();
    client.UserLogin = "user@example.org";
    client.UserPassword = "wrong & #pass";
    EXPECT_FALSE(client.VK_AuthByPassword());
    EXPECT_TRUE(client.AccessToken.isEmpty());
    EXPECT_EQ(standin->Requests("/token").back().Param("password"), "wrong & #pass");
    client.UserPassword = "secret";
    ASSERT_TRUE(client.VK_AuthByPassword());
    EXPECT_TRUE(client.AccessToken.startsWith("vk1.a.issued-"));
    const auto request = standin->Requests("/token").back();
    EXPECT_EQ(request.Param("client_id"), "1234567");
    EXPECT_EQ(request.Param("grant_type"), "password");
    // The new token works.
    EXPECT_TRUE(client.VK_AddPost("123", "with the new token", {}, "", false));
    for (const QString& line : log.LogLines()) EXPECT_FALSE(line.contains("secret"));
    EXPECT_TRUE(NoTokenInLog());

    standin->FailNext("token", {FailureKind::NeedCaptcha, 0, "", 0});
    EXPECT_FALSE(client.VK_AuthByPassword());
}

TEST_F(VkClientTest, TheVisitIsReported) {
    client.VK_TrackVisitor();
    const auto requests = standin->Requests("/method/stats.trackVisitor");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Param("access_token"), "vk1.a.standin-token");
}

TEST(PostGuidTest, EveryPostGetsARandomGuidOfItsOwn) {
    TOptions options;
    TMyPostHistory queue(options);
    TMyVKItems item;
    item.ClubID = "123";
    item.UserMSG = "same text, same time";
    queue.AddHistoryItem(item);
    queue.AddHistoryItem(item);
    EXPECT_EQ(queue.Item(0).Guid.size(), 32);
    EXPECT_NE(queue.Item(0).Guid, queue.Item(1).Guid);
    // An edit hands in a post without a guid: it is a new planned publication.
    queue.UpdateHistoryItem(queue.Item(0).IDx, item);
    EXPECT_EQ(queue.Item(0).Guid.size(), 32);
}

}  // namespace
