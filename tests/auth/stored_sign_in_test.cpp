#include "ui/auth/stored_sign_in.h"
#include "support/temp_home.h"

namespace {

// The start-up decision: a token of at least ten characters, stored with "SaveToken" on.
class StoredSignInTest : public TempHomeTest {
protected:
    void Store(const QString& token, const QString& saveToken) {
        const TCrypter writer(kKey, kReplacements);
        QStringList lines = {"CrypterKey=sz:" + kKey, "CrypterReplacements=sz:" + kReplacements};
        if (!saveToken.isEmpty()) lines << "SaveToken=" + saveToken;
        if (!token.isNull()) lines << "Token=sz:" + writer.EncPass(token);
        home.WriteSettings(lines);
    }
    bool NeedsSignIn() { return !IsUsableToken(ReadStoredToken(TCrypter::FromSettings())); }

    const QString kKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop");
    const QString kReplacements = QStringLiteral("!;,");
};

TEST_F(StoredSignInTest, DecidesWhetherTheUserMustSignIn) {
    struct Case {
        QString token;
        const char* saveToken;
        bool needsSignIn;
    };
    const Case cases[] = {
        {QStringLiteral("0123456789"), "dword:1", false},
        {QStringLiteral("vk1.a.long-token-value"), "dword:2", false},
        {QStringLiteral("012345678"), "dword:1", true},   // nine characters
        {QStringLiteral("0123456789"), "dword:0", true},  // not kept
        {QStringLiteral("0123456789"), "", true},
        {QStringLiteral("0123456789"), "sz:1", true},
        {QString(), "dword:1", true},
    };
    for (const Case& c : cases) {
        Store(c.token, QString::fromLatin1(c.saveToken));
        EXPECT_EQ(NeedsSignIn(), c.needsSignIn) << c.token.toStdString() << " " << c.saveToken;
    }
}

TEST_F(StoredSignInTest, TheTokenIsReadOnlyWhenKept) {
    Store(QStringLiteral("vk1.a.token-value"), "dword:1");
    EXPECT_EQ(ReadStoredToken(TCrypter::FromSettings()), QStringLiteral("vk1.a.token-value"));
    // Another key cannot read it: the user signs in again.
    EXPECT_NE(ReadStoredToken(TCrypter(QString(42, u'k'), kReplacements)),
              QStringLiteral("vk1.a.token-value"));
}

}  // namespace
