// Which post on a wall is the one looked for: links compared as VK may give them back, and the
// findings of a look at a community for posts that left VK's postponed posts.

#include "publish/vk_copy.h"
#include "publish/wall_match.h"

#include <gtest/gtest.h>

namespace {

TEST(WallMatchTest, LinksAreTheSameWhateverFormVKGivesThemBackIn) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"https://example.org/page", "HTTPS://Example.ORG/page", true},
        {"https://example.org/page/", "https://example.org/page", true},
        {"https://example.org/", "https://example.org", true},
        {"https://example.org/%D0%BD%D0%BE%D0%B2%D0%BE%D1%81%D1%82%D0%B8",
         "https://example.org/новости", true},
        {"https://example.org/a%7Eb", "https://example.org/a~b", true},
        {"example.org/page", "http://example.org/page", true},
        {" https://example.org/page ", "https://example.org/page", true},
        {"", "", true},
        // A different page, query or scheme is another link: "new article" posts differ so.
        {"https://example.org/page", "https://example.org/Page", false},
        {"https://example.org/article?id=1", "https://example.org/article?id=2", false},
        {"https://example.org/page", "http://example.org/page", false},
        {"https://example.org/page", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(NormalizedLink(QString::fromUtf8(c.a)) == NormalizedLink(QString::fromUtf8(c.b)),
                  c.same);
    }
}

constexpr qint64 kPlanned = 1'800'000'000;
constexpr qint64 kNow = kPlanned + 600;

TVKWallPost WallPost(const QString& id, const QString& text, qint64 date,
                     const QString& postponedId = {}, const QStringList& photos = {},
                     const QString& link = {}) {
    TVKWallPost post;
    post.id = id;
    post.text = text;
    post.date = date;
    post.postponedId = postponedId;
    post.photos = photos;
    post.link = link;
    return post;
}

TWatchedPost Watched(const QString& id, const QString& text, qint64 planned = kPlanned,
                     const QStringList& photos = {}, const QString& link = {},
                     const QStringList& own = {}) {
    TWatchedPost post;
    post.sought.own = own;
    post.id = id;
    post.sought.text = text;
    post.sought.photos = photos;
    post.sought.link = link;
    post.sought.times = {planned};
    post.sought.vkDate = planned;
    return post;
}

struct Expected {
    QHash<QString, QString> publishedAs;
    QStringList deleted, notFound, unsure;
};

void ExpectFindings(const TWallFindings& found, const Expected& expected) {
    EXPECT_EQ(found.publishedAs, expected.publishedAs);
    // Each post taken for published comes with VK's date of it.
    QStringList dated = found.publishedAt.keys(), taken = found.publishedAs.keys();
    dated.sort();
    taken.sort();
    EXPECT_EQ(dated, taken);
    EXPECT_EQ(found.deleted, expected.deleted);
    EXPECT_EQ(found.notFound, expected.notFound);
    EXPECT_EQ(found.unsure, expected.unsure);
}

