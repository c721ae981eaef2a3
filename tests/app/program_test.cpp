// The built program, started as a user starts it: under a real X display (Xvfb), in a
// throwaway home, stopped with SIGTERM.

#include "common/app_paths.h"
#include "common/crypter.h"
#include "display_watch.h"
#include "standin.h"
#include "support/secrets_wait.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

// A post due a few minutes ago: late enough to go out at once, well within the time after
// which a missed post waits for the user's word.
QDateTime MinutesAgo(int minutes) {
    return QDateTime::currentDateTime().addSecs(-60 * minutes);
}
QString DueAt(const QDateTime& when) {
    return "UserDate_S:" + when.toString("dd.MM.yyyy") +
           ":UserDate_E\r\nUserTime_S:" + when.toString("HH:mm:ss") + ":UserTime_E\r\n";
}

const QString kKey = QStringLiteral("ZYXWVUTSRQPONMLKJIHGFEDCBAzyxwvutsrqponmlk");
const QString kReplacements = QStringLiteral("!;,");

// The program under test reaches nothing but a closed loopback port.
QStringList LoopbackHosts() {
    QStringList lines;
    for (const QString& line : LoopbackProductConfig().split('\n', Qt::SkipEmptyParts)) {
        lines << line.section('=', 0, 0) + "=sz:" + line.section('=', 1);
    }
    return lines << "CountRuns=dword:5";  // not a first run: no welcome page
}

