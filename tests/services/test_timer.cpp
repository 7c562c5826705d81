// Model timers in virtual time: each kind with its switch, the countdown alarms heard on the
// headless buzzer, reset switches, the permanent timer's value across a model change and a power-off, the text form
// and the inactivity reminder.
#include <string.h>
#include <string>
#include <utility>
#include <vector>
#include "support/fixture.h"
#include "support/tones.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "services/music.h"
#include "services/timer.h"
#include "test_timer_runs.h"

namespace {

// One short note per tune, so that the recorded frequency names the tune.
const char *const SOUND_INI = "[shutdown]\nc2=50\n[alarm1]\na0=50\n[alarm2]\nb0=50\n[alarm3]\nc1=50\n"
                              "[alarm4]\nd1=50\n[timer_warning]\ng1=50\n";
const struct { const char *note, *tune; } TUNES[] = {
    {"c2", "shutdown"}, {"a0", "alarm1"}, {"b0", "alarm2"}, {"c1", "alarm3"}, {"d1", "alarm4"},
    {"g1", "warning"},
};

using Heard = std::vector<std::pair<u32, std::string>>;    // start time, tune

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.write("media/sound.ini", SOUND_INI);
        HEADLESS_Reset();
        CONFIG_ClearModel();
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.mode = 1;                   // throttle on input 3
        Transmitter.volume = 10;
        for (int i = 0; i < EMU_NUM_ANALOG; i++)
            gui.analog[i] = 5;
        MIXER_Init();
        BUTTON_Init();
    }

    // Lets ms pass as the firmware does: a mixer run, 100 ms, then the timers' update.
    static void run(u32 ms)
    {
        for (u32 t = 0; t < ms; t += 100) {
            MIXER_CalcChannels();
            HEADLESS_Advance(100);
            TIMER_Update();
        }
    }

    static void set_timer(unsigned i, u32 type, u8 src = 0, u16 time = 0, s32 val = 0, u8 resetsrc = 0)
    {
        Model.timer[i] = {src, resetsrc, time, val, type};
    }

    static Heard heard()
    {
        Heard h;
        for (const Tone &t : tones()) {
            std::string name = "?" + std::to_string(t.freq);
            for (auto &tune : TUNES)
                if (MUSIC_NoteFrequency(tune.note) == t.freq)
                    name = tune.tune;
            h.push_back({t.start, name});
        }
        return h;
    }

    static void hold(int on) { gui.switches[EMU_SW_HOLD] = on; }
    static void fmode(int on) { gui.switches[EMU_SW_FMODE] = on; }
    static void throttle(int pos) { gui.analog[INP_THROTTLE - 1] = pos; }     // 0..10, 5 centre

    TempRoot root;
};

