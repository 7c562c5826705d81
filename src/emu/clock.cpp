// The scheduler shared by both boards: deadlines, enables and the 1 ms timer handler.
// The board supplies the time (CLOCK_getms) and the tick that calls ALARMhandler.
#include "target.h"
#include "emu/emu.h"
#include "mixer/mixer.h"

volatile u8 priority_ready;
volatile u32 msec_cbtime[3];
volatile u8 timer_enable;

// The enables are changed by the main thread and by protocol callbacks in the timer handler, which
// may preempt the main thread anywhere: each change is one atomic read-modify-write.
static void enable_set(u8 bits) { __atomic_fetch_or(&timer_enable, bits, __ATOMIC_SEQ_CST); }
static void enable_clear(u8 bits) { __atomic_fetch_and(&timer_enable, (u8)~bits, __ATOMIC_SEQ_CST); }
static u16 (*volatile timer_callback)(void);

volatile u32 emu_mixer_runs;
u32 emu_first_loop_ms;
u8 emu_first_loop_flags;

// Lets the board's tick source know that a deadline may have moved earlier.
void EMUBOARD_DeadlinesChanged(void);

// A deadline is due once the clock has reached it. The difference is taken modulo 2^32, so a
// deadline just past the clock's wrap-around is not mistaken for one long gone.
static int is_due(u32 now, u32 deadline)
{
    return (s32)(now - deadline) >= 0;
}

void CLOCK_ClearTimerCallback(void)
{
    timer_callback = NULL;
}

void CLOCK_SetMsecCallback(int cb, u32 msec)
{
    if (cb < 0 || cb > 1)
        return;
    msec_cbtime[cb] = CLOCK_getms() + msec;
    enable_set((u8)(1 << cb));
    EMUBOARD_DeadlinesChanged();
}

void CLOCK_ClearMsecCallback(int cb)
{
    if (cb < 0 || cb > 1)
        return;
    enable_clear((u8)(1 << cb));
}

void CLOCK_StartTimer(unsigned us, u16 (*cb)(void))
{
    // Off while the callback and deadline change, so the handler never pairs one with the other's old value.
    enable_clear(TIMER_ENABLE_PROTO);
    timer_callback = cb;
    msec_cbtime[2] = CLOCK_getms() + us;
    enable_set(TIMER_ENABLE_PROTO);
    EMUBOARD_DeadlinesChanged();
}

void CLOCK_StopTimer(void)
{
    enable_clear(TIMER_ENABLE_PROTO);
}

void CLOCK_StartWatchdog(void) {}

void CLOCK_ResetWatchdog(void)
{
    if (gui.first_tick) {
        gui.first_tick = 0;
        emu_first_loop_ms = CLOCK_getms();
        emu_first_loop_flags = priority_ready;
        EMU_SetStickPositions();
    }
}

void medium_priority_cb(void)
{
    MIXER_CalcChannels();
}

void ALARMhandler(void)
{
    u32 now = CLOCK_getms();
    u16 (*cb)(void) = timer_callback;
    if (cb && (timer_enable & TIMER_ENABLE_PROTO) && is_due(now, msec_cbtime[2])) {
        u16 delay = cb();
        if (delay)
            msec_cbtime[2] += delay;
    }
    if ((timer_enable & 1) && is_due(now, msec_cbtime[0])) {
        medium_priority_cb();
        emu_mixer_runs++;
        priority_ready |= MEDIUM_PRIORITY;
        msec_cbtime[0] += 5;
    }
    if ((timer_enable & 2) && is_due(now, msec_cbtime[1])) {
        priority_ready |= LOW_PRIORITY;
        msec_cbtime[1] += 100;
    }
}

u32 CLOCK_NextDeadline(u32 now)
{
    u32 best = now + 100;
    int found = 0;
    for (int i = 0; i < 3; i++) {
        if (!(timer_enable & (1 << i)))
            continue;
        if (i == 2 && !timer_callback)
            continue;
        u32 d = msec_cbtime[i];
        if (!found || (s32)(d - best) < 0) {
            best = d;
            found = 1;
        }
    }
    return best;
}
