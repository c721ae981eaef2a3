// What VK lets a token do (account.getAppPermissions), asked of the stand-in over TLS, and
// how the program words a missing right.

#include "vkapi/app_rights.h"
#include "vkapi/standin_fixture.h"

namespace {

using vkstandin::rights::kAll;

// The stand-in's bits are VK's, and so are the program's.
static_assert(vkrights::kWall == vkstandin::rights::kWall);
static_assert(vkrights::kPhotos == vkstandin::rights::kPhotos);
static_assert(vkrights::kGroups == vkstandin::rights::kGroups);

class AppRightsTest : public StandinTest {};

TEST_F(AppRightsTest, TheMaskIsVKsAnswerForThisToken) {
    TAppRights rights = AskAppRights(client.AccessToken, {5, 5});
    ASSERT_EQ(rights.outcome, TAppRights::Known) << rights.error.toStdString();
    EXPECT_EQ(rights.mask, kAll);
    for (int right : {vkrights::kWall, vkrights::kGroups, vkrights::kPhotos})
        EXPECT_FALSE(rights.Lacks(right));
    const auto asked = standin->Requests("/method/account.getAppPermissions");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Param("access_token"), client.AccessToken.toStdString());

    for (int missing : {vkrights::kWall, vkrights::kGroups, vkrights::kPhotos}) {
        standin->SetGrantedRights(kAll & ~missing, client.AccessToken.toStdString());
        rights = AskAppRights(client.AccessToken, {5, 5});
        ASSERT_EQ(rights.outcome, TAppRights::Known);
        EXPECT_EQ(rights.mask, kAll & ~missing);
        EXPECT_TRUE(rights.Lacks(missing));
    }
    // The rights are the token's: another token has its own.
    standin->SetGrantedRights(vkrights::kGroups);  // every token without rights of its own
    EXPECT_EQ(AskAppRights(client.AccessToken, {5, 5}).mask, kAll & ~vkrights::kPhotos);
    TVKClient other;
    other.UserLogin = "user@example.org";
    other.UserPassword = "secret";
    other.apiTimeouts = {5, 5};
    ASSERT_TRUE(other.VK_AuthByPassword());
    EXPECT_EQ(AskAppRights(other.AccessToken, {5, 5}).mask, vkrights::kGroups);
}

TEST_F(AppRightsTest, NoAnswerARefusedTokenAndAFailureAreToldApart) {
    standin->FailNext("account.getAppPermissions", {vkstandin::FailureKind::Drop, 0, "", 0});
    EXPECT_EQ(AskAppRights(client.AccessToken, {5, 5}).outcome, TAppRights::NoAnswer);
    standin->FailNext("account.getAppPermissions",
                      {vkstandin::FailureKind::VkError, 10, "Internal server error", 0});
    EXPECT_EQ(AskAppRights(client.AccessToken, {5, 5}).outcome, TAppRights::NoAnswer);
    EXPECT_EQ(AskAppRights("vk1.a.unknown", {5, 5}).outcome, TAppRights::TokenRefused);
    standin->FailNext("account.getAppPermissions",
                      {vkstandin::FailureKind::VkError, 15, "Access denied", 0});
    EXPECT_EQ(AskAppRights(client.AccessToken, {5, 5}).outcome, TAppRights::Failed);

    // Offline: nothing listens where VK should be.
    WriteFileBytes(productFile, ReadFileBytes(productFile) + "VKApiHost=127.0.0.1:9\n");
    SetProductConfigFile(productFile);
    const TAppRights offline = AskAppRights(client.AccessToken, {5, 5});
    EXPECT_EQ(offline.outcome, TAppRights::NoAnswer);
    EXPECT_FALSE(offline.Lacks(vkrights::kWall));  // nothing is known, nothing missing
}

// A token without a post's wall is told with what is missing and what to do about it, in
// the words of the route the user chose.
TEST(MissingRightsTextTest, NamesWhatIsMissingAndWhatToDo) {
    const int noWall = kAll & ~vkrights::kWall;
    const QString vkid = MissingRightsMessage(noWall, TSignInFlow::VKID);
    EXPECT_TRUE(vkid.startsWith("ВКонтакте не дал этому входу право «wall» (публикация на стене)."))
        << vkid.toStdString();
    EXPECT_TRUE(vkid.contains("публикация остановлена"));
    EXPECT_TRUE(vkid.contains("расширенный доступ"));
    EXPECT_TRUE(vkid.contains("бизнес-профиля"));
    EXPECT_TRUE(vkid.contains("Standalone"));
    const QString implicit = MissingRightsMessage(noWall, TSignInFlow::Implicit);
    EXPECT_TRUE(implicit.contains("разрешите приложению все доступы")) << implicit.toStdString();
    EXPECT_EQ(MissingRightsStatus(noWall),
              "Публикация остановлена: у входа во ВКонтакте нет права «wall»");

    const int noWallNoGroups = kAll & ~vkrights::kWall & ~vkrights::kGroups;
    EXPECT_TRUE(MissingRightsMessage(noWallNoGroups, TSignInFlow::VKID)
                    .startsWith("ВКонтакте не дал этому входу права «wall» (публикация на "
                                "стене) и «groups» (доступ к сообществам). Без них"));
    EXPECT_EQ(MissingRightsStatus(noWallNoGroups),
              "Публикация остановлена: у входа во ВКонтакте нет прав «wall» и «groups»");

    const int noPhotos = kAll & ~vkrights::kPhotos;
    const QString photos = MissingRightsMessage(noPhotos, TSignInFlow::VKID);
    EXPECT_TRUE(photos.startsWith("ВКонтакте не дал этому входу право «photos»"));
    EXPECT_TRUE(photos.contains("Записи без фото публикуются как обычно, записи с фото ждут"));
    EXPECT_EQ(MissingRightsStatus(noPhotos),
              "Записи с фото ждут: у входа во ВКонтакте нет права «photos»");
}

}  // namespace
