/*
 * Opens the settings dialog on a TOptions object inside a temporary home, ticks its controls in
 * code, then saves with sBitBtn2Click or leaves with reject. The results are checked in three
 * places: the controls themselves, the TOptions the dialog was given, and the text of the settings
 * file. A save writes back into the caller's object, so a dialog opened later on the same object
 * starts from what the earlier one stored. Starting with the session is kept apart from this: its
 * state is the autostart entry on disk.
 */
#include "ui/main/form_settings.h"
#include "common/autostart.h"
#include "common/community_senders.h"
#include "common/options.h"
#include "common/options_storage.h"
#include "support/temp_home.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

class FormSettingsTest : public TempHomeTest {
protected:
    // The dialog writes into this object on a save, so it has to outlive every dialog built on it.
    // GoogleTest makes a new fixture for each test, so no test sees another's options.
    TOptions options;
    QDateTime lastPostDT{QDate(2026, 12, 14), QTime(12, 0)};
};

// Ticks in order, then the state of "use the day's start and end" and of the day controls.
TEST_F(FormSettingsTest, EnablingRules) {
    struct Case {
        bool saveDT, addHour, useDays;  // the options the dialog opens with
        // Object names for findChild, applied in this order. Each must name a check box of the
        // dialog, as the pointer found is used at once.
        std::vector<std::pair<const char*, bool>> clicks;
        bool useDaysEnabled, useDaysChecked, dayControlsEnabled;
    };
    // The outcome depends on the path and not only on the final ticks. Row two opens with SaveDT
    // and AddHour on and has the day controls off; row six reaches the same ticks by a click on
    // AddHour and has them on. Losing either SaveDT or AddHour both disables and unticks "use
    // days".
    const Case cases[] = {
        {false, false, false, {}, false, false, false},
        {true, true, false, {}, true, false, false},
        {true, true, true, {}, true, true, true},
        {true, true, true, {{"CheckBox_SaveDT", false}}, false, false, false},
        {true, true, true, {{"CheckBox_AddHour", false}}, false, false, false},
        {true, false, false, {{"CheckBox_AddHour", true}}, true, false, true},  // pickers on though
                                                                                // unticked
        {true, true, false, {{"CheckBox_UseDayStartEnd", true}}, true, true, true},
        {true, true, true, {{"CheckBox_UseDayStartEnd", false}}, true, false, false},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, because it takes its opening state from the options.
        options.OPT_SaveDT = c.saveDT;
        options.OPT_AddOneHour = c.addHour;
        options.OPT_UseDays = c.useDays;
        TFormSettings dialog(options, lastPostDT);
        // setChecked emits the change of state just as a user's tick does, so the dialog's own
        // enabling rules run between the steps.
        for (const auto& [name, ticked] : c.clicks)
            dialog.findChild<QCheckBox*>(name)->setChecked(ticked);
        const std::string label = std::to_string(c.saveDT) + std::to_string(c.addHour) +
                                  std::to_string(c.useDays) + " clicks " +
                                  std::to_string(c.clicks.size());
        EXPECT_EQ(dialog.CheckBox_UseDayStartEnd->isEnabled(), c.useDaysEnabled) << label;
        EXPECT_EQ(dialog.CheckBox_UseDayStartEnd->isChecked(), c.useDaysChecked) << label;
        EXPECT_EQ(dialog.TimePickerStart->isEnabled(), c.dayControlsEnabled) << label;
        EXPECT_EQ(dialog.TimePickerEnd->isEnabled(), c.dayControlsEnabled) << label;
        EXPECT_EQ(dialog.LabelTimeS->isEnabled(), c.dayControlsEnabled) << label;
    }
}

TEST_F(FormSettingsTest, SaveStoresEveryControlAndCloseNothing) {
    // "Use days" can be on only while both other options are on, so all three are set together.
    options.OPT_SaveDT = options.OPT_AddOneHour = options.OPT_UseDays = true;
    options.OPT_DayStart = QTime(8, 0);
    options.OPT_DayEnd = QTime(22, 0);
    {
        TFormSettings dialog(options, lastPostDT);
        dialog.CheckBox_SaveLog->setChecked(true);
        dialog.CheckBox_CloseToTray->setChecked(true);
        // Leaving by reject must drop both ticks: neither the options object nor the settings file
        // may show them.
        dialog.reject();
    }
    EXPECT_FALSE(options.OPT_SaveLog);
    EXPECT_FALSE(options.OPT_CloseToTray);
    EXPECT_TRUE(home.ReadSettings().isEmpty());

    TFormSettings dialog(options, lastPostDT);
    dialog.CheckBox_SaveLog->setChecked(true);
    dialog.CheckBox_SendByGroup->setChecked(true);
    // The odd seconds show that the time is stored whole and not cut to minutes.
    dialog.TimePickerStart->setTime(QTime(7, 30, 15));
    dialog.CheckBox_SaveDT->setChecked(false);  // unticks "use days"; the pickers keep their times
    // Nothing has set this value, so 60 is the default of a new TOptions.
    EXPECT_EQ(dialog.SpinMissedTolerance->value(), 60);
    dialog.SpinMissedTolerance->setValue(90);
    dialog.sBitBtn2Click();
    EXPECT_EQ(options.OPT_MissedTolerance, 90);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(options.OPT_SaveLog);
    EXPECT_TRUE(options.OPT_SendByGroup);
    EXPECT_FALSE(options.OPT_SaveDT);
    EXPECT_FALSE(options.OPT_UseDays);
    // Stored although "use days" is now off: a disabled picker is still read on a save.
    EXPECT_EQ(options.OPT_DayStart, QTime(7, 30, 15));
    EXPECT_EQ(options.OPT_DayEnd, QTime(22, 0));
    const QString file = home.ReadSettings();
    // Each value takes one line, so newlines count the values: 15 + 1 + 1 = 17. A newly stored
    // option has to raise this number.
    EXPECT_EQ(file.count('\n'), 17);  // fifteen values, OPT_VKPostponed, OPT_MissedTolerance
    EXPECT_TRUE(file.contains("OPT_SaveLog=dword:1\n"));
    EXPECT_TRUE(file.contains("OPT_MissedTolerance=dword:90\n"));
    EXPECT_TRUE(file.contains("LastPostDT=binary:"));
}