TEST(WallMatchTest, APublishedCopyIsFoundByVKsWordOrByItsContentAndNeverTakenWhenUnsure) {
    const QStringList photos = {"photo-123_7", "photo-123_8"};
    struct Case {
        const char* name;
        QList<TWatchedPost> missing;
        QList<TVKWallPost> wall;
        QSet<QString> claimed;
        Expected expected;
    };
    const QList<Case> cases = {
        {"named by postponed_id, whatever its text",
         {Watched("10", "Анонс")},
         {WallPost("20", "Анонс, исправленный в VK", kPlanned + 2, "10")},
         {"10"},
         {{{"10", "20"}}, {}, {}, {}}},
        {"by content without postponed_id; line ends and photo order aside",
         {Watched("10", "Строка 1\r\nСтрока 2", kPlanned, photos)},
         {WallPost("20", "Строка 1\nСтрока 2", kPlanned + 40, {}, {photos[1], photos[0]})},
         {"10"},
         {{{"10", "20"}}, {}, {}, {}}},
        {"a link VK gives back in another form is the same link",
         {Watched("10", "Статья", kPlanned, {}, "https://example.org/a/")},
         {WallPost("20", "Статья", kPlanned, {}, {}, "HTTPS://EXAMPLE.org/a")},
         {},
         {{{"10", "20"}}, {}, {}, {}}},
        {"a preview VK made of an address in the text",
         {Watched("10", "Читайте https://example.org/a")},
         {WallPost("20", "Читайте https://example.org/a", kPlanned, {}, {}, "https://example.org/a")},
         {},
         {{{"10", "20"}}, {}, {}, {}}},
        {"another post of the program's is never taken",
         {Watched("10", "Повтор")},
         {WallPost("20", "Повтор", kPlanned), WallPost("21", "Повтор", kPlanned, "11")},
         {"20", "11"},
         {{}, {}, {"10"}, {}}},
        {"two candidates: nobody can tell",
         {Watched("10", "Повтор")},
         {WallPost("20", "Повтор", kPlanned), WallPost("21", "Повтор", kPlanned + 60)},
         {},
         {{}, {}, {}, {"10"}}},
        {"one copy two missing posts could be: neither takes it",
         {Watched("10", "Повтор"), Watched("11", "Повтор")},
         {WallPost("20", "Повтор", kPlanned)},
         {},
         {{}, {}, {}, {"10", "11"}}},
        {"the same but for its link: undecided, never taken",
         {Watched("10", "Новая статья", kPlanned, {}, "https://example.org/2")},
         {WallPost("20", "Новая статья", kPlanned, {}, {}, "https://example.org/1")},
         {},
         {{}, {}, {}, {"10"}}},
        {"other photos, or a date far from its time: not it",
         {Watched("10", "Фото", kPlanned, photos)},
         {WallPost("20", "Фото", kPlanned, {}, {photos[0]}),
          WallPost("21", "Фото", kPlanned + kMatchWindowSeconds + 1, {}, photos)},
         {},
         {{}, {}, {"10"}, {}}},
        {"gone before its time with no copy: deleted in VK",
         {Watched("10", "Позже", kNow + 3600)},
         {WallPost("20", "Другое", kNow - 10)},
         {},
         {{}, {"10"}, {}, {}}},
        {"its own by the list of the program's posts, far from its time and among look-alikes",
         {Watched("10", "Повтор", kPlanned, {}, {}, {"21"}), Watched("11", "Повтор")},
         {WallPost("20", "Повтор", kPlanned), WallPost("21", "Повтор", kPlanned - 900)},
         {},
         {{{"10", "21"}, {"11", "20"}}, {}, {}, {}}},
        {"published early in VK's own interface, far from its time",
         {Watched("10", "Раньше срока", kNow + 3 * 3600)},
         {WallPost("20", "Раньше срока", kNow - 1200)},
         {},
         {{{"10", "20"}}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFindings(MatchMissing(c.missing, c.wall, c.claimed, kNow), c.expected);
    }
}

TEST(WallMatchTest, AnUnconfirmedEditIsFoundAsTheVersionVKLastShowed) {
    TWatchedPost post = Watched("10", "Новый текст", kPlanned + 3600);
    post.sought.times << kPlanned;
    post.sought.vkDate = kPlanned;
    post.sought.vkPrint = CopyFingerprint(QStringLiteral("Старый текст"), {}, kPlanned);
    const TWallFindings found =
        MatchMissing({post}, {WallPost("20", "Старый текст", kPlanned + 5)}, {}, kNow);
    EXPECT_EQ(found.publishedAs.value("10"), "20");
    EXPECT_EQ(found.publishedAt.value("10"), kPlanned + 5);
}

TEST(WallMatchTest, TheLookBackReachesAnHourBeforeTheEarliestTimeOrADayForOneNotDue) {
    EXPECT_EQ(LookBackFor({Watched("1", "a", kPlanned), Watched("2", "b", kPlanned - 7200)}, kNow),
              kPlanned - 7200 - 3600);
    EXPECT_EQ(LookBackFor({Watched("1", "a", kNow + 100)}, kNow), kNow - 24 * 3600);
}

}  // namespace
