// The computer's clock minutes off VK's: said once a run, in words that say what it means.

#include "controller/clock_warning.h"
#include "controller/post_controller.h"

#include "common/clock.h"
#include "common/options.h"
#include "common/product_config.h"
#include "common/vk_clock.h"
#include "common/work_log.h"
#include "support/temp_home.h"
#include "vkapi/vk_client.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace {

TEST(ClockWarningTest, SaysWhichWayAndHowFarOnlyPastThreeMinutes) {
    struct Case {
        const char* name;
        qint64 offset;  // VK's clock minus the computer's
        const char* text;
    };
    const Case cases[] = {
        {"clocks agree", 0, ""},
        {"three minutes behind, not more", 180, ""},
        {"three minutes ahead, not more", -180, ""},
        {"five minutes behind", 300,
         "Часы компьютера отстают от часов ВКонтакте на 5 мин. Записи выходят в выбранное время "
         "по часам ВКонтакте, а не компьютера"},
        {"seven minutes ahead", -7 * 60 - 20,
         "Часы компьютера спешат на 7 мин по сравнению с часами ВКонтакте. Записи выходят в "
         "выбранное время по часам ВКонтакте, а не компьютера"},
        {"hours", 2 * 3600 + 5 * 60,
         "Часы компьютера отстают от часов ВКонтакте на 2 ч 5 мин. Записи выходят в выбранное "
         "время по часам ВКонтакте, а не компьютера"},
        {"whole hours", -3 * 3600,
         "Часы компьютера спешат на 3 ч по сравнению с часами ВКонтакте. Записи выходят в "
         "выбранное время по часам ВКонтакте, а не компьютера"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockOffsetWarning(c.offset), QString::fromUtf8(c.text));
    }
}

class ClockWarningOnceTest : public TempHomeTest {
protected:
    void SetUp() override {
        SetProductConfigFile(LoopbackProductConfig());
        skedlo::SetClockForTesting([this] { return now; });
        options.OPT_SaveLog = true;
        log.SetOptions(&options);
        controller = std::make_unique<TPostController>(
            client, log,
            TPostController::TFiles{home.DataDir() + "history.dat",
                                    home.DataDir() + "vk-posts.dat"});
        controller->LoadQueueAndOptions();
        controller->StopTicks();
    }
    void TearDown() override {
        controller.reset();
        skedlo::SetClockForTesting({});
        TempHomeTest::TearDown();
    }
    int LoggedTimes(const QString& text) const {
        int times = 0;
        for (const QString& line : log.LogLines()) times += line.contains(text);
        return times;
    }

    QDateTime now = QDateTime(QDate(2027, 1, 4), QTime(12, 0));
    TOptions options;
    TVKClient client;
    TWorkLog log;
    std::unique_ptr<TPostController> controller;
};

TEST_F(ClockWarningOnceTest, AnOffsetPastThreeMinutesIsSaidOnceARun) {
    QSignalSpy said(controller.get(), &TPostController::clockOffsetFound);
    const qint64 local = now.toSecsSinceEpoch();
    // Within three minutes: nothing to say.
    skedlo::NoteVKTime(local + 120, local);
    controller->TimerSendTimer();
    EXPECT_TRUE(said.isEmpty());
    skedlo::NoteVKTime(local + 300, local);
    controller->TimerSendTimer();
    ASSERT_EQ(said.size(), 1);
    const QString text = said.first().at(0).toString();
    EXPECT_EQ(text, ClockOffsetWarning(300));
    EXPECT_EQ(LoggedTimes(text), 1);
    // Ticks go on, and the offset changes: the user was told once.
    controller->TimerSendTimer();
    skedlo::NoteVKTime(local - 600, local);
    controller->TimerSendTimer();
    EXPECT_EQ(said.size(), 1);
    EXPECT_EQ(LoggedTimes(QStringLiteral("Часы компьютера")), 1);
    controller->StopTicks();
}

}  // namespace
