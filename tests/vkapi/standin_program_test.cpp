// The stand-in as a program of its own, as the sandbox starts it.

#include "support/program_watch.h"
#include "vkapi/standin_fixture.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

TEST(StandinProgramTest, ExplainsItsArguments) {
    QProcess program;
    const ReportOnFailure programReport(program);
    program.start(QStringLiteral(SKEDLO_STANDIN), {"--help"});
    ASSERT_TRUE(WaitForEnd(program));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(ReadStandardOutput(program).contains("--folder"));
}

class StandinProgramServingTest : public TempHomeTest {};

TEST_F(StandinProgramServingTest, ServesOnLoopbackAndShowsTheWalls) {
    QProcess program;
    const ReportOnFailure programReport(program);
    program.start(QStringLiteral(SKEDLO_STANDIN), {"--folder", home.Path()});
    ASSERT_TRUE(program.waitForStarted(5000));
    // It makes its certificate first, which takes a while under the sanitizers.
    QByteArray out;
    ASSERT_TRUE(WaitWhileRunning(
        program,
        [&] {
            out += ReadStandardOutput(program);
            return out.contains("access token:");
        },
        QStringLiteral("the access token")));
    const QRegularExpression address(R"(https://(127\.0\.0\.1:\d+))");
    const auto match = address.match(QString::fromUtf8(out));
    ASSERT_TRUE(match.hasMatch()) << out.constData();
    const QString host = match.captured(1);
    WriteFileBytes(home.Path() + "/product.conf",
                   ("VKApiHost=" + host + "\nVKApiVersion=5.199\nTrustedCertFile=" + home.Path() +
                    "/standin-cert.pem\n")
                       .toUtf8());
    SetProductConfigFile(home.Path() + "/product.conf");

    TVKClient client;
    client.AccessToken = "vk1.a.standin-token";
    ASSERT_TRUE(client.VK_AddPost("77", "Пост <для> стены", {}, "", false));
    QString page;
    SendHTTPRequest("GET", "https://" + host + "/walls", page);
    EXPECT_TRUE(page.contains("Community 77"));
    EXPECT_TRUE(page.contains("Пост &lt;для&gt; стены"));

    program.terminate();
    EXPECT_TRUE(WaitForEnd(program));
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