// Ten seconds of every kind. A timer on a switch starts at the first update that sees the switch
// on (100 ms after it was set), so it counts 9.9 s; a start by TIMER_StartStop counts from the call.
TEST_F(TimerTest, EachKindCountsTenSeconds)
{
    const u8 INV = SRC_INV_MASK;
    struct Case {
        const char *what;
        u32 type;
        u8 src;
        u16 time;
        s32 val;
        int hold_on, thr_pos, press_start;
        s32 expect;
    } cases[] = {
        {"stopwatch by start", TIMER_STOPWATCH, 0, 0, 0, 0, 5, 1, 10000},
        {"stopwatch idle", TIMER_STOPWATCH, 0, 0, 0, 0, 5, 0, 0},
        {"stopwatch on HOLD1", TIMER_STOPWATCH, INP_HOLD1, 0, 0, 1, 5, 0, 9900},
        {"stopwatch, HOLD1 off", TIMER_STOPWATCH, INP_HOLD1, 0, 0, 0, 5, 0, 0},
        {"stopwatch on !HOLD1", TIMER_STOPWATCH, INP_HOLD1 | INV, 0, 0, 0, 5, 0, 9900},
        {"stop-prop THR 60 %", TIMER_STOPWATCH_PROP, INP_THROTTLE, 0, 0, 0, 8, 0, 6000},
        {"stop-prop THR 40 %", TIMER_STOPWATCH_PROP, INP_THROTTLE, 0, 0, 0, 7, 0, 4000},
        {"stop-prop THR -100 %", TIMER_STOPWATCH_PROP, INP_THROTTLE, 0, 0, 0, 0, 0, 10000},
        {"stop-prop THR centre", TIMER_STOPWATCH_PROP, INP_THROTTLE, 0, 0, 0, 5, 0, 0},
        {"stop-prop no source", TIMER_STOPWATCH_PROP, 0, 0, 0, 0, 8, 0, 0},
        {"stop-prop ignores start", TIMER_STOPWATCH_PROP, INP_THROTTLE, 0, 0, 0, 8, 1, 6000},
        {"countdown by start", TIMER_COUNTDOWN, 0, 60, 0, 0, 5, 1, 50000},
        {"countdown idle", TIMER_COUNTDOWN, 0, 60, 0, 0, 5, 0, 60000},
        {"countdown on HOLD1", TIMER_COUNTDOWN, INP_HOLD1, 60, 0, 1, 5, 0, 50100},
        {"countdown past zero", TIMER_COUNTDOWN, 0, 4, 0, 0, 5, 1, -6000},
        {"cntdn-prop THR 60 %", TIMER_COUNTDOWN_PROP, INP_THROTTLE, 60, 0, 0, 8, 0, 54000},
        {"cntdn-prop ignores start", TIMER_COUNTDOWN_PROP, INP_THROTTLE, 60, 0, 0, 8, 1, 54000},
        {"permanent by start", TIMER_PERMANENT, 0, 0, 5000, 0, 5, 1, 15000},
        {"permanent idle", TIMER_PERMANENT, 0, 0, 5000, 0, 5, 0, 5000},
        {"permanent on HOLD1", TIMER_PERMANENT, INP_HOLD1, 0, 5000, 1, 5, 0, 14900},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_timer(2, c.type, c.src, c.time, c.val);
        hold(c.hold_on);
        throttle(c.thr_pos);
        TIMER_Init();
        if (c.press_start)
            TIMER_StartStop(2);
        run(10000);
        EXPECT_EQ(c.expect, TIMER_GetValue(2));
        if (c.type == TIMER_PERMANENT) {
            EXPECT_EQ(c.expect, Model.timer[2].val);    // saved with the model
        }
        EXPECT_EQ(0, TIMER_GetValue(0));                // the other timers are untouched stopwatches
    }
}

TEST_F(TimerTest, SwitchStopsAndResumesFromWhereItStood)
{
    set_timer(0, TIMER_STOPWATCH, INP_HOLD1);
    TIMER_Init();
    hold(1);
    run(3000);          // on at the first update: 2.9 s
    EXPECT_EQ(2900, TIMER_GetValue(0));
    hold(0);
    run(2000);          // stopped at the update that sees it off, before it adds anything
    EXPECT_EQ(2900, TIMER_GetValue(0));
    hold(1);
    run(4000);
    EXPECT_EQ(6800, TIMER_GetValue(0));
    TIMER_StartStop(0); // the button stops it; the switch, still on, starts it at the next update
    run(1000);
    EXPECT_EQ(7700, TIMER_GetValue(0));
}

