// VK's time as its answers bring it: the Date header read in each form HTTP allows and
// nothing taken from one that is not a date, an offset that does not flap with the header's
// whole seconds, and the client learning it from every call.

#include "common/clock.h"
#include "common/vk_clock.h"
#include "vkapi/http_date.h"
#include "vkapi/standin_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sun, 06 Nov 1994 08:49:37 GMT
constexpr qint64 kExample = 784111777;

// Each row pairs a header text with the Unix time it must give, or nullopt where it must be turned
// down. RFC 850's two-digit year has to land in the right century: 94 is read as 1994 and 27 as
// 2027. The leap second 23:59:60 is expected as 1483228799, the same second as 23:59:59, so it
// does not spill into 1 January 2017.
TEST(HttpDateTest, ReadsEachFormHttpAllowsAndNothingElse) {
    struct Case {
        const char* name;
        const char* text;
        // An optional keeps a refusal apart from time 0, which is itself a valid Unix time.
        std::optional<qint64> time;
    };
    const Case cases[] = {
        {"IMF-fixdate", "Sun, 06 Nov 1994 08:49:37 GMT", kExample},
        {"with spaces around", "  Sun, 06 Nov 1994 08:49:37 GMT \r", kExample},
        {"other case", "sun, 06 NOV 1994 08:49:37 gmt", kExample},
        {"RFC 850", "Sunday, 06-Nov-94 08:49:37 GMT", kExample},
        {"RFC 850, this century", "Tuesday, 05-Jan-27 03:00:00 GMT", 1799118000},
        {"asctime", "Sun Nov  6 08:49:37 1994", kExample},
        {"asctime, two-digit day", "Tue Jan 05 03:00:00 2027", 1799118000},
        {"a leap second", "Sat, 31 Dec 2016 23:59:60 GMT", 1483228799},
        {"empty", "", std::nullopt},
        {"garbage", "not a date", std::nullopt},
        {"a Unix time", "1799118000", std::nullopt},
        {"another zone", "Sun, 06 Nov 1994 11:49:37 +0300", std::nullopt},
        {"no zone", "Sun, 06 Nov 1994 08:49:37", std::nullopt},
        {"ISO 8601", "1994-11-06T08:49:37Z", std::nullopt},
        {"no such month", "Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"no such day", "Thu, 31 Feb 2027 08:49:37 GMT", std::nullopt},
        {"no such hour", "Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"cut short", "Sun, 06 Nov 1994 08:49", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseHttpDate(c.text), c.time);
    }
}

// Header names match in any case and need no space after the colon, but must match whole, so
// "Dated:" does not count. With several Date lines the last one that parses wins: 08:49:37
// replaces 08:49:00, and the garbage after it does not wipe it out.
TEST(HttpDateTest, TheAnswersDateHeaderIsFoundAmongItsLines) {
    struct Case {
        const char* name;
        QList<QByteArray> lines;
        std::optional<qint64> time;
    };
    const Case cases[] = {
        {"among others",
         {"HTTP/1.1 200 OK", "Content-Type: application/json",
          "Date: Sun, 06 Nov 1994 08:49:37 GMT"},
         kExample},
        {"any case of the name",
         {"HTTP/1.1 200 OK", "date:Sun, 06 Nov 1994 08:49:37 GMT"},
         kExample},
        {"missing", {"HTTP/1.1 200 OK", "Content-Type: application/json"}, std::nullopt},
        {"garbled", {"HTTP/1.1 200 OK", "Date: yesterday"}, std::nullopt},
        {"a name that only begins so",
         {"HTTP/1.1 200 OK", "Dated: Sun, 06 Nov 1994 08:49:37 GMT"},
         std::nullopt},
        {"the last readable one",
         {"HTTP/1.1 200 OK", "Date: Sun, 06 Nov 1994 08:49:00 GMT",
          "Date: Sun, 06 Nov 1994 08:49:37 GMT", "Date: garbage"},
         kExample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateHeaderOf(c.lines), c.time);
    }
}

TEST(VKClockTest, TheOffsetFollowsVKButNotTheHeadersRoundingNorAnAbsurdTime) {
    // The learned offset outlives a single test, so it is cleared before the first check.
    skedlo::ResetVKClock();
    EXPECT_FALSE(skedlo::VKClockKnown());
    // The offset reads 0 while nothing is known; only VKClockKnown tells that from a measured 0.
    EXPECT_EQ(skedlo::VKClockOffset(), 0);
    const qint64 local = 1799118000;
    // VK's time comes first, the local time second; the offset is the first minus the second, here
    // -120.
    EXPECT_TRUE(skedlo::NoteVKTime(local - 120, local));
    EXPECT_TRUE(skedlo::VKClockKnown());
    EXPECT_EQ(skedlo::VKClockOffset(), -120);
    // The next answers' whole seconds and their way back: the offset stays.
    EXPECT_TRUE(skedlo::NoteVKTime(local + 10 - 121, local + 10));
    // These readings alone would give -121 and -118. Being one and two seconds from the stored
    // -120, they count as accepted but do not move it.
    EXPECT_TRUE(skedlo::NoteVKTime(local + 20 - 118, local + 20));
    EXPECT_EQ(skedlo::VKClockOffset(), -120);
    // The computer's clock was set (or VK's moved): the next answer says so.
    EXPECT_TRUE(skedlo::NoteVKTime(local + 30 + 300, local + 30));
    // A jump of 420 seconds replaces the offset at once, with no averaging against the old -120.
    EXPECT_EQ(skedlo::VKClockOffset(), 300);
    // More than a day off is not believed.
    EXPECT_FALSE(skedlo::NoteVKTime(local + 2 * 86400, local));
    // The refused reading leaves the last good offset in place.
    EXPECT_EQ(skedlo::VKClockOffset(), 300);
    skedlo::ResetVKClock();
    // The limit holds in the other direction too, and for a first reading: with nothing learned
    // yet, the clock stays unknown.
    EXPECT_FALSE(skedlo::NoteVKTime(local - 2 * 86400, local));
    EXPECT_FALSE(skedlo::VKClockKnown());
}

class VKTimeFromAnswersTest : public StandinTest {
protected:
    // The test's clock is a lambda holding a reference to a local variable, so it must be dropped
    // before other code asks for the time. TearDown also runs when an ASSERT leaves the test
    // early.
    void TearDown() override {
        skedlo::SetClockForTesting({});
        StandinTest::TearDown();
    }
};

TEST_F(VKTimeFromAnswersTest, EveryCallTeachesVKsTime) {
    // Milliseconds are cut off and the clock is frozen, so the offsets below can be compared
    // exactly, however long the calls take.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    skedlo::SetClockForTesting([&now] { return now; });
    standin->SetTime(now.toSecsSinceEpoch() - 420);
    ASSERT_TRUE(client.LookUpCommunity("123").ok);
    EXPECT_TRUE(skedlo::VKClockKnown());
    EXPECT_EQ(skedlo::VKClockOffset(), -420);
    // VK's present time is the local clock plus the offset: now - 420.
    EXPECT_EQ(skedlo::VKNowSecs(), now.toSecsSinceEpoch() - 420);
    // A refusal is an answer too.
    standin->SetTime(now.toSecsSinceEpoch() + 600);
    client.AccessToken = QStringLiteral("not-a-token");
    EXPECT_FALSE(client.LookUpCommunity("123").ok);
    EXPECT_EQ(skedlo::VKClockOffset(), 600);
    // No answer teaches nothing.
    standin->SetTime(now.toSecsSinceEpoch());
    standin->FailNext("groups.getById", {vkstandin::FailureKind::Drop, 0, "", 0});
    EXPECT_FALSE(client.LookUpCommunity("123").ok);
    EXPECT_EQ(skedlo::VKClockOffset(), 600);
}

}  // namespace