class XvfbDisplay {
public:
    XvfbDisplay() {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        server_.setProgram("Xvfb");
        server_.setArguments(
            {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        server_.start();
        if (!server_.waitForStarted(5000)) return;
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains('\n') && timer.elapsed() < 10000) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok) display_ = ":" + QString::number(number);
    }
    ~XvfbDisplay() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString Name() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

class ProgramTest : public TempHomeTest {
protected:
    void SetUp() override {
        if (!display.Name().isEmpty()) return;
        // A developer without Xvfb may go on; CI must never pass without these tests.
        if (qgetenv("CI") == "true") FAIL() << "Xvfb cannot be started";
        GTEST_SKIP() << "Xvfb cannot be started here";
    }
    void StoreSignIn(const QStringList& extra = {}) {
        const TCrypter crypter(kKey, kReplacements);
        home.WriteSettings(LoopbackHosts() +
                           QStringList{"CrypterKey=sz:" + kKey,
                                       "CrypterReplacements=sz:" + kReplacements,
                                       "SaveToken=dword:1",
                                       "Token=sz:" + crypter.EncPass("vk1.a.stored-token-value")} +
                           extra);
    }
    void Start(QProcess& program, const QString& path = QStringLiteral(SKEDLO_PROGRAM)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.Name());
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);  // HOME and XDG_* point into the temporary home
        program.start(path, {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }
    ::testing::AssertionResult ShowsWindow(QProcess& program, const QString& windowTitle) {
        return WaitForWindow(program, watch, windowTitle);
    }
    bool WindowShownNow(const QString& windowTitle) {
        watch.TakeEvents();
        return watch.Shows(windowTitle);
    }

    // A VK stand-in on 127.0.0.1 for the program, stopped with the test.
    vkstandin::Standin& StartStandin() {
        vkstandin::Standin::Config config;
        config.folder = home.Path().toStdString();
        standin_ = std::make_unique<vkstandin::Standin>(config);
        std::string error;
        EXPECT_TRUE(standin_->Start(&error)) << error;
        return *standin_;
    }
    // A stored sign-in that the stand-in takes, and every VK host pointing at it.
    void StoreStandinSignIn(const vkstandin::Standin& standin, const QStringList& extra = {}) {
        const QString host = QString::fromStdString(standin.HttpsHost());
        const TCrypter crypter(kKey, kReplacements);
        home.WriteSettings(
            QStringList{"CrypterKey=sz:" + kKey, "CrypterReplacements=sz:" + kReplacements,
                        "SaveToken=dword:1", "Token=sz:" + crypter.EncPass("vk1.a.standin-token"),
                        "VKApiHost=sz:" + host, "VKOAuthHost=sz:" + host, "VKWebHost=sz:" + host,
                        "MakerMainHost=sz:127.0.0.1:9", "MakerFreeHost=sz:127.0.0.1:9",
                        "TrustedCertFile=sz:" + QString::fromStdString(standin.CertFile()),
                        "CountRuns=dword:5"} +
            extra);
    }

    XvfbDisplay display;
    DisplayWatch watch{display.Name()};
    std::unique_ptr<vkstandin::Standin> standin_;
    const QString title = QStringLiteral("Список заданий на отложенный постинг");
};

TEST_F(ProgramTest, StoredSignInOpensTheMainWindowAndSigtermSavesTheQueue) {
    StoreSignIn({"OPT_SaveOnClose=dword:1"});
    const QString history = home.DataDir() + "history.dat";
    // A file of an older version: Windows-1251, two-digit years, legacy photo markers.
    QByteArray old =
        "---item_start---\r\nClubID_S:101:ClubID_E\r\nUserDate_S:05.05.26:UserDate_E\r\n"
        "UserTime_S:9:05:00:UserTime_E\r\nUserMSG_S:\xcf\xf0\xe8\xe2\xe5\xf2\r\n"
        "line two:UserMSG_E\r\n"
        "UserAttach4_S:C:\\Photos\\a.jpg:UserAttach4_E\r\nUserAttach5_S:C:\\Photos\\b.jpg:"
        "UserAttach5_E\r\n"
        "UserLink_S:https://"
        "example.org:UserLink_E\r\nUserSign_S:1:UserSign_E\r\nSend_S:-1:Send_E\r\n"
        "---item_end---\r\n"
        "---item_start---\nClubID_S:202:ClubID_E\nUserDate_S:31.12.2030:UserDate_E\n"
        "UserTime_S:23:59:59:UserTime_E\nUserMSG_S:future:UserMSG_E\nUserLink_S::UserLink_E\n"
        "UserSign_S:0:UserSign_E\nSend_S:0:Send_E\n---item_end---\n";
    WriteFileBytes(history, old);

    QProcess program;
    const ReportOnFailure programReport(program);
    Start(program);
    ASSERT_TRUE(ShowsWindow(program, title));
    program.terminate();  // SIGTERM
    ASSERT_TRUE(WaitForEnd(program));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray saved = ReadFileBytes(history);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF---item_start---\r\nFormat_S:2:Format_E\r\n"));
    EXPECT_EQ(saved.count("---item_start---"), 3);  // the format entry and the two posts
    EXPECT_EQ(saved.count("\n"), saved.count("\r\n"));
    const QString text = QString::fromUtf8(saved);
    EXPECT_TRUE(text.contains(QStringLiteral("UserMSG_S:Привет\r\nline two:UserMSG_E")));
    EXPECT_TRUE(text.contains(QRegularExpression("UserDate_S:[^:]*2026[^:]*:UserDate_E")));
    EXPECT_TRUE(text.contains(QRegularExpression("UserDate_S:[^:]*2030[^:]*:UserDate_E")));
    EXPECT_FALSE(text.contains("UserAttach4_S"));
    EXPECT_TRUE(text.contains("UserAttachS:AttachType:photo:AttachTypeFileName:C:\\Photos\\a.jpg"));
    EXPECT_TRUE(text.contains("UserAttachS:AttachType:photo:AttachTypeFileName:C:\\Photos\\b.jpg"));
    EXPECT_TRUE(
        home.ReadSettings().contains(QRegularExpression("\nLastPostDT=binary:[0-9a-f]{16}\n")))
        << home.ReadSettings().toStdString();
    // The files the test left readable by others are the user's alone now.
    for (const QString& path : {history, SettingsFilePath()}) {
        const QFile::Permissions p = QFileInfo(path).permissions();
        EXPECT_FALSE(p &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
            << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo(home.DataDir()).permissions() &
                 (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
}

// Installed as bin/skedlo with share/skedlo/skedlo-product.conf: the scrambler's key comes
// from the product configuration when the user's settings do not name one.
TEST_F(ProgramTest, AnInstalledProgramFindsItsProductConfiguration) {
    const QString prefix = home.Path() + "/prefix";
    const QString productFile =
        QFileInfo(QStringLiteral(SKEDLO_PROGRAM)).absolutePath() + "/skedlo-product.conf";
    ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
    ASSERT_TRUE(QDir().mkpath(prefix + "/share/skedlo"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKEDLO_PROGRAM), prefix + "/bin/skedlo"));
    ASSERT_TRUE(QFile::copy(productFile, prefix + "/share/skedlo/skedlo-product.conf"));
    QFile::setPermissions(prefix + "/bin/skedlo", QFile::permissions(SKEDLO_PROGRAM));

    QString key, replacements;
    for (const QString& line : QString::fromUtf8(ReadFileBytes(productFile)).split('\n')) {
        if (line.startsWith("CrypterKey=")) key = line.section('=', 1);
        if (line.startsWith("CrypterReplacements=")) replacements = line.section('=', 1);
    }
    const TCrypter productCrypter(key, replacements);
    ASSERT_TRUE(productCrypter.IsUsable());
    home.WriteSettings(
        LoopbackHosts() +
        QStringList{"SaveToken=dword:1",
                    "Token=sz:" + productCrypter.EncPass("vk1.a.stored-token-value")});

    QProcess program;
    const ReportOnFailure programReport(program);
    Start(program, prefix + "/bin/skedlo");
    ASSERT_TRUE(ShowsWindow(program, title));
    program.terminate();
    EXPECT_TRUE(WaitForEnd(program));
}

// The program at work: due posts are published one per tick in queue order on a VK
// stand-in over TLS, a future post is left alone, and SIGTERM saves what was sent.
TEST_F(ProgramTest, PublishesDuePostsOnePerTickAndSavesThemAsSent) {
    vkstandin::Standin& standin = StartStandin();
    StoreStandinSignIn(standin, {"OPT_SaveOnClose=dword:1", "OPT_SendByGroup=dword:1"});
    QStringList photos;
    for (const char* name : {"one.jpg", "two.png"}) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        photos << home.Path() + "/" + name;
        ASSERT_TRUE(image.save(photos.last()));
    }
    auto entry = [](const QString& club, const QDateTime& when, const QString& msg,
                    const QString& attach, const QString& link, int sign) {
        return "---item_start---\r\nClubID_S:" + club + ":ClubID_E\r\n" + DueAt(when) +
               "UserMSG_S:" + msg + ":UserMSG_E\r\n" + attach + "UserLink_S:" + link +
               ":UserLink_E\r\nUserSign_S:" + QString::number(sign) +
               ":UserSign_E\r\nSend_S:0:Send_E\r\n---item_end---\r\n";
    };
    auto photo = [](const QString& path) {
        return "UserAttachS:AttachType:photo:AttachTypeFileName:" + path +
               ":FileNameVKId::VKIdAttachName::AttachName:UserAttachE\r\n";
    };
    WriteFileBytes(
        home.DataDir() + "history.dat",
        (entry("123", MinutesAgo(5), "Первый: два фото и ссылка",
               photo(photos[0]) + photo(photos[1]), "https://example.org/page?utm=1", 1) +
         entry("123", QDateTime(QDate(2099, 12, 31), QTime(10, 0)), "Будущий", "", "", 0) +
         entry("456", MinutesAgo(4), "Второй: только текст", "", "", 0))
            .toUtf8());

    QProcess program;
    const ReportOnFailure programReport(program);
    Start(program);
    ASSERT_TRUE(ShowsWindow(program, title));
    ASSERT_TRUE(WaitWhileRunning(
        program, [&] { return !standin.Wall(456).empty(); },
        QStringLiteral("the second post on the wall")));
    const auto first = standin.Wall(123);
    const auto second = standin.Wall(456);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(QString::fromStdString(first[0].message),
              QStringLiteral("Первый: два фото и ссылка"));
    const QStringList attachments = QString::fromStdString(first[0].attachments).split(',');
    ASSERT_EQ(attachments.size(), 3);
    EXPECT_TRUE(attachments[0].startsWith("photo-123_") && attachments[1].startsWith("photo-123_"));
    EXPECT_EQ(attachments[2], "https://example.org/page?utm=1");
    EXPECT_TRUE(first[0].sign);
    EXPECT_TRUE(first[0].fromGroup);
    EXPECT_EQ(second[0].message, std::string("Второй: только текст"));
    // One tick apart: the second wall.post came in a later tick than the first.
    const auto posts = standin.Requests("/method/wall.post");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].Param("owner_id"), "-123");
    EXPECT_GE(posts[1].at - posts[0].at, std::chrono::milliseconds(4500));

