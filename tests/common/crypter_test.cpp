#include "common/crypter.h"

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("MD3uAM6jjV9ErdhxhyyZHqFMN8JzkxdUnm4yNeGbnh");

// Stored forms computed independently from the scrambling steps (Base64, XOR with the key,
// Base64, replacements), so the program reads what another implementation stored.
TEST(CrypterTest, MatchesKnownStoredForms) {
    struct Case {
        const char* key;
        const char* replacements;
        QString plain;
        const char* stored;
    };
    const Case cases[] = {
        {"MD3uAM6jjV9ErdhxhyyZHqFMN8JzkxdUnm4yNeGbnh", "*-_",
         QStringLiteral("vk1.a.TestToken_0123456789"),
         "KSlADQ0gcx88EW8-FiI6DglLLy8QCwc1A1IHSiUsPWYhKV9E"},
        {"MD3uAM6jjV9ErdhxhyyZHqFMN8JzkxdUnm4yNeGbnh", "*-_", QStringLiteral("a"), "FBUOSA__"},
        {"MD3uAM6jjV9ErdhxhyyZHqFMN8JzkxdUnm4yNeGbnh", "*-_", QStringLiteral("p@ss/word+="),
         "LgFxDyI0D1kIZXMuOR5YRQ__"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnop", "!;,",
         QStringLiteral("vk1.a.abcdefghijklmnopqrstuvwxyz"),
         "JS8wPAkrAj0QHQEmFwkZPQtgOyQ0OyMrOw1UFAAsIx8EWztbDwIJWgooLn8,"},
    };
    for (const Case& c : cases) {
        const TCrypter crypter(QString::fromLatin1(c.key), QString::fromLatin1(c.replacements));
        ASSERT_TRUE(crypter.IsUsable());
        EXPECT_EQ(crypter.EncPass(c.plain), QString::fromLatin1(c.stored));
        EXPECT_EQ(crypter.DecPass(QString::fromLatin1(c.stored)), c.plain);
    }
}

TEST(CrypterTest, RoundTripsAndKeepsTheStoredTextFreeOfBase64Specials) {
    const TCrypter crypter(kKey, QStringLiteral("*-_"));
    for (const QString& text :
         {QStringLiteral("x"), QStringLiteral("vk1.a.") + QString(300, u'Z'),
          QStringLiteral("пароль"), QString::fromLatin1("\xff\xfe\x01 ~=/+")}) {
        const QString stored = crypter.EncPass(text);
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_FALSE(stored.contains(u'+') || stored.contains(u'/') || stored.contains(u'='));
        // Characters above U+00FF cannot be kept: each becomes "?".
        QString expected = text;
        for (QChar& c : expected) {
            if (c.unicode() > 0xFF) c = u'?';
        }
        EXPECT_EQ(crypter.DecPass(stored), expected);
    }
    EXPECT_EQ(crypter.EncPass({}), QString());
    EXPECT_EQ(crypter.DecPass({}), QString());
}

TEST(CrypterTest, WithoutReplacementCharactersItIsPlainDoubleBase64) {
    const TCrypter crypter(kKey, QStringLiteral("*-_"));
    const QString once = QString::fromLatin1(QByteArray("token-0").toBase64());
    const QString twice =
        QString::fromLatin1(TCrypter::XOREncText(once, kKey).toLatin1().toBase64());
    ASSERT_EQ(twice, QStringLiteral("KQMKBxsaAh4nFwR4"));  // no "+", "/" or "="
    EXPECT_EQ(crypter.EncPass("token-0"), twice);
    EXPECT_EQ(crypter.DecPass(twice), QStringLiteral("token-0"));
}

TEST(CrypterTest, XorReusesTheKeyAndUndoesItself) {
    const QString text = QStringLiteral("abcdefgh");
    const QString mixed = TCrypter::XOREncText(text, QStringLiteral("ab"));
    EXPECT_EQ(mixed[0], QChar(0));
    EXPECT_EQ(mixed[1], QChar(0));
    EXPECT_EQ(mixed[2], QChar(u'c' ^ u'a'));
    EXPECT_EQ(TCrypter::XOREncText(mixed, QStringLiteral("ab")), text);
}

TEST(CrypterTest, MalformedStoredTextGivesSomeOtherTextWithoutFailing) {
    const TCrypter crypter(kKey, QStringLiteral("*-_"));
    for (const char* stored : {"abc", "%%%%", "FBUOSA_", "a b c d e f"}) {
        EXPECT_NO_THROW(crypter.DecPass(QString::fromLatin1(stored)));
    }
    EXPECT_NE(crypter.DecPass("FBUOSA"), QStringLiteral("a"));
}

TEST(CrypterTest, UnusableSettingsStoreAndRestoreNothing) {
    const TCrypter cases[] = {
        TCrypter({}, QStringLiteral("*-_")), TCrypter(kKey, QStringLiteral("*-")),
        TCrypter(kKey, QStringLiteral("*+_")), TCrypter(kKey, QStringLiteral("**_")),
        TCrypter(QStringLiteral("ключ"), QStringLiteral("*-_"))};
    for (const TCrypter& crypter : cases) {
        EXPECT_FALSE(crypter.IsUsable());
        EXPECT_EQ(crypter.EncPass("secret"), QString());
        EXPECT_EQ(crypter.DecPass("FBUOSA__"), QString());
    }
}

TEST(CrypterTest, RandomPasswordsHaveOneCharacterMore) {
    EXPECT_EQ(TCrypter::GenRNDPass(0), QString());
    EXPECT_EQ(TCrypter::GenRNDPass(-3), QString());
    const QString password = TCrypter::GenRNDPass(8);
    EXPECT_EQ(password.size(), 9);
    for (QChar c : password) EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128);
}

}  // namespace
