// The headless board: a virtual millisecond clock and no window. One thread, fully deterministic.
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/guard.h"
#include "emu/headless/headless.h"
#include "emu/headless/runner.h"

static u32 vtime;
static u32 start_time;
static u32 clock_start;
static u8 clock_running;

void EMUBOARD_ProcessEvents(void) {}
void EMUBOARD_Repaint(void) {}
void EMUBOARD_DeadlinesChanged(void) {}

void HEADLESS_Reset(void)
{
    vtime = start_time;
    clock_running = 0;
    priority_ready = 0;
    timer_enable = 0;
    for (int i = 0; i < 3; i++)
        msec_cbtime[i] = 0;
    CLOCK_ClearTimerCallback();
    EMU_ResetState();
    emu_spi_log.count = 0;
    HEADLESS_ClearTones();
}

u32 HEADLESS_Now(void) { return vtime; }
void HEADLESS_SetTime(u32 ms) { vtime = ms; }
void HEADLESS_SetStartTime(u32 ms) { start_time = ms; }

void HEADLESS_Tick(void)
{
    vtime++;
    HEADLESS_SoundTick();
    if (clock_running && vtime - clock_start >= 100) {
        HEADLESS_HandlerEnter();
        ALARMhandler();
        HEADLESS_HandlerLeave();
    }
}

void HEADLESS_Advance(u32 ms)
{
    while (ms--)
        HEADLESS_Tick();
}

void CLOCK_Init(void)
{
    CLOCK_ClearTimerCallback();
    clock_start = vtime;
    clock_running = 1;
}

u32 CLOCK_getms(void) { return vtime; }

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
