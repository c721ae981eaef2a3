#include "vkapi/http_request.h"
#include "vkapi/standin_fixture.h"
#include "vkapi/vk_answer.h"

#include <QRegularExpression>
#include <QTcpServer>

namespace {

using vkstandin::Failure;
using vkstandin::FailureKind;

TEST(EncodeURLParamTest, EncodesEverythingThatCouldChangeTheQuery) {
    struct Case {
        QByteArray in;
        const char* out;
    };
    const Case cases[] = {
        {"a b.c", "a%20b%2Ec"},
        {"x=1&y=2", "x%3D1%26y%3D2"},
        {"100%", "100%25"},
        {"@home", "%40home"},
        {"\r\n", "%0D%0A"},
        {"\xD0\x9F", "%D0%9F"},
        {"a+b#c?d/e", "a%2Bb%23c%3Fd/e"},
        {"#тег", "%23%D1%82%D0%B5%D0%B3"},
        {"\"<>\\^`{|}[]\t\x7f", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D%09%7F"},
        {"-_~!$'()*,;:/", "-_~!$'()*,;:/"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeURLParam(c.in), QString::fromLatin1(c.out)) << c.in.constData();
}

class HttpRequestTest : public StandinTest {
protected:
    QString Get(const QString& path) {
        QString result;
        SendHTTPRequest("GET", ApiUrl(path), result, {5, 3});
        return result;
    }
    const QString kTrack = "/method/stats.trackVisitor?access_token=vk1.a.standin-token&v=5.199";
};

TEST_F(HttpRequestTest, ABodyComesBackWithEveryLineEndedByCrLf) {
    EXPECT_EQ(Get(kTrack), QStringLiteral("{\"response\":1}\r\n"));
    standin->SetUpdateFile("401\nline one\r\nстрока два\rend");
    EXPECT_EQ(Get("/appupd/skedloupd.txt"),
              QStringLiteral("401\r\nline one\r\nстрока два\r\nend\r\n"));
    standin->SetUpdateFile("");
    EXPECT_EQ(Get("/appupd/skedloupd.txt"), QString());
}

TEST_F(HttpRequestTest, StatusesFoldIntoTheResultText) {
    struct Case {
        Failure failure;
        QString expected;  // empty: checked below
    };
    const Case cases[] = {
        {{FailureKind::HttpStatus, 404, "", 0}, "404"},
        {{FailureKind::HttpStatus, 400, "", 0}, "400"},
        {{FailureKind::Redirect, 0, "https://example.org/next", 0},
         "Location: https://example.org/next"},
        {{FailureKind::Timeout, 0, "", 4000}, "500"},
        {{FailureKind::Drop, 0, "", 0}, "500"},
    };
    for (const Case& c : cases) {
        standin->FailNext("stats.trackVisitor", c.failure);
        EXPECT_EQ(Get(kTrack), c.expected) << int(c.failure.kind);
    }
    standin->FailNext("stats.trackVisitor", {FailureKind::RedirectNoLocation, 0, "", 0});
    EXPECT_TRUE(Get(kTrack).startsWith("HTTP/1.1 302"));
    standin->FailNext("stats.trackVisitor", {FailureKind::HttpStatus, 500, "", 0});
    const QString error = Get(kTrack);
    EXPECT_TRUE(error.startsWith("500HTTP/1.1 500")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("\r\n"));
    EXPECT_FALSE(error.contains("standin-token"));
}

TEST_F(HttpRequestTest, NoResponseIsFiveHundredAlone) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QString result;
    SendHTTPRequest("GET", QStringLiteral("https://127.0.0.1:%1/method/x").arg(port), result,
                    {5, 3});
    EXPECT_EQ(result, QStringLiteral("500"));
}

TEST_F(HttpRequestTest, AnUntrustedCertificateIsRefused) {
    WriteFileBytes(productFile, ReadFileBytes(productFile).replace("TrustedCertFile=", "Unused="));
    SetProductConfigFile(productFile);
    EXPECT_EQ(Get(kTrack), QStringLiteral("500"));
    EXPECT_TRUE(standin->Requests().empty());  // nothing got through the handshake
}

// Why no answer came is said in Russian, for the log and the row's tool tip; a time-out is
// told from the other ways, since the row says VK did not answer in time.
TEST_F(HttpRequestTest, NoAnswerSaysWhyInRussian) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedUrl = QStringLiteral("https://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char* what;
        Failure failure;  // None: the address below is asked instead of the stand-in
        QString url;
        bool timedOut;
        const char* reason;
    };
    const Case cases[] = {
        {"too slow", {FailureKind::Timeout, 0, "", 4000}, {}, true, "ВКонтакте не ответил вовремя"},
        {"cut in the middle", {FailureKind::Drop, 0, "", 0}, {}, false, "Нет связи с ВКонтакте"},
        {"nobody listening",
         {FailureKind::None, 0, "", 0},
         closedUrl,
         false,
         "Нет связи с ВКонтакте"},
    };
    static const QRegularExpression latin("[A-Za-z]");
    for (const Case& c : cases) {
        if (c.url.isEmpty()) standin->FailNext("stats.trackVisitor", c.failure);
        const THttpExchange exchange =
            PerformHttpRequest("GET", c.url.isEmpty() ? ApiUrl(kTrack) : c.url, {5, 3});
        ASSERT_FALSE(exchange.responded) << c.what;
        EXPECT_FALSE(exchange.error.isEmpty()) << c.what;
        EXPECT_FALSE(exchange.error.contains(latin))
            << c.what << ": " << exchange.error.toStdString();
        EXPECT_EQ(exchange.timedOut, c.timedOut) << c.what;
        const TStepFailure failure = ClassifyAnswer(AnswerOf(exchange), "—");
        EXPECT_EQ(FailureReason(failure.failure), QString::fromUtf8(c.reason)) << c.what;
        EXPECT_EQ(failure.failure.vkMessage, exchange.error) << c.what;
    }
}

}  // namespace
