// The sign-in's secrets on a desktop where no secret store answers (the test programs run
// without a session bus): kept scrambled in the settings file, the user told once. The same
// with a real store is in tests/common/sign_in_secrets_keyring_test.cpp.

#include "common/sign_in_secrets.h"
#include "common/settings_store.h"
#include "common/stored_sign_in.h"
#include "support/secrets_wait.h"
#include "support/temp_home.h"

namespace {

class NoStoreSignInTest : public TempHomeTest {
protected:
    void Store(const QString& token, const QString& saveToken) {
        QStringList lines = Keys();
        if (!saveToken.isEmpty()) lines << "SaveToken=" + saveToken;
        if (!token.isNull()) lines << "Token=sz:" + crypter.EncPass(token);
        home.WriteSettings(lines);
    }
    QStringList Keys() const {
        return {"CrypterKey=sz:" + kKey, "CrypterReplacements=sz:" + kReplacements};
    }
    TKeptSignIn LoadAtStart() {
        SignInSecrets secrets(TCrypter::FromSettings());
        return LoadKept(secrets);
    }

    const QString kKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop");
    const QString kReplacements = QStringLiteral("!;,");
    const TCrypter crypter{kKey, kReplacements};
};

TEST_F(NoStoreSignInTest, DecidesWhetherTheUserMustSignIn) {
    struct Case {
        QString token;
        const char* saveToken;
        bool signedIn;
    };
    const Case cases[] = {
        {QStringLiteral("0123456789"), "dword:1", true},
        {QStringLiteral("vk1.a.long-token-value"), "dword:2", true},
        {QStringLiteral("012345678"), "dword:1", false},   // nine characters
        {QStringLiteral("0123456789"), "dword:0", false},  // not kept
        {QStringLiteral("0123456789"), "", false},
        {QStringLiteral("0123456789"), "sz:1", false},
        {QString(), "dword:1", false},
    };
    for (const Case& c : cases) {
        Store(c.token, QString::fromLatin1(c.saveToken));
        const TKeptSignIn kept = LoadAtStart();
        EXPECT_EQ(kept.outcome == TKeptSignIn::SignedIn, c.signedIn)
            << c.token.toStdString() << " " << c.saveToken;
        if (c.signedIn) {
            EXPECT_EQ(kept.token, c.token);
        }
    }
    // Another key cannot read it.
    Store(QStringLiteral("vk1.a.token-value"), "dword:1");
    SignInSecrets otherKey(TCrypter(QString(42, u'k'), kReplacements));
    EXPECT_NE(LoadKept(otherKey).token, QStringLiteral("vk1.a.token-value"));
}

// Without a store the settings file is the only place: scrambled, never in the clear, and
// the user hears of it once, not at every start.
TEST_F(NoStoreSignInTest, SecretsGoScrambledIntoTheSettingsFileAndTheUserIsToldOnce) {
    home.WriteSettings(Keys());
    {
        SignInSecrets secrets(TCrypter::FromSettings());
        secrets.KeepSignIn("vk2.a.access", {"vk2.r.refresh", "device-1", 1797000000}, true);
        secrets.KeepPassword("password-1");
        WaitForSecrets(secrets);
        EXPECT_EQ(secrets.Where(), SignInSecrets::Keeping::SettingsFile);
        const QStringList notices = secrets.TakeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith("Хранилище паролей рабочего стола не отвечает"));
        EXPECT_TRUE(secrets.TakeNotices().isEmpty());
    }
    const QString file = home.ReadSettings();
    for (const char* secret : {"vk2.a.access", "vk2.r.refresh", "password-1"})
        EXPECT_FALSE(file.contains(QString::fromUtf8(secret))) << secret;
    EXPECT_EQ(crypter.DecPass(ReadRegString("Token")), "vk2.a.access");
    EXPECT_EQ(crypter.DecPass(ReadRegString("RefreshToken")), "vk2.r.refresh");

    // The next start reads it all back and says nothing more.
    WriteRegBool("SavePass", true);
    SignInSecrets next(TCrypter::FromSettings());
    const TKeptSignIn kept = LoadKept(next);
    EXPECT_EQ(kept.outcome, TKeptSignIn::SignedIn);
    EXPECT_EQ(kept.token, "vk2.a.access");
    EXPECT_EQ(kept.session.refreshToken, "vk2.r.refresh");
    EXPECT_EQ(kept.session.deviceId, "device-1");
    EXPECT_EQ(kept.session.expiresAt, 1797000000);
    EXPECT_EQ(ReadKeptPassword(next), "password-1");
    WaitForSecrets(next);
    EXPECT_TRUE(next.TakeNotices().isEmpty());

    // Signing out leaves nothing of it in the file.
    next.ForgetAll();
    WaitForSecrets(next);
    for (const char* name : {"Token", "RefreshToken", "pass", "DeviceId", "TokenExpires"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
    SignInSecrets after(TCrypter::FromSettings());
    EXPECT_EQ(LoadKept(after).outcome, TKeptSignIn::None);
}

// A sign-in without "Входить автоматически" removes what an earlier one kept: it would never
// be read again, and it belongs to the account being left.
TEST_F(NoStoreSignInTest, ASignInNotKeptRemovesTheEarlierOne) {
    home.WriteSettings(Keys() + QStringList{"SaveToken=dword:1",
                                            "Token=sz:" + crypter.EncPass("vk1.a.earlier"),
                                            "RefreshToken=sz:" + crypter.EncPass("vk2.r.earlier"),
                                            "DeviceId=sz:d", "TokenExpires=sz:1"});
    SignInSecrets secrets(TCrypter::FromSettings());
    secrets.KeepSignIn("vk1.a.later", {"vk2.r.later", "d2", 2}, false);
    WaitForSecrets(secrets);
    EXPECT_FALSE(ReadRegBool("SaveToken"));
    for (const char* name : {"Token", "RefreshToken", "DeviceId", "TokenExpires"})
        EXPECT_FALSE(home.HasSetting(QString::fromLatin1(name))) << name;
}

}  // namespace
