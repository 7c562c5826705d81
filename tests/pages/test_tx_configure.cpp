// The transmitter settings page: the settings as they are stepped, their effect on the board, the
// screen, and the stick calibration and stick mode driven through scripts.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "support/tones.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "screen/lcd_string.h"
#include "services/music.h"
#include "gui/gui.h"
#include "pages/pages.h"

namespace {

// The page over the bundled model; buttons held 100 ms and let go for 100 ms, the page refreshed
// every 100 ms as the main loop does.
class TxConfig : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        press_ms = settle_ms = 100;
        CONFIG_ReadModel(1);
        Transmitter.splash_delay = 0;
        PAGE_Init();
        PAGE_ChangeByID(PAGEID_TXCFG, -1);
        GUI_DrawScreen();
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        // The page remembers its row for the rest of the run; leave it on the first row, where the
        // scripts of the later tests expect to start.
        PAGE_ChangeByID(PAGEID_TXCFG, -1);
        GUI_SetSelected(GUI_ScrollableGetNextSelectable(&gui_objs.u.tx_configure.scrollable, nullptr));
        PAGE_ChangeByID(PAGEID_MENU, 0);
        UiTest::TearDown();
    }
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            GUI_RefreshScreen();
        }
    }
    // Moves the selection down to the control of list row `row` (0 = "Stick mode").
    void go_to_row(int row)
    {
        for (int i = 0; i < row; i++)
            press(BUT_DOWN);
    }
};

int run_script(const TempRoot &root, const std::string &name, std::string *out)
{
    return kx_run_script_file(root, name, out);
}

} // namespace

TEST_F(TxConfig, ShowsTheFirstSettingsUnderTheirSections)
{
    run(200);
    expect_golden_screen("pages", "tx_configure_top");
}

TEST_F(TxConfig, BatteryAlarmStepsAndStaysInItsRange)
{
    struct { u16 from; int button; int ms; u16 to; } cases[] = {
        {4000, BUT_RIGHT, 100, 4010},
        {4000, BUT_RIGHT, 550, 4500},      // a long press takes the big step
        {4000, BUT_LEFT, 100, 3990},
        {3300, BUT_LEFT, 100, 3300},
        {3400, BUT_LEFT, 550, 3300},
        {9000, BUT_RIGHT, 100, 9000},
        {8800, BUT_RIGHT, 550, 9000},
    };
    go_to_row(5);
    for (auto &c : cases) {
        Transmitter.batt_alarm = c.from;
        press(c.button, c.ms);
        EXPECT_EQ(c.to, Transmitter.batt_alarm) << c.from << " by " << c.button << " for " << c.ms << " ms";
    }
    Transmitter.batt_alarm = 4100;
    auto *sel = (struct guiTextSelect *)GUI_GetSelected();
    EXPECT_STREQ(" 4.10V", sel->ValueCB(&sel->header, 0, sel->cb_data));
}

// A plain look at a setting never rounds a value read from the file to its step.
TEST_F(TxConfig, ShowingASettingDoesNotChangeIt)
{
    Transmitter.batt_alarm = 4105;
    Transmitter.batt_warning_interval = 32;
    u32 sum = CONFIG_TxChecksum();
    go_to_row(7);
    GUI_RedrawAllObjects();
    run(200);
    EXPECT_EQ(sum, CONFIG_TxChecksum());
}

TEST_F(TxConfig, BacklightAndVolumeTakeEffectAtOnce)
{
    go_to_row(8);               // "Backlight"
    Transmitter.brightness = 5;
    press(BUT_RIGHT);
    EXPECT_EQ(6, Transmitter.brightness);
    EXPECT_EQ(6, gui.backlight);
    press(BUT_LEFT);
    EXPECT_EQ(5, gui.backlight);

    for (int i = 0; i < 6; i++)
        press(BUT_UP);          // back to "Buzz volume"
    HEADLESS_ClearTones();
    Transmitter.volume = 10;
    press(BUT_LEFT);
    EXPECT_EQ(9, Transmitter.volume);
    ASSERT_GE(HEADLESS_ToneCount(), 1);
    EXPECT_EQ(MUSIC_NoteFrequency("a1"), HEADLESS_Tone(0)->freq);   // the volume sample
}

TEST_F(TxConfig, DimmerTargetFollowsTheDimmerTime)
{
    Transmitter.auto_dimmer.timer = 5000;
    Transmitter.auto_dimmer.dimvalue = 3;
    PAGE_ChangeByID(PAGEID_TXCFG, -1);
    go_to_row(11);              // "Dimmer target", to have both rows in view
    press(BUT_UP);
    struct tx_configure_obj *o = &gui_objs.u.tx_configure;
    struct guiTextSelect *target = &o->value[11 - GUI_ScrollableCurrentRow(&o->scrollable)];
    EXPECT_EQ(1, GUI_IsTextSelectEnabled(&target->header));
    press(BUT_LEFT);
    EXPECT_EQ(0u, Transmitter.auto_dimmer.timer);
    EXPECT_EQ(0, GUI_IsTextSelectEnabled(&target->header));
    // While disabled the target cannot be stepped.
    press(BUT_DOWN);
    ASSERT_EQ(&target->header, GUI_GetSelected());
    press(BUT_RIGHT);
    EXPECT_EQ(3, Transmitter.auto_dimmer.dimvalue);
    press(BUT_UP);
    press(BUT_RIGHT);
    EXPECT_EQ(5000u, Transmitter.auto_dimmer.timer);
    EXPECT_EQ(1, GUI_IsTextSelectEnabled(&target->header));
    press(BUT_DOWN);
    press(BUT_RIGHT);
    EXPECT_EQ(4, Transmitter.auto_dimmer.dimvalue);
}