// Opening the dialog and saving it without a change changes nothing the program uses, on a
// fresh install and with any one option away from its default; the dialog shows the value the
// program really works with (a community without a sender of its own goes out as it says).
TEST_F(FormSettingsTest, SavingTheDialogUnchangedKeepsEveryOption) {
    struct Case {
        std::string name;
        TOptions stored;
        bool storeIt;
    };
    std::vector<Case> cases{{"fresh install", TOptions(), false}};
    // Walks the program's own option table, so an option added there is covered here without a new
    // case.
    for (const TOptionSpec& option : OptionTable()) {
        Case c{option.name, TOptions(), true};
        // Moves one field off its default by kind: a flag is flipped, a time goes 3723 seconds
        // (1:02:03) on, so 21:00:00 would become 22:02:03 with every part changed, and anything
        // else grows by one. A new kind that cannot take "+ 1" needs a branch of its own.
        std::visit(
            [&](const auto& kind) {
                using Kind = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<Kind, TOptionSpec::Flag>)
                    c.stored.*kind.field = !kind.fallback;
                else if constexpr (std::is_same_v<Kind, TOptionSpec::TimeOfDay>)
                    c.stored.*kind.field = kind.fallback.addSecs(3723);
                else
                    c.stored.*kind.field = kind.fallback + 1;
            },
            option.kind);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one home, so the settings of the case before are emptied first.
        home.WriteSettings({});
        if (c.storeIt) {
            ASSERT_TRUE(SaveOptions(c.stored, lastPostDT));
        }
        TOptions used;
        LoadOptions(used, lastPostDT);
        // Checks the round trip through the file before the dialog takes part, so a mismatch
        // further down comes from the dialog.
        ASSERT_TRUE(used == c.stored);
        {
            TFormSettings dialog(used, lastPostDT);
            EXPECT_EQ(dialog.CheckBox_SendByGroup->isChecked(),
                      TCommunitySenders::Instance().FromGroupFor("999", used));
            dialog.sBitBtn2Click();
        }
        EXPECT_TRUE(used == c.stored);
        TOptions reloaded;
        // Starts opposite to the expected value, so the comparison holds only if LoadOptions
        // really sets this field.
        reloaded.OPT_SendByGroup = !c.stored.OPT_SendByGroup;
        LoadOptions(reloaded, lastPostDT);
        EXPECT_TRUE(reloaded == c.stored);
    }
}

// The queue saves itself after every change: saving on close shows it always happens, the
// periodic save has no control; both values stay in the settings as they were.
TEST_F(FormSettingsTest, TheSavingOptionsShowTheQueueIsAlwaysSavedAndKeepTheirValues) {
    // Opposite to what the box shows: it is ticked while the option is off, so a save that copied
    // the box into the option would be caught below.
    options.OPT_SaveOnClose = false;
    options.OPT_SaveAuto = true;
    TFormSettings dialog(options, lastPostDT);
    EXPECT_TRUE(dialog.CheckBox_SaveOnClose->isChecked());
    EXPECT_FALSE(dialog.CheckBox_SaveOnClose->isEnabled());
    EXPECT_EQ(dialog.CheckBox_SaveOnClose->toolTip(),
              "Очередь сохраняется сразу после каждого изменения");
    EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox_SaveAuto"), nullptr);
    // Searches by caption too, so the control cannot come back under another object name.
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->text().contains("Автоматическое сохранение"))
            << box->objectName().toStdString();
    dialog.sBitBtn2Click();
    EXPECT_FALSE(options.OPT_SaveOnClose);
    EXPECT_TRUE(options.OPT_SaveAuto);
    EXPECT_TRUE(home.ReadSettings().contains("OPT_SaveOnClose=dword:0\n"));
    EXPECT_TRUE(home.ReadSettings().contains("OPT_SaveAuto=dword:1\n"));
}

TEST_F(FormSettingsTest, StartingWithTheSessionIsTheAutostartEntryItself) {
    EXPECT_FALSE(IsAutostartOn());
    {
        TFormSettings dialog(options, lastPostDT);
        EXPECT_FALSE(dialog.CheckBox_Autostart->isChecked());
        dialog.CheckBox_Autostart->setChecked(true);
        dialog.sBitBtn2Click();
    }
    // The entry lies under the temporary home, so the test leaves the user's real autostart folder
    // alone.
    EXPECT_EQ(AutostartEntryPath(), home.Path() + "/.config/autostart/skedlo.desktop");
    const QString entry = QString::fromUtf8(ReadFileBytes(AutostartEntryPath()));
    EXPECT_TRUE(
        entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\" --hidden\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
    // The missing first letter lets one search catch both "Autostart" and "autostart".
    EXPECT_FALSE(home.ReadSettings().contains("utostart"));  // no option of its own
    // A new dialog has no stored option to go by, so its tick can come only from the entry.
    TFormSettings dialog(options, lastPostDT);
    EXPECT_TRUE(dialog.CheckBox_Autostart->isChecked());
    dialog.CheckBox_Autostart->setChecked(false);
    dialog.sBitBtn2Click();
    EXPECT_FALSE(IsAutostartOn());
}

}  // namespace
