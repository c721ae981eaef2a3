#include <gtest/gtest.h>

#include "common/vk_clock.h"
#include "common/web_links.h"

#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// What VK's answers taught of its clock is one test's: the next starts with the computer's.
class ForgetVKClock : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { skedlo::ResetVKClock(); }
};

}  // namespace

int main(int argc, char** argv) {
    // Widget tests run without a display unless a test starts one itself.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test reaches the desktop's secret store: without a session bus of the test's own
    // (tests/support/with_keyring.sh) the program keeps its secrets as it does where no store
    // answers.
    if (!qEnvironmentVariableIsSet("SKEDLO_IN_KEYRING_SESSION"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // Each test sets its own home; this only keeps Qt quiet before the first one does.
    QTemporaryDir runtimeDir;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toUtf8());
    // The browser sign-in tests run Qt WebEngine: as root it needs its sandbox off, and
    // there is no GPU here.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    }
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetVKClock);  // gtest owns it
    QApplication app(argc, argv);
    // Web pages the program opens are not opened from tests (a test sets its own opener).
    skedlo::SetProgramStarter([](const QString&, const QStringList&) { return false; });
    return RUN_ALL_TESTS();
}