    program.terminate();
    ASSERT_TRUE(WaitForEnd(program));
    const QString saved = QString::fromUtf8(ReadFileBytes(home.DataDir() + "history.dat"));
    const QStringList entries = saved.split("---item_end---", Qt::SkipEmptyParts);
    ASSERT_GE(entries.size(), 4);  // the format entry first
    EXPECT_TRUE(entries[1].contains("Send_S:-1:Send_E"));
    EXPECT_TRUE(entries[1].contains("State_S:published:State_E"));
    EXPECT_TRUE(entries[1].contains("VKPost_S:4521:VKPost_E"));
    EXPECT_TRUE(entries[2].contains("Send_S:0:Send_E"));
    EXPECT_TRUE(entries[3].contains("Send_S:-1:Send_E"));
    EXPECT_EQ(standin.Wall(123).size(), 1u);  // the future post was left alone
    standin.Stop();
}

// Killed while VK was carrying out its wall.post, the program learns at the next start that
// the post is on the wall and never sends it a second time.
TEST_F(ProgramTest, AKillDuringAPublicationNeverPublishesTwice) {
    vkstandin::Standin& standin = StartStandin();
    StoreStandinSignIn(standin);
    const QString history = home.DataDir() + "history.dat";
    WriteFileBytes(history,
                   ("---item_start---\r\nClubID_S:123:ClubID_E\r\n" + DueAt(MinutesAgo(5)) +
                    "UserMSG_S:Один раз\r\nи только один:UserMSG_E\r\n"
                    "UserLink_S::UserLink_E\r\nUserSign_S:0:UserSign_E\r\nSend_S:0:Send_E\r\n"
                    "---item_end---\r\n")
                       .toUtf8());
    // VK takes its time: the answer comes four seconds after the request.
    standin.FailNext("wall.post", {vkstandin::FailureKind::Timeout, 0, "", 4000});

    QProcess first;
    const ReportOnFailure firstReport(first);
    Start(first);
    ASSERT_TRUE(WaitWhileRunning(
        first, [&] { return !standin.Requests("/method/wall.post").empty(); },
        QStringLiteral("wall.post")));
    ASSERT_EQ(standin.Requests("/method/wall.post").size(), 1u);
    QThread::msleep(300);
    first.kill();  // SIGKILL: nothing is saved at the end
    ASSERT_TRUE(WaitForEnd(first));
    // The file said "publishing" before the request went out.
    EXPECT_TRUE(ReadFileBytes(history).contains("State_S:publishing:State_E"));
    // The stand-in answers four seconds after the request.
    QElapsedTimer timer;
    timer.start();
    while (standin.Wall(123).empty() && timer.elapsed() < 30000) QThread::msleep(50);
    ASSERT_EQ(standin.Wall(123).size(), 1u);  // VK carried it out all the same

    QProcess second;
    const ReportOnFailure secondReport(second);
    Start(second);
    ASSERT_TRUE(WaitWhileRunning(
        second, [&] { return ReadFileBytes(history).contains("State_S:published:State_E"); },
        QStringLiteral("the post marked published in the file")));
    second.terminate();
    ASSERT_TRUE(WaitForEnd(second));
    EXPECT_EQ(standin.Wall(123).size(), 1u);
    EXPECT_EQ(standin.Requests("/method/wall.post").size(), 1u);
    EXPECT_EQ(standin.Requests("/method/wall.get").size(), 1u);
    const QByteArray saved = ReadFileBytes(history);
    EXPECT_TRUE(saved.contains("State_S:published:State_E"));
    EXPECT_TRUE(saved.contains("VKPost_S:" + QByteArray::number(standin.Wall(123)[0].postId)));
    standin.Stop();
}

