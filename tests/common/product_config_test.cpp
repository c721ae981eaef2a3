#include "common/product_config.h"
#include "common/product_constants.h"
#include "support/temp_home.h"

namespace {

class ProductConfigTest : public TempHomeTest {
protected:
    void SetUp() override {
        const QString path = home.Path() + "/skedlo-product.conf";
        WriteFileBytes(path,
                       "# product\n"
                       "VKApiHost=127.0.0.1:8443\n"
                       "MakerFreeHost=sz:free.example\n"
                       "MakerMainHost=main.example\n"
                       "VKWebHost=web.example\n"
                       "CommunityScreenName=skedlo_app\n"
                       "CrypterReplacements=*-_\n");
        SetProductConfigFile(path);
    }
};

TEST_F(ProductConfigTest, ValuesComeFromTheProductFileAndTheUsersFileOverrides) {
    EXPECT_EQ(ProductSetting("VKApiHost"), QStringLiteral("127.0.0.1:8443"));
    EXPECT_EQ(ProductSetting("MakerFreeHost"), QStringLiteral("free.example"));
    home.WriteSettings({"VKApiHost=sz:localhost:9443", "MakerFreeHost=dword:1"});
    EXPECT_EQ(ProductSetting("VKApiHost"), QStringLiteral("localhost:9443"));
    // A value of another kind does not override.
    EXPECT_EQ(ProductSetting("MakerFreeHost"), QStringLiteral("free.example"));
}

TEST_F(ProductConfigTest, VKAddressesHaveDefaultsAndSecretsDoNot) {
    EXPECT_EQ(ProductSetting("VKOAuthHost"), QStringLiteral("oauth.vk.com"));
    EXPECT_EQ(ProductSetting("VKApiVersion"), QStringLiteral("5.199"));
    EXPECT_EQ(ProductSetting("VKAppSecret"), QString());
    EXPECT_EQ(ProductSetting("CrypterKey"), QString());
}

TEST_F(ProductConfigTest, AddressesPutFixedPathsOnTheConfiguredHosts) {
    EXPECT_EQ(CommunityPageURL(), QStringLiteral("https://web.example/skedlo_app"));
    EXPECT_EQ(FreeProductsURL(), QStringLiteral("http://free.example"));
    EXPECT_EQ(SupportURL(), QStringLiteral("http://main.example/contact.php"));
    EXPECT_EQ(MainSiteURL(), QStringLiteral("http://main.example"));
    EXPECT_EQ(WelcomeURL(),
              QStringLiteral("http://free.example/welcome.php?utm_source=app_skedlo&utm_medium="
                             "referral&utm_campaign=skedlo"));
    EXPECT_EQ(UpdateInfoURL(), QStringLiteral("http://free.example/appupd/skedloupd.txt"));
    EXPECT_EQ(DownloadURL(), QStringLiteral("http://free.example/apps/Skedlo.exe"));
}

TEST(ProductConfigFileTest, TheShippedFileHoldsEveryProductSetting) {
    TempHome home;
    SetProductConfigFile(QStringLiteral(SKEDLO_SOURCE_DIR "/config/skedlo-product.conf"));
    for (const char* name : {"VKApiHost", "VKOAuthHost", "VKWebHost", "VKApiVersion", "VKAppId",
                             "MakerMainHost", "MakerFreeHost", "CommunityScreenName", "AuthorLine",
                             "AuthorCaption", "CrypterKey", "CrypterReplacements"}) {
        EXPECT_FALSE(ProductSetting(QString::fromLatin1(name)).isEmpty()) << name;
    }
    EXPECT_EQ(ProductSetting("CrypterKey").size(), 42);
    EXPECT_EQ(ProductSetting("CrypterReplacements").size(), 3);
    SetProductConfigFile({});
}

}  // namespace
