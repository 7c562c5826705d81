// The scheduler shared by both boards: deadlines, enables, the 1 ms tick's handler and the protocol
// timer's handler. The board supplies the time (CLOCK_getms, CLOCK_getus), a tick that calls
// ALARMhandler every millisecond and a timer that calls CLOCK_ProtocolHandler at the protocol's
// microsecond deadline; the two handlers never overlap each other or the main loop.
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
static volatile u32 proto_deadline_us;  // the protocol timer's next deadline, µs of CLOCK_getus
static volatile u32 proto_arms;         // counts CLOCK_StartTimer calls, so the handler sees a re-arm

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
    proto_deadline_us = CLOCK_getus() + us;
    proto_arms++;
    enable_set(TIMER_ENABLE_PROTO);
    EMUBOARD_DeadlinesChanged();
}

void CLOCK_StopTimer(void)
{
    enable_clear(TIMER_ENABLE_PROTO);
}

void CLOCK_StartWatchdog(void)
{
    // The sticks rest where the stick mode puts them before anything reads them: start-up starts the
    // protocol (its safety check, the sticks a bind compares against) before the first loop pass.
    if (gui.first_tick)
        EMU_SetStickPositions();
}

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

void CLOCK_ProtocolHandler(void)
{
    u16 (*cb)(void) = timer_callback;
    if (!cb || !(timer_enable & TIMER_ENABLE_PROTO) || !is_due(CLOCK_getus(), proto_deadline_us))
        return;
    u32 arms = proto_arms;
    u16 delay = cb();
    // A callback that stopped or re-armed the timer has settled its deadline itself.
    if (proto_arms != arms || !(timer_enable & TIMER_ENABLE_PROTO))
        return;
    proto_deadline_us += delay ? delay : 1000;
}

int CLOCK_NextProtocolDeadline(u32 *us)
{
    if (!timer_callback || !(timer_enable & TIMER_ENABLE_PROTO))
        return 0;
    *us = proto_deadline_us;
    return 1;
}

void ALARMhandler(void)
{
    u32 now = CLOCK_getms();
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
    for (int i = 0; i < 2; i++) {
        if (!(timer_enable & (1 << i)))
            continue;
        u32 d = msec_cbtime[i];
        if (!found || (s32)(d - best) < 0) {
            best = d;
            found = 1;
        }
    }
    return best;
}