TEST_F(TxConfig, UnitsAndIntervalsAreStoredAsTheFileKeepsThem)
{
    go_to_row(13);              // "Prealert intvl", 10 s
    press(BUT_RIGHT);
    EXPECT_EQ(11000, Transmitter.countdown_timer_settings.prealertinterval);
    press(BUT_DOWN);
    press(BUT_DOWN);            // "Temperature"
    press(BUT_RIGHT);
    EXPECT_EQ(TEMP_FAHRENHEIT, Transmitter.telem_units & TEMP_FAHRENHEIT);
    press(BUT_DOWN);
    press(BUT_RIGHT);
    EXPECT_EQ(LENGTH_FEET, Transmitter.telem_units & LENGTH_FEET);
    expect_golden_screen("pages", "tx_configure_bottom");
    press(BUT_LEFT);
    EXPECT_EQ(0, Transmitter.telem_units & LENGTH_FEET);
}

TEST_F(TxConfig, ExitReturnsToTheTransmitterMenuAndTheRowIsKept)
{
    go_to_row(3);
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    PAGE_ChangeByID(PAGEID_TXCFG, -1);
    ASSERT_NE(nullptr, GUI_GetSelected());
    press(BUT_RIGHT);           // "Vibration"
    EXPECT_EQ(1, Transmitter.vibration);
}

// Through keys: calibrate, moving every stick to both ends; the unmoved right-horizontal stick ends
// with its minimum and maximum at its resting reading.
TEST(TxCalibration, ScriptGathersCentreAndExtremes)
{
    TempRoot root;
    root.copy_image();
    ASSERT_EQ(0, run_script(root, "tx_calibrate.kxr", nullptr));
    // Readings are kept as unsigned counts around 0x8000; a step of the emulated stick is 20 %.
    const u16 c = 0x8000;
    struct { u16 max, min, zero; } want[4] = {
        {c + 10000, c - 10000, c},          // AIL: right stick horizontal, both ends
        {c + 10000, c - 10000, c - 10000},  // ELE: left stick vertical (throttle of mode 2, resting low)
        {c + 4000, c - 4000, c},            // THR: right stick vertical, two steps each way
        {c, c, c},                          // RUD: left stick horizontal, not moved
    };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(want[i].max, Transmitter.calibration[i].max) << "stick " << i + 1;
        EXPECT_EQ(want[i].min, Transmitter.calibration[i].min) << "stick " << i + 1;
        EXPECT_EQ(want[i].zero, Transmitter.calibration[i].zero) << "stick " << i + 1;
    }
}

// Exit after the centre was taken cancels: the calibration from the file comes back exactly.
TEST(TxCalibration, ExitBeforeDoneRestoresTheOldCalibration)
{
    TempRoot root;
    root.copy_image();
    root.write("tx.ini", "[calibrate1]\n  max=3000\n  min=100\n  zero=1500\n[calibrate4]\n  max=7\n  min=6\n  zero=5\n");
    std::string script = "wait 4000\npress Enter\nwait 200\npress Down\nwait 100\npress Enter\nwait 200\n"
                         "press Enter\nwait 200\npress Down\nwait 100\npress Enter\nwait 300\n"
                         "press Enter\nwait 200\nkey w w\nwait 100\npress Exit\nwait 300\n";
    ASSERT_EQ(0, HEADLESS_Run(script.c_str(), root.top().c_str(), stdout, stderr));
    EXPECT_EQ(PAGEID_TXCFG, PAGE_GetID());
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ(3000, Transmitter.calibration[0].max);
    EXPECT_EQ(100, Transmitter.calibration[0].min);
    EXPECT_EQ(1500, Transmitter.calibration[0].zero);
    EXPECT_EQ(7, Transmitter.calibration[3].max);
    EXPECT_EQ(6, Transmitter.calibration[3].min);
    EXPECT_EQ(5, Transmitter.calibration[3].zero);
    EXPECT_EQ(0, Transmitter.calibration[1].max);
}

// The power key on a calibration screen saves what changed before, as anywhere else, and leaves the
// half-taken calibration out: the volume stepped down is kept, the old calibration stays in the file.
TEST(TxCalibration, PowerOffDuringCalibrationSavesTheOtherSettings)
{
    TempRoot root;
    root.copy_image();
    root.write("tx.ini", "[calibrate1]\n  max=3000\n  min=100\n  zero=1500\n");
    std::string script = "wait 4000\npress Enter\npress Down\npress Enter\nwait 200\n"
                         "press Enter\nwait 200\npress Down\npress Down\npress Left\npress Up\n"
                         "press Enter\nwait 300\npress Enter\nwait 200\nkey w w\nwait 100\nkey apostrophe\n";
    ASSERT_EQ(0, HEADLESS_Run(script.c_str(), root.top().c_str(), stdout, stderr));
    std::string tx = root.read("tx.ini");
    EXPECT_NE(std::string::npos, tx.find("volume=9")) << tx;
    EXPECT_NE(std::string::npos, tx.find("max=3000")) << tx;
    EXPECT_NE(std::string::npos, tx.find("min=100")) << tx;
    EXPECT_NE(std::string::npos, tx.find("zero=1500")) << tx;
}

TEST(TxStickMode, ScriptMapsTheSticksAnew)
{
    TempRoot root;
    root.copy_image();
    EXPECT_EQ(0, run_script(root, "tx_stick_mode.kxr", nullptr));
    EXPECT_EQ(1u, Transmitter.mode);
}
