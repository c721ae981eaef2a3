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
        // The program's posts there sent with their answers lost, by when they went.
        QList<TSoughtPost> sentTwins = {};
    };
    TSoughtPost sentTwin;  // a twin sent just after the post's time, its answer lost
    sentTwin.text = "Повтор";
    sentTwin.times = {kPlanned + 30};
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
         {WallPost("20", "Читайте https://example.org/a", kPlanned, {}, {},
                   "https://example.org/a")},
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
        {"one copy a twin sent with its answer lost explains as well: unsure, never taken",
         {Watched("10", "Повтор")},
         {WallPost("20", "Повтор", kPlanned + 31)},
         {},
         {{}, {}, {}, {"10"}},
         {sentTwin}},
        {"a twin sent far from its time leaves its copy to it",
         {Watched("10", "Повтор")},
         {WallPost("20", "Повтор", kPlanned + 2)},
         {},
         {{{"10", "20"}}, {}, {}, {}},
         {[&] {
             TSoughtPost later = sentTwin;
             later.times = {kPlanned + 1800};
             return later;
         }()}},
        {"published early in VK's own interface, far from its time",
         {Watched("10", "Раньше срока", kNow + 3 * 3600)},
         {WallPost("20", "Раньше срока", kNow - 1200)},
         {},
         {{{"10", "20"}}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFindings(MatchMissing(c.missing, c.wall, c.claimed, kNow, c.sentTwins), c.expected);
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

namespace {

// A twin as the engine describes it: the same content, and when VK would date its copy.
TSoughtPost Twin(const QString& text, qint64 time, const QStringList& photos = {}) {
    TSoughtPost twin;
    twin.text = text;
    twin.photos = photos;
    twin.times = {time};
    return twin;
}

}  // namespace

// A lost wall.post looked for on a wall that may hold a twin's copy: what the program knows
// (its own attempts' times, its twins' times, the photos each uploaded, its list of posts)
// decides; what it does not is left undecided, never taken.
TEST(WallMatchTest, ALostPostIsToldFromItsTwinsByWhatTheProgramKnowsOrLeftUndecided) {
    constexpr qint64 kSent = kPlanned + 1200;  // this post's wall.post went then
    const QString text = QStringLiteral("Анонс недели");
    struct Case {
        const char* name;
        QList<TVKWallPost> wall;
        QList<TSoughtPost> twins;
        QStringList own;
        QList<qint64> attempts;
        QString found;
        QStringList undecided;
        QStringList linkDiffers;
        QStringList photos = {};  // the ones this post uploaded
    };
    const Case cases[] = {
        {"no twin: its copy", {WallPost("10", text, kSent + 2)}, {}, {}, {kSent}, "10", {}, {}},
        {"a twin VK published at its time without naming the postponed post is the twin's",
         {WallPost("10", text, kPlanned)},
         {Twin(text, kPlanned)},
         {},
         {kSent},
         {},
         {},
         {}},
        {"the twin's copy and its own: its own",
         {WallPost("10", text, kPlanned), WallPost("11", text, kSent + 2)},
         {Twin(text, kPlanned)},
         {},
         {kSent},
         "11",
         {},
         {}},
        {"both answers lost, far apart: each its own by its attempt's time",
         {WallPost("10", text, kSent - 900), WallPost("11", text, kSent + 1)},
         {Twin(text, kSent - 900)},
         {},
         {kSent},
         "11",
         {},
         {}},
        {"both answers lost a second apart: either's, undecided",
         {WallPost("10", text, kSent), WallPost("11", text, kSent + 1)},
         {Twin(text, kSent + 1)},
         {},
         {kSent},
         {},
         {"10", "11"},
         {}},
        {"one copy a twin's time explains as well as its own: undecided",
         {WallPost("10", text, kSent + 1)},
         {Twin(text, kSent)},
         {},
         {kSent},
         {},
         {"10"},
         {}},
        {"no time of its own attempts: a twin's copy cannot be told from its own",
         {WallPost("10", text, kPlanned)},
         {Twin(text, kPlanned)},
         {},
         {},
         {},
         {"10"},
         {}},
        {"the photos each twin uploaded tell the copies apart",
         {WallPost("10", text, kSent, {}, {"photo-1_5"}),
          WallPost("11", text, kSent, {}, {"photo-1_6"})},
         {Twin(text, kSent, {"photo-1_6"})},
         {},
         {kSent},
         "10",
         {},
         {},
         {"photo-1_5"}},
        {"the list of the program's posts names its copy, whatever the twins",
         {WallPost("10", text, kSent), WallPost("11", text, kSent)},
         {Twin(text, kSent)},
         {"11"},
         {kSent},
         "11",
         {},
         {}},
        {"two copies and no twin: undecided",
         {WallPost("10", text, kSent), WallPost("11", text, kSent + 5)},
         {},
         {},
         {kSent},
         {},
         {"10", "11"},
         {}},
        {"a copy with another link that only a twin explains is the twin's",
         {WallPost("10", text, kPlanned, {}, {}, "https://example.org/")},
         {Twin(text, kPlanned)},
         {},
         {kSent},
         {},
         {},
         {}},
        {"a copy with another link and no twin stops it",
         {WallPost("10", text, kSent, {}, {}, "https://example.org/")},
         {},
         {},
         {kSent},
         {},
         {},
         {"10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSoughtPost sought;
        sought.text = text;
        sought.notBefore = kPlanned - 3600;
        sought.own = c.own;
        sought.photos = c.photos;
        QList<TSoughtPost> twins = c.twins;
        // A twin's own link, when its copy differs from the sought one's link.
        for (TSoughtPost& twin : twins) {
            for (const TVKWallPost& post : c.wall) {
                if (!post.link.isEmpty()) twin.link = post.link;
            }
        }
        const TLookVerdict verdict = JudgeLostPost(c.wall, sought, c.attempts, {}, twins);
        EXPECT_EQ(verdict.found, c.found);
        EXPECT_EQ(verdict.undecided, c.undecided);
        EXPECT_EQ(verdict.linkDiffers, c.linkDiffers);
    }
}

TEST(WallMatchTest, VKsGuidIsTrustedForFiftyMinutesFromTheFirstAttemptOnly) {
    struct Case {
        qint64 first;
        qint64 now;
        bool trusted;
    };
    const Case cases[] = {
        {kPlanned, kPlanned + 30 * 60, true},
        {kPlanned, kPlanned + kGuidTrustSeconds - 1, true},
        {kPlanned, kPlanned + kGuidTrustSeconds, false},
        {kPlanned, kPlanned + 2 * 3600, false},
        {0, kPlanned, false},  // no first attempt known: nothing guards a second copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now - c.first);
        EXPECT_EQ(GuidRefusesDuplicate(c.first, c.now), c.trusted);
    }
}
