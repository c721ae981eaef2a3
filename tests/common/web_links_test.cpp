#include "common/web_links.h"

#include <gtest/gtest.h>

namespace {

class WebLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        skedlo::SetUrlOpener([this](const QString& url) {
            calls << "open " + url;
            return desktopOpens;
        });
        skedlo::SetProgramStarter([this](const QString& program, const QStringList& args) {
            calls << program + " " + args.join(' ');
            return helperStarts;
        });
    }
    void TearDown() override {
        skedlo::SetUrlOpener({});
        skedlo::SetProgramStarter([](const QString&, const QStringList&) { return false; });
    }
    QStringList calls;
    bool desktopOpens = true;
    bool helperStarts = true;
};

TEST_F(WebLinksTest, TheDesktopHandlerOpensTheAddress) {
    EXPECT_TRUE(OpenURL("https://vk.com/skedlo"));
    EXPECT_EQ(calls, QStringList{"open https://vk.com/skedlo"});
}

TEST_F(WebLinksTest, AFailedOpenIsTriedOnceMoreWithXdgOpen) {
    desktopOpens = false;
    helperStarts = false;
    EXPECT_FALSE(OpenURL("http://free.example/welcome.php?a=1&b=2"));
    EXPECT_EQ(calls, (QStringList{"open http://free.example/welcome.php?a=1&b=2",
                                  "xdg-open http://free.example/welcome.php?a=1&b=2"}));
}

TEST_F(WebLinksTest, OnlyWebAddressesAreOpened) {
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "-e xterm", "", "http://"}) {
        EXPECT_FALSE(OpenURL(QString::fromLatin1(url))) << url;
    }
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
