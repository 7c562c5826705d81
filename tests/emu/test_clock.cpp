// The scheduler in virtual time: the 5 ms and 100 ms callbacks, the µs protocol timer, the warm-up
// delay, the making up of missed ticks, the clock's wrap-around, and a whole firmware start.
#include <stdio.h>
#include <vector>
#include "support/fixture.h"
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

// Protocol callback records, kept in fixed storage: the callback runs inside the timer handler.
u32 call_times[64];                     // ms of each call
u32 call_us[64];                        // µs of each call
int calls;
u16 next_delay;

u16 proto_cb(void)
{
    if (calls < (int)(sizeof(call_times) / sizeof(call_times[0]))) {
        call_times[calls] = CLOCK_getms();
        call_us[calls] = CLOCK_getus();
    }
    calls++;
    return next_delay;
}

std::vector<u32> recorded_calls()
{
    return std::vector<u32>(call_times, call_times + (calls < 64 ? calls : 64));
}

std::vector<u32> recorded_us()
{
    return std::vector<u32>(call_us, call_us + (calls < 64 ? calls : 64));
}

class Scheduler : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        calls = 0;
        next_delay = 0;
    }

    // Ticks ms times and counts the 100 ms flags raised, consuming each as the main loop does.
    static int tick_counting_slow(u32 ms)
    {
        int slow = 0;
        while (ms--) {
            HEADLESS_Tick();
            if (priority_ready & LOW_PRIORITY) {
                slow++;
                priority_ready &= ~LOW_PRIORITY;
            }
        }
        return slow;
    }

    // Starts the clock and lets its 100 ms warm-up pass; returns with the handler running.
    static void start_clock()
    {
        CLOCK_Init();
        HEADLESS_Advance(100);
    }
};

} // namespace

TEST_F(Scheduler, OneSecondGives200MixerRunsAnd10SlowTicks)
{
    // As start-up does it: both callbacks armed at once, before the first tick has come.
    CLOCK_Init();
    CLOCK_SetMsecCallback(1, 100);
    CLOCK_SetMsecCallback(0, 5);
    EXPECT_EQ(10, tick_counting_slow(1000));
    EXPECT_EQ(200u, emu_mixer_runs);
    EXPECT_EQ(MEDIUM_PRIORITY, priority_ready);

    // And once running, every further second brings exactly as many.
    EXPECT_EQ(10, tick_counting_slow(1000));
    EXPECT_EQ(400u, emu_mixer_runs);
}

TEST_F(Scheduler, NothingRunsBefore100msAfterClockInit)
{
    HEADLESS_Advance(30);
    CLOCK_Init();                               // at 30 ms
    CLOCK_SetMsecCallback(0, 5);
    CLOCK_SetMsecCallback(1, 10);
    next_delay = 1;
    CLOCK_StartTimer(1, proto_cb);
    HEADLESS_Advance(99);
    EXPECT_EQ(0u, emu_mixer_runs);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0, priority_ready);
    HEADLESS_Advance(1);                        // 130 ms: the first tick runs everything due
    EXPECT_EQ(1u, emu_mixer_runs);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(MEDIUM_PRIORITY | LOW_PRIORITY, priority_ready);
}

TEST_F(Scheduler, ProtocolDelaysAreMicrosecondsFromThePreviousDeadline)
{
    start_clock();                              // 100 ms
    next_delay = 20000;
    CLOCK_StartTimer(10000, proto_cb);          // first call at 110 ms
    HEADLESS_Advance(70);
    EXPECT_EQ((std::vector<u32>{110000, 130000, 150000, 170000}), recorded_us());

    // Delays below a millisecond run at their own microsecond, between the 1 ms ticks.
    calls = 0;
    next_delay = 1500;                          // from the deadline 190000
    HEADLESS_Advance(25);                       // 170 -> 195 ms
    EXPECT_EQ((std::vector<u32>{190000, 191500, 193000, 194500}), recorded_us());

    // A callback returning 0 runs again 1000 µs after its previous deadline.
    calls = 0;
    next_delay = 0;
    HEADLESS_Advance(3);                        // 195 -> 198 ms: deadlines 196000, 197000, 198000
    EXPECT_EQ((std::vector<u32>{196000, 197000, 198000}), recorded_us());
    next_delay = 20000;
    calls = 0;
    HEADLESS_Advance(21);
    EXPECT_EQ((std::vector<u32>{199000, 219000}), recorded_us());
}

TEST_F(Scheduler, ProtocolDeadlineOnATickRunsBeforeTheMixer)
{
    start_clock();
    CLOCK_SetMsecCallback(0, 5);                // mixer at 105 ms
    next_delay = 0xFFFF;
    CLOCK_StartTimer(5000, proto_cb);           // protocol at 105 ms too
    HEADLESS_Advance(4);
    EXPECT_EQ(0, calls);
    HEADLESS_Advance(1);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1u, emu_mixer_runs);
    EXPECT_EQ(105000u, call_us[0]);
}

// Re-arming from inside the callback counts the new delay from the time of the re-arm.
u16 rearming_cb(void)
{
    proto_cb();
    CLOCK_StartTimer(300, rearming_cb);
    return 5000;                                // ignored: the re-arm set the deadline
}

TEST_F(Scheduler, CallbackThatReArmsSetsItsOwnDeadline)
{
    start_clock();
    CLOCK_StartTimer(1000, rearming_cb);
    HEADLESS_Advance(2);
    EXPECT_EQ((std::vector<u32>{101000, 101300, 101600, 101900}), std::vector<u32>(call_us, call_us + 4));
}