TEST_F(TimerTest, ResetSwitchHeldKeepsTheStartValue)
{
    struct Case {
        u32 type;
        u16 time;
        s32 start;
    } cases[] = {
        {TIMER_STOPWATCH, 0, 0}, {TIMER_COUNTDOWN, 30, 30000},
        {TIMER_STOPWATCH_PROP, 0, 0}, {TIMER_COUNTDOWN_PROP, 30, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        u8 src = (c.type == TIMER_STOPWATCH_PROP || c.type == TIMER_COUNTDOWN_PROP) ? INP_THROTTLE : INP_HOLD1;
        set_timer(1, c.type, src, c.time, 0, INP_FMOD1);
        throttle(0);                    // full speed for the proportional ones
        hold(1);
        TIMER_Init();
        run(5000);
        EXPECT_NE(c.start, TIMER_GetValue(1));
        fmode(1);
        run(3000);
        EXPECT_EQ(c.start, TIMER_GetValue(1));
        fmode(0);
        run(2000);                      // counts again once the reset switch is off
        EXPECT_NE(c.start, TIMER_GetValue(1));
    }
}

TEST_F(TimerTest, CountdownAlarmsSoundAtTheirTimes)
{
    struct Case {
        const char *what;
        unsigned timer;
        u16 time;
        u32 prealert;
        u16 prealert_interval, timeup_interval;
        u32 run_ms;
        Heard expect;
    } cases[] = {
        // 60 s from 0: warnings as 30, 20 and 10 s remain, the alarm on the update that goes below
        // zero (60.1 s), then again at -10 s and -20 s.
        {"standard", 0, 60, 30000, 10000, 10000, 80000,
         {{30000, "warning"}, {40000, "warning"}, {50000, "warning"}, {60100, "alarm1"},
          {70000, "alarm1"}, {80000, "alarm1"}}},
        // Each timer has its own alarm tune.
        {"timer 3", 2, 5, 30000, 10000, 10000, 16000, {{5100, "alarm3"}, {15000, "alarm3"}}},
        {"timer 4", 3, 5, 0, 0, 0, 16000, {{5100, "alarm4"}}},
        // Multiples of 7 s below 31 s: 28, 21, 14 and 7 s; none at zero itself.
        {"7 s interval", 1, 60, 30000, 7000, 0, 61000,
         {{32000, "warning"}, {39000, "warning"}, {46000, "warning"}, {53000, "warning"}, {60100, "alarm2"}}},
        // The 31 s window: 31 s itself is outside it, 30.5 s (a multiple of 500 ms) inside.
        {"window edge", 0, 32, 30000, 500, 0, 2000, {{1500, "warning"}, {2000, "warning"}}},
        // 30.95 s is passed on the update that starts at 31 s: that one is outside the window.
        {"window end is open", 0, 32, 30000, 30950, 0, 2000, {}},
        // Starting inside the pre-alert time: no warning for the start value itself.
        {"short countdown", 0, 20, 30000, 10000, 0, 21000, {{10000, "warning"}, {20100, "alarm1"}}},
        {"no pre-alert time", 0, 20, 0, 10000, 0, 21000, {{20100, "alarm1"}}},
        {"no pre-alert interval", 0, 20, 30000, 0, 0, 21000, {{20100, "alarm1"}}},
        {"no time-up interval", 0, 5, 0, 0, 0, 60000, {{5100, "alarm1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Transmitter.countdown_timer_settings = {c.prealert, c.prealert_interval, c.timeup_interval};
        set_timer(c.timer, TIMER_COUNTDOWN, 0, c.time);
        TIMER_Init();
        TIMER_StartStop(c.timer);
        run(c.run_ms);
        EXPECT_EQ(c.expect, heard());
    }
}

TEST_F(TimerTest, ProportionalCountdownAlarmsFollowItsSpeed)
{
    // At 60 % a 6 s countdown loses 60 ms per update: 3 s remain after 50 updates, zero is
    // passed on update 101 (value 0 before it), -6 s is reached on update 200.
    Transmitter.countdown_timer_settings = {3000, 3000, 6000};
    set_timer(0, TIMER_COUNTDOWN_PROP, INP_THROTTLE, 6);
    throttle(8);
    TIMER_Init();
    run(20000);
    Heard expect = {{5000, "warning"}, {10100, "alarm1"}, {20000, "alarm1"}};
    EXPECT_EQ(expect, heard());
    throttle(5);                        // centred: the countdown stands, and no alarm repeats
    HEADLESS_ClearTones();
    run(20000);
    EXPECT_EQ(-6000, TIMER_GetValue(0));
    EXPECT_TRUE(heard().empty());
}

TEST_F(TimerTest, PermanentTimerRestartsAfter99Hours)
{
    set_timer(0, TIMER_PERMANENT, 0, 0, 359999000);
    TIMER_Init();
    TIMER_StartStop(0);
    run(800);
    EXPECT_EQ(359999800, TIMER_GetValue(0));
    run(100);           // 359 999 900 would pass 99:59:59.899
    EXPECT_EQ(0, TIMER_GetValue(0));
    run(100);
    EXPECT_EQ(100, TIMER_GetValue(0));
    EXPECT_EQ(100, Model.timer[0].val);
}

TEST_F(TimerTest, PermanentTimerKeepsItsValueAcrossAModelChange)
{
    root.write("models/model1.ini", "name=Glider\n[timer2]\ntype=permanent\nval=5000\n");
    root.write("models/model2.ini", "name=Heli\n[timer2]\ntype=stopwatch\n");
    CONFIG_ReadModel(1);
    EXPECT_EQ(5000, TIMER_GetValue(1));
    TIMER_StartStop(1);
    run(3000);
    EXPECT_EQ(8000, TIMER_GetValue(1));
    EXPECT_EQ(1, CONFIG_SaveModelIfNeeded());   // the running value changed the model
    CONFIG_ReadModel(2);
    EXPECT_EQ(0, TIMER_GetValue(1));
    CONFIG_ReadModel(1);
    EXPECT_EQ(8000, TIMER_GetValue(1));
    run(1000);
    EXPECT_EQ(8000, TIMER_GetValue(1));         // loaded stopped: it waits for its start
}

TEST_F(TimerTest, ValuesOnlyPermanentTimersTakeAndOutOfRangeTimers)
{
    set_timer(0, TIMER_PERMANENT, 0, 0, 1000);
    set_timer(1, TIMER_COUNTDOWN, 0, 10);
    TIMER_Init();
    TIMER_SetValue(0, 7200000);
    TIMER_SetValue(1, 5);
    EXPECT_EQ(7200000, TIMER_GetValue(0));
    EXPECT_EQ(10000, TIMER_GetValue(1));
    TIMER_SetValue(4, 5);
    TIMER_StartStop(4);
    TIMER_Reset(4);
    EXPECT_EQ(0, TIMER_GetValue(4));
}

TEST(PermanentTimer, SurvivesPowerOff)
{
    TempRoot root;
    root.copy_image();
    root.write("models/model1.ini", PERMANENT_MODEL);
    ASSERT_EQ(0, run_script(root, "key x\nwait 10000\nkey apostrophe\nwait 2000\n"));
    long saved = saved_timer1(root);
    EXPECT_EQ(TIMER_GetValue(0), saved);
    EXPECT_GT(saved, 5000 + 9000);          // about 10 s of counting, less the start-up
    EXPECT_LE(saved, 5000 + 10000);
    CONFIG_ClearModel();                    // nothing of the first run is left in memory
    TIMER_Init();
    ASSERT_EQ(0, TIMER_GetValue(0));
    // Next power-on with HOLD off: the value is back from the file and stands.
    ASSERT_EQ(0, run_script(root, "wait 3000\nkey apostrophe\nwait 2000\n"));
    EXPECT_EQ(saved, TIMER_GetValue(0));
    EXPECT_EQ(saved, saved_timer1(root));
}

// A throttle-driven timer at full speed (HOLD0 reads -100 % while HOLD is on) on a model whose safety
// wants HOLD off: while the start-up safety dialog waits nothing counts, and the wait is not made up
// afterwards.
TEST(SafetyWait, FreezesTheTimers)
{
    TempRoot root;
    root.copy_image();
    root.write("models/model1.ini", "[radio]\nprotocol=DEVO\n[timer1]\ntype=stop-prop\nsrc=HOLD0\n"
                                    "[safety]\nHOLD1=min\n");
    ASSERT_EQ(0, run_script(root, "key x\nwait 3000\n"));
    EXPECT_EQ(0, TIMER_GetValue(0));
    ASSERT_EQ(0, run_script(root, "key x\nwait 3000\nkey x\nwait 2000\n"));
    EXPECT_GT(TIMER_GetValue(0), 0) << "it runs once the switch is safe";
    EXPECT_LE(TIMER_GetValue(0), 2000) << "the 3 s of waiting do not count";
}

TEST(TimerString, Forms)
{
    struct Case {
        s32 ms;
        const char *text;
    } cases[] = {
        {0, "00:00"}, {999, "00:00"}, {61000, "01:01"}, {-61000, "-01:01"}, {-999, "-00:00"},
        {3599999, "59:59"}, {3600000, "01:00:00"}, {3725000, "01:02:05"}, {-3725000, "-01:02:05"},
        {359999899, "99:59:59"}, {INT32_MAX, "596:31:23"}, {INT32_MIN, "-596:31:23"},
    };
    char buf[16];
    for (const Case &c : cases)
        EXPECT_STREQ(c.text, TIMER_SetString(buf, c.ms)) << c.ms;
}

// The reminder of a transmitter left on: after power_alarm minutes without a move, then every 2 s.
TEST_F(TimerTest, InactivityReminderRepeatsUntilTheThrottleMoves)
{
    Transmitter.power_alarm = 1;
    throttle(0);
    TIMER_Init();
    // The first check at 100 ms sees the throttle's magnitude change from nothing to 100 %: the
    // minute is counted from there.
    run(65000);
    Heard expect = {{60100, "shutdown"}, {62100, "shutdown"}, {64100, "shutdown"}};
    EXPECT_EQ(expect, heard());
    throttle(1);                        // 20 %: a move of more than 10 %
    HEADLESS_ClearTones();
    run(60000);
    EXPECT_TRUE(heard().empty());
    run(100);                           // a minute after the move was seen at 65.1 s
    EXPECT_EQ(1u, heard().size());
}

TEST_F(TimerTest, InactivityCountsEachKindOfActivity)
{
    struct Case {
        const char *what;
        u32 mode;
        int input, pos;                 // a stick held away from its rest (input 0: none)
        u32 buttons;
        bool active;
    } cases[] = {
        {"untouched, mode 1", 1, 0, 0, 0, false},
        {"untouched, mode 2", 2, 0, 0, 0, false},
        {"elevator held, mode 1", 1, INP_ELEVATOR, 4, 0, true},
        {"throttle held still, mode 1", 1, INP_THROTTLE, 9, 0, false},
        {"elevator is throttle in mode 2", 2, INP_ELEVATOR, 9, 0, false},
        {"input 3 held, mode 2", 2, INP_THROTTLE, 6, 0, true},
        {"input 3 held, mode 4", 4, INP_THROTTLE, 4, 0, true},
        {"aileron at 20 %", 1, INP_AILERON, 6, 0, true},
        {"rudder at -20 %", 3, INP_RUDDER, 4, 0, true},
        {"a button held", 1, 0, 0, BUTTON_MASK(BUT_EXIT), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Transmitter.mode = c.mode;
        Transmitter.power_alarm = 1;
        if (c.input)
            gui.analog[c.input - 1] = c.pos;
        gui.buttons = c.buttons;
        TIMER_Init();
        run(62000);
        EXPECT_EQ(c.active ? 0u : 1u, heard().size());
    }
}

TEST_F(TimerTest, NoInactivityReminderWhenOff)
{
    TIMER_Init();
    run(120000);
    EXPECT_TRUE(heard().empty());
}

} // namespace