// The program with the desktop's secret store: gnome-keyring on a session bus of the test's
// own (tests/support/with_keyring.sh; ctest runs these so).
class ProgramWithSecretStoreTest : public ProgramTest {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("SKEDLO_IN_KEYRING_SESSION"))
            GTEST_SKIP() << "runs under tests/support/with_keyring.sh";
        ProgramTest::SetUp();
    }
    QString DuePost(const QString& club, const QString& text) const {
        return "---item_start---\r\nClubID_S:" + club + ":ClubID_E\r\n" + DueAt(MinutesAgo(5)) +
               "UserMSG_S:" + text +
               ":UserMSG_E\r\nUserLink_S::UserLink_E\r\nUserSign_S:0:UserSign_E\r\nSend_S:0:"
               "Send_E\r\n---item_end---\r\n";
    }
    // Starts the program, waits until the club's wall has `count` posts, and stops it.
    void RunUntilPublished(vkstandin::Standin& standin, int club, size_t count) {
        QProcess program;
        const ReportOnFailure programReport(program);
        Start(program);
        ASSERT_TRUE(ShowsWindow(program, title));
        EXPECT_TRUE(WaitWhileRunning(
            program, [&] { return standin.Wall(club).size() >= count; },
            QStringLiteral("%1 posts on the wall of %2").arg(count).arg(club)));
        EXPECT_EQ(standin.Wall(club).size(), count);
        program.terminate();
        ASSERT_TRUE(WaitForEnd(program));
    }
    TSecretResult InStore(const QString& name) {
        return ReadFromStore(QStringLiteral("Skedlo"), name);
    }
};