TEST_F(Scheduler, StoppedTimerDoesNotRunAndRestartsCleanly)
{
    start_clock();
    next_delay = 5000;
    CLOCK_StartTimer(5000, proto_cb);
    HEADLESS_Advance(10);
    EXPECT_EQ(2, calls);
    CLOCK_StopTimer();
    HEADLESS_Advance(50);
    EXPECT_EQ(2, calls);
    CLOCK_StartTimer(3000, proto_cb);           // from now, not from the stale deadline
    HEADLESS_Advance(3);
    EXPECT_EQ(3, calls);
    EXPECT_EQ(163u, call_times[2]);

    CLOCK_SetMsecCallback(0, 5);
    HEADLESS_Advance(20);
    u32 runs = emu_mixer_runs;
    EXPECT_EQ(4u, runs);
    CLOCK_ClearMsecCallback(0);
    HEADLESS_Advance(20);
    EXPECT_EQ(runs, emu_mixer_runs);
}

TEST_F(Scheduler, MissedTicksAreMadeUpOnePerTick)
{
    start_clock();                              // 100 ms
    CLOCK_SetMsecCallback(0, 5);                // 105, 110, ...
    CLOCK_SetMsecCallback(1, 100);              // 200, 300, ...
    next_delay = 20000;
    CLOCK_StartTimer(5000, proto_cb);           // 105, 125, ... ms
    EXPECT_EQ(1, tick_counting_slow(100));      // 200 ms, all on schedule
    EXPECT_EQ(20u, emu_mixer_runs);
    EXPECT_EQ(5, calls);                        // 105 .. 185; next deadline 205

    HEADLESS_SetTime(260);                      // the host timer lagged: 60 ms without ticks
    calls = 0;
    HEADLESS_Tick();                            // 261: each ms callback at most once
    EXPECT_EQ(21u, emu_mixer_runs);
    EXPECT_EQ(3, calls);                        // the protocol's three missed deadlines at once
    EXPECT_EQ(0, tick_counting_slow(38));       // to 299: the 100 ms flag is not due before 300
    EXPECT_EQ(39u, emu_mixer_runs);             // every deadline from 105 to 295 made up by then
    // The protocol's missed deadlines (205, 225, 245 ms) run at once when the clock comes back, each
    // counted from the one before, and it is on time again from 265 ms.
    EXPECT_EQ((std::vector<u32>{260, 260, 260, 265, 285}), recorded_calls());
    EXPECT_EQ(1, tick_counting_slow(1));        // 300
    EXPECT_EQ(40u, emu_mixer_runs);
}

TEST_F(Scheduler, DeadlinesSurviveTheClockWrapping)
{
    HEADLESS_SetTime(0xFFFFFF00u);
    start_clock();                              // 0xFFFFFF64
    CLOCK_SetMsecCallback(0, 5);
    CLOCK_SetMsecCallback(1, 100);              // 0xFFFFFFC8, then 0x2C after the wrap
    u32 last_run = HEADLESS_Now();
    u32 runs = 0;
    int slow = 0;
    for (int i = 0; i < 300; i++) {
        slow += tick_counting_slow(1);
        if (emu_mixer_runs != runs) {
            runs = emu_mixer_runs;
            ASSERT_EQ(5u, HEADLESS_Now() - last_run) << "run at " << std::hex << HEADLESS_Now();
            last_run = HEADLESS_Now();
        }
    }
    EXPECT_EQ(60u, emu_mixer_runs);
    EXPECT_EQ(3, slow);
    EXPECT_EQ(0x90u, HEADLESS_Now());            // 300 ms after 0xFFFFFF64
}

TEST_F(Scheduler, NextDeadlineIsTheEarliestEnabledOne)
{
    const u32 now = 0xFFFFFFF0u;
    EXPECT_EQ(now + 100, CLOCK_NextDeadline(now));      // nothing enabled
    msec_cbtime[0] = 0x00000010;                        // after the wrap
    msec_cbtime[1] = 0xFFFFFFF5;                        // before it: earlier
    timer_enable = 0x03;
    EXPECT_EQ(0xFFFFFFF5u, CLOCK_NextDeadline(now));
    u32 us = 0;
    timer_enable = 0x07;                                // the protocol bit without a callback
    EXPECT_EQ(0, CLOCK_NextProtocolDeadline(&us));
    CLOCK_StartTimer(1500, proto_cb);
    ASSERT_EQ(1, CLOCK_NextProtocolDeadline(&us));
    EXPECT_EQ(CLOCK_getus() + 1500, us);
    EXPECT_EQ(0xFFFFFFF5u, CLOCK_NextDeadline(now));    // the protocol's deadline is not a ms deadline
    CLOCK_StopTimer();
    EXPECT_EQ(0, CLOCK_NextProtocolDeadline(&us));
}

TEST(FirmwareStart, NoMainLoopBeforeTheFirst100msTick)
{
    TempRoot root;
    root.copy_image();
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    ASSERT_EQ(0, HEADLESS_Run("wait 1000\n", root.top().c_str(), out, err));
    fclose(out);
    fclose(err);
    // The first main-loop pass (its watchdog reset) came with the first 100 ms flag, not before.
    EXPECT_GE(emu_first_loop_ms, 100u);
    EXPECT_TRUE(emu_first_loop_flags & LOW_PRIORITY);
    EXPECT_GE(HEADLESS_Now(), 1000u);
    EXPECT_GE(emu_mixer_runs, 180u);
    EXPECT_LE(emu_mixer_runs, 201u);
}
