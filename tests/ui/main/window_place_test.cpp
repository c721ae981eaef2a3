// The main window opens where the last run left it, or in the middle of the screen.

#include "ui/main/window_place.h"
#include "support/recording_prompts.h"
#include "support/temp_home.h"
#include "ui/main/main_window.h"
#include "vkapi/vk_client.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// OpeningGeometry is checked by itself with made-up screens, so no window is shown and the result
// does not depend on the machine's display. It takes the kept rectangle if any, the screens in
// order and the default size. When the kept place is turned down, the window is centred on the
// first screen of the list.
TEST(WindowPlaceTest, TheKeptGeometryWhenItCanBeReachedElseTheDefaultCentred) {
    const QRect left(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1024);
    const QRect small(0, 0, 800, 570);
    const QSize size(820, 600);
    // The default size centred on the left screen: (1920 - 820) / 2 = 550 across and (1050 - 600)
    // / 2 = 225 down.
    const QRect centredOnLeft(550, 225, 820, 600);
    struct Case {
        const char* what;
        std::optional<QRect> kept;
        QList<QRect> screens;
        QRect opening;
    };
    // Overlapping a screen is not enough. At x = 1860 only 60 of 900 pixels are on the screen and
    // the place is dropped, while at x = 1500 there are 420 and it stays as it was, not moved to
    // fit. A top edge above the screen is turned down although 500 of 700 rows show, since the
    // title bar would be out of reach.
    const Case cases[] = {
        {"first run", std::nullopt, {left}, centredOnLeft},
        {"kept on the screen", QRect(100, 80, 900, 700), {left}, QRect(100, 80, 900, 700)},
        {"kept on the second screen",
         QRect(2000, 100, 900, 700),
         {left, right},
         QRect(2000, 100, 900, 700)},
        {"the second screen is gone", QRect(2000, 100, 900, 700), {left}, centredOnLeft},
        {"far off every screen", QRect(-5000, 4000, 900, 700), {left, right}, centredOnLeft},
        {"only a sliver shows", QRect(1860, 100, 900, 700), {left}, centredOnLeft},
        {"half of it shows", QRect(1500, 500, 900, 700), {left}, QRect(1500, 500, 900, 700)},
        {"its top above the screen", QRect(100, -200, 900, 700), {left}, centredOnLeft},
        {"a screen smaller than the default", std::nullopt, {small}, small},
        {"no screen at all", std::nullopt, {}, QRect(0, 0, 820, 600)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpeningGeometry(c.kept, c.screens, size), c.opening) << c.what;
    }
}

class WindowPlaceKeptTest : public TempHomeTest {
protected:
    // Expected places are worked out from the real primary screen, less any taskbar, so the tests
    // hold on a display of any size.
    QRect Screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    RecordingPrompts prompts;
    TVKClient session;
};

TEST_F(WindowPlaceKeptTest, TheFirstWindowOpensAtTheDefaultSizeInTheMiddle) {
    TMainForm form(session);
    const QRect opening = form.geometry();
    // Room for a row's words, on a screen that has it.
    EXPECT_EQ(opening.size(), QSize(820, 600).boundedTo(Screen().size()));
    // QRect::center() rounds to whole pixels, so two centred rectangles may differ by one.
    EXPECT_LE(std::abs(opening.center().x() - Screen().center().x()), 1);
    EXPECT_LE(std::abs(opening.center().y() - Screen().center().y()), 1);
}

TEST_F(WindowPlaceKeptTest, SizePositionAndMaximisedAreKeptForTheNextWindow) {
    // Neither the default size nor the centre, so a form that lost the kept place could not match
    // by chance.
    const QRect moved = QRect(Screen().topLeft() + QPoint(30, 40), QSize(700, 500));
    {
        TMainForm form(session);
        form.show();
        form.setGeometry(moved);
        QApplication::processEvents();
        form.MenuHideClick();  // hidden in the tray keeps the place as closing does
    }
    {
        // Each form is gone before the next one is made, so the place can only come from the
        // settings. It is checked before show(), which means the constructor applies it.
        TMainForm form(session);
        EXPECT_EQ(form.geometry(), moved);
        EXPECT_FALSE(form.windowState().testFlag(Qt::WindowMaximized));
        form.show();
        form.showMaximized();
        QApplication::processEvents();
        // Closed while maximised: the normal rectangle has to be kept beside the flag, or the last
        // check would find the maximised size.
        form.close();
    }
    TMainForm form(session);
    EXPECT_TRUE(form.windowState().testFlag(Qt::WindowMaximized));
    form.show();
    form.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(form.geometry(), moved);  // back to the size it had before it was maximised
}

TEST_F(WindowPlaceKeptTest, AKeptPlaceOffEveryScreenOpensInTheMiddle) {
    home.WriteSettings({"WindowGeometry=sz:-9000,-9000,700,500", "WindowMaximized=dword:0"});
    TMainForm form(session);
    // The kept 700 by 500 is dropped together with the position.
    EXPECT_EQ(form.geometry().size(), kDefaultMainWindowSize.boundedTo(Screen().size()));
    EXPECT_TRUE(Screen().contains(form.geometry().center()));
}

TEST_F(WindowPlaceKeptTest, AnUnreadableKeptPlaceIsTheFirstRunsPlace) {
    // Text without numbers, a value of another kind, and a rectangle of zero width.
    for (const char* line :
         {"WindowGeometry=sz:wide", "WindowGeometry=dword:5", "WindowGeometry=sz:10,10,0,300"}) {
        home.WriteSettings({line});
        TMainForm form(session);
        EXPECT_EQ(form.geometry().size(), kDefaultMainWindowSize.boundedTo(Screen().size()))
            << line;
    }
}

}  // namespace
