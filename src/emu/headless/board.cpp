// The headless board: a virtual clock and no window. One thread, fully deterministic. The clock counts
// microseconds; it moves from millisecond tick to millisecond tick, stopping on the way at every
// protocol deadline, so protocols run at their own microsecond timing.
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include "target.h"
#include "misc.h"
#include "emu/emu.h"
#include "emu/headless/guard.h"
#include "emu/headless/headless.h"
#include "emu/headless/runner.h"
#include "emu/radio/capture.h"

static u64 vtime_us;                    // the virtual clock; milliseconds are vtime_us / 1000
static u32 start_time;
static u32 clock_start;
static u8 clock_running;

void EMUBOARD_ProcessEvents(void) {}
void EMUBOARD_Repaint(void) {}
void EMUBOARD_DeadlinesChanged(void) {}

void HEADLESS_Reset(void)
{
    rand_seed = 0xB2C54A2F;         // the generator's power-on state, so every run draws the same numbers
    vtime_us = (u64)start_time * 1000;
    clock_running = 0;
    priority_ready = 0;
    timer_enable = 0;
    for (int i = 0; i < 3; i++)
        msec_cbtime[i] = 0;
    CLOCK_ClearTimerCallback();
    EMU_ResetState();
    EMU_SetSupplyVoltage(EMU_SUPPLY_MV);
    EMURADIO_Reset();
    HEADLESS_ClearTones();
}

static u32 now_ms(void) { return (u32)(vtime_us / 1000); }

u32 HEADLESS_Now(void) { return now_ms(); }
u32 HEADLESS_NowUs(void) { return (u32)vtime_us; }
void HEADLESS_SetTime(u32 ms) { vtime_us = (u64)ms * 1000; }
void HEADLESS_SetStartTime(u32 ms) { start_time = ms; }
void HEADLESS_SetVoltage(u16 mv) { EMU_SetSupplyVoltage(mv); }

// Protocol runs within one millisecond are bounded, so a callback that keeps returning tiny delays
// cannot hold the clock still; the deadlines it leaves behind are made up on the following ticks.
#define MAX_PROTOCOL_RUNS_PER_MS 1000

static void (*tick_hook)(int after);

void HEADLESS_SetTickHook(void (*hook)(int after))
{
    tick_hook = hook;
}

void HEADLESS_Tick(void)
{
    if (tick_hook)
        tick_hook(0);
    u64 next_ms = (vtime_us / 1000 + 1) * 1000;
    if (clock_running && now_ms() - clock_start >= 100) {
        // Protocol deadlines before the next tick run first, each at its own time; one that falls on
        // the tick itself runs before the tick's handler.
        u32 deadline;
        for (int runs = 0; runs < MAX_PROTOCOL_RUNS_PER_MS && CLOCK_NextProtocolDeadline(&deadline); runs++) {
            s32 ahead = (s32)(deadline - (u32)vtime_us);
            if (ahead > (s32)(next_ms - vtime_us))
                break;
            if (ahead > 0)
                vtime_us += (u32)ahead;
            HEADLESS_HandlerEnter();
            CLOCK_ProtocolHandler();
            HEADLESS_HandlerLeave();
        }
    }
    vtime_us = next_ms;
    HEADLESS_SoundTick();
    if (clock_running && now_ms() - clock_start >= 100) {
        HEADLESS_HandlerEnter();
        CLOCK_ProtocolHandler();
        ALARMhandler();
        HEADLESS_HandlerLeave();
    }
    if (tick_hook)
        tick_hook(1);
}

void HEADLESS_Advance(u32 ms)
{
    while (ms--)
        HEADLESS_Tick();
}

void CLOCK_Init(void)
{
    CLOCK_ClearTimerCallback();
    clock_start = now_ms();
    clock_running = 1;
}

u32 CLOCK_getms(void) { return now_ms(); }
u32 CLOCK_getus(void) { return (u32)vtime_us; }

void CLOCK_Spin(void)
{
    RUNNER_Step();
}

// Keys held in a script before start-up stay held (as a finger on Enter at power-on); the rest of
// the board state was cleared by HEADLESS_Reset.
void LCD_Init(void)
{
    LCD_Clear(0);
    gui.first_tick = 1;
}

int PWR_CheckPowerSwitch(void) { return gui.powerdown; }

void PWR_Sleep(void)
{
    // Like the window's event wait: back at once when a flag is raised or the script did something.
    for (int i = 0; i < 100 && !priority_ready; i++)
        if (RUNNER_Step())
            break;
}

void PWR_Shutdown(void)
{
    RUNNER_Finish(0);
    exit(0);
}

void _usleep(u32 usec) { (void)usec; }
