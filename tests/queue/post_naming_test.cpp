// How a post is named where no row shows it: community (by name when known), planned time
// and first words, on one line.

#include "queue/post_naming.h"
#include "common/community_file.h"
#include "common/community_names.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace {

// Compares whole descriptions of posts, letter for letter. The PostNaming that takes plain values
// runs over a table with fixed date patterns, and TextExcerpt is tried alone where a cut meets an
// emoji. The PostNaming that takes a queued post finds the community's name in a store shared by
// the process, so its fixture empties that store around each test.
const skedlo::DateTimePatterns kPatterns{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};
const QDateTime kPlanned(QDate(2027, 1, 5), QTime(14, 30, 0));

TEST(PostNamingTest, NamesCommunityTimeAndFirstWords) {
    struct Case {
        const char* what;
        QString name;
        QString text;
        QString naming;
    };
    const QString at = " на 05.01.2027 14:30:00";
    // A cut falls back to the last whole word: «живая» ends at 37 characters, and «музыка» would
    // bring the excerpt to 44, past the room. Sixty letters without a blank leave nothing to fall
    // back to, so exactly kExcerptLength of them stay, with the ellipsis on top. An ellipsis also
    // marks dropped lines, but only if they hold words: the break after «слова» adds none.
    const Case cases[] = {
        {"the community's name known", "Кофейня на углу", "Открываем веранду",
         "запись сообщества «Кофейня на углу» (123)" + at + ", текст «Открываем веранду»"},
        {"its name unknown", "", "Открываем веранду",
         "запись сообщества 123" + at + ", текст «Открываем веранду»"},
        {"a name that is only the id", "123", "Анонс",
         "запись сообщества 123" + at + ", текст «Анонс»"},
        {"a name over two lines", "Кофейня\nна углу", "Анонс",
         "запись сообщества «Кофейня на углу» (123)" + at + ", текст «Анонс»"},
        {"a long text cut at a word's end", "",
         "Сегодня вечером в нашей кофейне живая музыка и новое меню для всех гостей",
         "запись сообщества 123" + at + ", текст «Сегодня вечером в нашей кофейне живая…»"},
        {"one long word cut where the room ends", "", QString(60, u'ж'),
         "запись сообщества 123" + at + ", текст «" + QString(kExcerptLength, u'ж') + "…»"},
        {"line breaks: the first line with words, and more to come", "",
         "\r\n   \r\nЗаголовок\r\nВторая строка",
         "запись сообщества 123" + at + ", текст «Заголовок…»"},
        {"tabs and runs of blanks run together", "", "  Два\t\tслова  \n",
         "запись сообщества 123" + at + ", текст «Два слова»"},
        {"an empty text", "", "", "запись сообщества 123" + at + ", без текста"},
        {"a text of blanks and breaks", "", " \r\n\t\n ",
         "запись сообщества 123" + at + ", без текста"},
    };
    for (const Case& c : cases) {
        const QString naming = PostNaming("123", c.name, kPlanned, c.text, kPatterns);
        EXPECT_EQ(naming, c.naming) << c.what;
        EXPECT_FALSE(naming.contains(u'\n') || naming.contains(u'\r')) << c.what;
    }
}

TEST(PostNamingTest, ACutNeverSplitsACharacterOfTwoHalves) {
    // An emoji (two UTF-16 halves) where the room ends goes whole or not at all.
    const QString text = QString(kExcerptLength - 1, u'а') + QString::fromUtf8("😀") + "хвост";
    // The emoji's first half would be the last unit to fit. Keeping it would leave half a
    // character, so the excerpt ends one unit short of kExcerptLength.
    const QString excerpt = TextExcerpt(text);
    EXPECT_EQ(excerpt, QString(kExcerptLength - 1, u'а') + u'…');
}

class QueuedPostNamingTest : public TempHomeTest {
protected:
    void SetUp() override {
        // These instances outlive a single test, and a name left in them would spoil the first
        // expectation below, which needs 123 to be unknown.
        TCommunityNames::Instance().Reset();
        TCommunityFile::Instance().Reset();
    }
    void TearDown() override {
        TCommunityNames::Instance().Reset();
        TCommunityFile::Instance().Reset();
        // This override replaces the base class's teardown, which therefore has to be called by
        // hand.
        TempHomeTest::TearDown();
    }
};

TEST_F(QueuedPostNamingTest, AQueuedPostIsNamedByTheNameLastKnown) {
    TMyVKItems post;
    post.ClubID = "123";
    post.UserDate = kPlanned.date();
    post.UserTime = kPlanned.time();
    post.UserMSG = "Анонс недели";
    // This form of PostNaming is given no patterns, so the expected time is built from the
    // system's own; a fixed text would fail under another locale.
    const QString when = skedlo::FormatDate(kPlanned.date(), skedlo::SystemPatterns().shortDate) +
                         u' ' +
                         skedlo::FormatTime(kPlanned.time(), skedlo::SystemPatterns().longTime);
    EXPECT_EQ(PostNaming(post), "запись сообщества 123 на " + when + ", текст «Анонс недели»");
    TCommunityNames::Instance().Remember("123", "Кофейня");
    // A second name is remembered after the first, so the next check also shows that the lookup
    // goes by the post's ClubID and not by the latest entry.
    TCommunityNames::Instance().Remember("456", "Книжный");
    EXPECT_EQ(PostNaming(post),
              "запись сообщества «Кофейня» (123) на " + when + ", текст «Анонс недели»");
    // Where VK holds it, when that is another community.
    EXPECT_EQ(PostNaming(post, "456"),
              "запись сообщества «Книжный» (456) на " + when + ", текст «Анонс недели»");
}

}  // namespace