// The token an earlier version kept scrambled in the settings file moves into the store at
// the first start and leaves the file; the next start signs in from the store.
TEST_F(ProgramWithSecretStoreTest, AnEarlierVersionsSignInMovesIntoTheStore) {
    vkstandin::Standin& standin = StartStandin();
    StoreStandinSignIn(standin);
    WriteFileBytes(home.DataDir() + "history.dat", DuePost("456", "Первый запуск").toUtf8());
    RunUntilPublished(standin, 456, 1);
    EXPECT_FALSE(home.HasSetting("Token")) << home.ReadSettings().toStdString();
    EXPECT_TRUE(home.HasSetting("SaveToken"));
    EXPECT_EQ(InStore("token").value, "vk1.a.standin-token");

    WriteFileBytes(home.DataDir() + "history.dat", DuePost("789", "Второй запуск").toUtf8());
    RunUntilPublished(standin, 789, 1);
    EXPECT_EQ(standin.Wall(789).at(0).message, std::string("Второй запуск"));
    standin.Stop();
}

TEST_F(ProgramTest, WithoutAStoredSignInTheSignInWindowComesFirst) {
    StoreSignIn({"SaveToken=dword:0", "OPT_SaveOnClose=dword:1"});
    QProcess program;
    const ReportOnFailure programReport(program);
    Start(program);
    ASSERT_TRUE(ShowsWindow(program, QStringLiteral("Авторизация — Skedlo")));
    program.waitForFinished(500);
    EXPECT_FALSE(WindowShownNow(title));
    program.terminate();  // as closing the window without signing in: the program ends
    ASSERT_TRUE(WaitForEnd(program));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(home.DataDir() + "history.dat"));
}

TEST_F(ProgramTest, ASecondStartLeavesTheFirstRunning) {
    StoreSignIn();
    // A long queue: a second start ends while it is still reading the file, and must end
    // cleanly all the same.
    QByteArray queue;
    for (int i = 0; i < 20000; ++i) {
        queue +=
            "---item_start---\r\nClubID_S:123:ClubID_E\r\nUserDate_S:01.02.2031:UserDate_E"
            "\r\nUserTime_S:09:00:00:UserTime_E\r\nUserMSG_S:post " +
            QByteArray::number(i) + ":UserMSG_E\r\nSend_S:0:Send_E\r\n---item_end---\r\n";
    }
    WriteFileBytes(home.DataDir() + "history.dat", queue);
    QProcess first;
    const ReportOnFailure firstReport(first);
    Start(first);
    ASSERT_TRUE(ShowsWindow(first, title));
    for (int start = 0; start < 12; ++start) {
        QProcess second;
        const ReportOnFailure secondReport(second);
        Start(second);
        ASSERT_TRUE(WaitForEnd(second));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << "start " << start;
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(ReadStandardError(second).contains("already running"));
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(WaitForEnd(first));
}

}  // namespace
