// The battery watch on the headless board's supply voltage: the warning tune and its hysteresis,
// the one save on a critical battery, and the power-off that then saves nothing.
#include <string.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "support/tones.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/headless/headless.h"
#include "services/battery.h"
#include "services/timer.h"
#include "test_timer_runs.h"

namespace {

class BatteryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.write("media/sound.ini", "[batt_alarm]\ne1=50\n");
        HEADLESS_Reset();
        CONFIG_LoadTx();                // alarm 4100 mV, critical 3900 mV, tune every 30 s
        Transmitter.volume = 10;
        BATTERY_Check();                // 5100 mV: whatever an earlier test left is cleared
        HEADLESS_ClearTones();
    }

    // Lets ms pass with a check every 100 ms, as the main loop does; returns the last result.
    static u8 run(u32 ms)
    {
        u8 r = 0;
        for (u32 t = 0; t < ms; t += 100) {
            HEADLESS_Advance(100);
            r = BATTERY_Check();
        }
        return r;
    }

    static std::vector<u32> tune_times()
    {
        std::vector<u32> v;
        for (const Tone &t : tones())
            v.push_back(t.start);
        return v;
    }

    TempRoot root;
};

TEST_F(BatteryTest, WarningTuneRepeatsUntilTheVoltageIs200mVAbove)
{
    HEADLESS_SetVoltage(4000);
    EXPECT_EQ(BATTERY_WARNING, run(65000));
    EXPECT_EQ((std::vector<u32>{100, 30100, 60100}), tune_times());
    HEADLESS_SetVoltage(4300);          // exactly 200 mV above: still warning
    EXPECT_EQ(BATTERY_WARNING, run(30000));
    EXPECT_EQ((std::vector<u32>{100, 30100, 60100, 90100}), tune_times());
    HEADLESS_SetVoltage(4301);
    EXPECT_EQ(0, run(100));
    HEADLESS_SetVoltage(4200);          // between the thresholds: stays clear
    EXPECT_EQ(0, run(60000));
    EXPECT_EQ(4u, tune_times().size());
    HEADLESS_SetVoltage(4099);          // below again: a tune at once
    EXPECT_EQ(BATTERY_WARNING, run(100));
    EXPECT_EQ(155200u, tune_times().back());
}

// An interval of 0 is shown as "Off": one tune, not a tune restarted at every check.
TEST_F(BatteryTest, WarningWithoutIntervalSoundsOnce)
{
    Transmitter.batt_warning_interval = 0;
    HEADLESS_SetVoltage(4000);
    run(10000);
    EXPECT_EQ((std::vector<u32>{100}), tune_times());
}

// A power-on starts with both states clear: after a power-off at a low voltage, the next start-up
// warns at once and saves once again, although the clock starts from 0 again.
TEST_F(BatteryTest, InitStartsAfreshOnANewClock)
{
    HEADLESS_SetVoltage(3850);
    run(40000);                         // warning since 100 ms, the next tune due at 60100
    HEADLESS_Reset();
    HEADLESS_SetVoltage(3850);
    Transmitter.brightness = 3;         // changed after the first save
    BATTERY_Init();
    EXPECT_EQ(BATTERY_CRITICAL | BATTERY_WARNING, run(100));
    EXPECT_EQ((std::vector<u32>{100}), tune_times());
    EXPECT_NE(std::string::npos, root.read("tx.ini").find("brightness=3\n"));
}

TEST_F(BatteryTest, CriticalSavesOnceUntilTheVoltageRecovers)
{
    root.write("models/model1.ini", "name=Before\n");
    CONFIG_ReadModel(1);
    strcpy(Model.name, "First");
    Transmitter.brightness = 7;
    HEADLESS_SetVoltage(3850);
    EXPECT_EQ(BATTERY_CRITICAL | BATTERY_WARNING, run(100));
    EXPECT_NE(std::string::npos, root.read("models/model1.ini").find("name=First\n"));
    EXPECT_NE(std::string::npos, root.read("tx.ini").find("brightness=7\n"));

    strcpy(Model.name, "Second");       // changes after the save stay unsaved while critical
    EXPECT_EQ(BATTERY_CRITICAL | BATTERY_WARNING, run(10000));
    HEADLESS_SetVoltage(4100);          // 200 mV above the critical threshold is not enough
    EXPECT_TRUE(run(1000) & BATTERY_CRITICAL);
    EXPECT_NE(std::string::npos, root.read("models/model1.ini").find("name=First\n"));

    HEADLESS_SetVoltage(4101);
    EXPECT_EQ(BATTERY_WARNING, run(100));
    HEADLESS_SetVoltage(3899);          // critical again: saves again
    EXPECT_TRUE(run(100) & BATTERY_CRITICAL);
    EXPECT_NE(std::string::npos, root.read("models/model1.ini").find("name=Second\n"));
}

TEST(BatteryPowerOff, CriticalBatterySkipsTheSave)
{
    TempRoot root;
    root.copy_image();
    root.write("models/model1.ini", PERMANENT_MODEL);
    // HOLD on at start-up; 3850 mV from 3 s; off 2 s later.
    ASSERT_EQ(0, run_script(root, "key x\nwait 3000\nbattery 3850\nwait 2000\nkey apostrophe\nwait 2000\n"));
    long saved = saved_timer1(root);
    long live = TIMER_GetValue(0);
    // Saved once, on the first check after 3 s; the 2 s counted since were not saved at power-off.
    EXPECT_GT(saved, 5000 + 2000);
    EXPECT_LE(saved, 5000 + 3000);
    EXPECT_GE(live - saved, 1900);
    EXPECT_LE(live - saved, 2100);
}

TEST(BatteryCommand, RejectsBadVoltages)
{
    TempRoot root;
    for (const char *line : {"battery\n", "battery -1\n", "battery 65536\n", "battery 4.1\n", "battery 4000 5\n"}) {
        std::string err;
        EXPECT_EQ(1, run_script(root, line, &err)) << line;
        EXPECT_NE(std::string::npos, err.find("line 1: usage: battery MV")) << err;
    }
}

} // namespace
