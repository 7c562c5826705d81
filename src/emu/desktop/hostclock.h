// The desktop board clock's arithmetic, kept apart from the host calls so that it can be tested.
// The board clock reads as the host's wall-clock time, in microseconds, when the clock starts, and
// from then on advances with the host's monotonic clock: a step of the wall clock (a time server's
// correction, a suspend) neither stops the scheduler nor makes it run every tick to catch up.
// CLOCK_getms is the board clock in ms (wall seconds x 1000 + µs / 1000 at start), CLOCK_getus in µs.
#pragma once
#include "common.h"

struct HostTime {
    u64 wall_us;        // the host's wall-clock time
    u64 mono_us;        // the host's monotonic clock
};

struct HostClock {
    u64 offset_us;      // board µs = monotonic µs + offset (modulo 2^64)
};

// Starts the board clock at the wall-clock time of reading t.
static inline void HOSTCLOCK_Start(HostClock *c, const HostTime *t)
{
    c->offset_us = t->wall_us - t->mono_us;
}

// Returns the board clock in µs (64-bit, never wrapping in practice) at reading t.
static inline u64 HOSTCLOCK_BoardUs(const HostClock *c, const HostTime *t)
{
    return t->mono_us + c->offset_us;
}

// Returns the monotonic time (µs) at which the board clock reaches board_us.
static inline u64 HOSTCLOCK_MonoUs(const HostClock *c, u64 board_us)
{
    return board_us - c->offset_us;
}

// Returns the board time (µs) of the next wake-up of the timer thread at board time now_us: the
// earlier of the 1 ms tick that has work due (ms_due, a 32-bit ms deadline compared modulo 2^32; a
// deadline already passed falls on the tick after last_tick_ms, the last tick run, so each tick runs
// a callback at most once and missed periods are made up one per tick) and, when proto_armed, the
// protocol timer's 32-bit µs deadline (a passed one is due at once).
static inline u64 HOSTCLOCK_NextWake(u64 now_us, u64 last_tick_ms, u32 ms_due, int proto_armed, u32 proto_us)
{
    u64 now_ms = now_us / 1000;
    s32 ahead_ms = (s32)(ms_due - (u32)now_ms);
    u64 tick_ms = ahead_ms > 0 ? now_ms + (u32)ahead_ms : now_ms;
    if (tick_ms <= last_tick_ms)
        tick_ms = last_tick_ms + 1;
    u64 wake = tick_ms * 1000;
    if (proto_armed) {
        s32 ahead_us = (s32)(proto_us - (u32)now_us);
        u64 p = ahead_us > 0 ? now_us + (u32)ahead_us : now_us;
        if (p < wake)
            wake = p;
    }
    return wake;
}
