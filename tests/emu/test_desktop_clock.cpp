// The desktop board clock's arithmetic: the board clock against steps of the host's wall clock, and
// the timer thread's next wake-up from the tick and protocol deadlines.
#include <gtest/gtest.h>
#include <vector>
#include "emu/desktop/hostclock.h"

namespace {

// A host whose two clocks run together until the wall clock is stepped.
struct FakeHost {
    HostTime t{1700000000123456ull, 42000000789ull};
    void run_us(u64 d)
    {
        t.wall_us += d;
        t.mono_us += d;
    }
};

} // namespace

TEST(DesktopClock, StartsAtTheWallClockTime)
{
    FakeHost host;
    HostClock c;
    HOSTCLOCK_Start(&c, &host.t);
    EXPECT_EQ(1700000000123456ull, HOSTCLOCK_BoardUs(&c, &host.t));
    EXPECT_EQ((u32)(1700000000123ull), (u32)(HOSTCLOCK_BoardUs(&c, &host.t) / 1000));   // CLOCK_getms
    host.run_us(2500);
    EXPECT_EQ(1700000000125956ull, HOSTCLOCK_BoardUs(&c, &host.t));
    EXPECT_EQ(host.t.mono_us, HOSTCLOCK_MonoUs(&c, 1700000000125956ull));
}

// Regression: on the wall clock, a step forward ran the mixer on every tick until it had caught up an
// hour, and a step back stopped it for an hour. Here the timer thread's loop is played against a host
// whose wall clock jumps an hour ahead after 1 s and two hours back after 2 s: the 5 ms runs keep
// their period throughout, in monotonic time and in the board's ms count.
TEST(DesktopClock, AWallClockStepLeavesTheScheduleAlone)
{
    FakeHost host;
    HostClock c;
    HOSTCLOCK_Start(&c, &host.t);
    const u64 mono0 = host.t.mono_us;
    u32 mixer_due = (u32)(HOSTCLOCK_BoardUs(&c, &host.t) / 1000) + 5;
    u64 last_tick = 0;
    std::vector<u64> runs_mono;
    std::vector<u32> runs_ms;
    int stepped = 0;
    while (runs_mono.size() < 600) {             // 3 s of 5 ms runs
        u64 wake = HOSTCLOCK_NextWake(HOSTCLOCK_BoardUs(&c, &host.t), last_tick, mixer_due, 0, 0);
        u64 wake_mono = HOSTCLOCK_MonoUs(&c, wake);
        ASSERT_GE(wake_mono, host.t.mono_us);
        ASSERT_LE(wake_mono - host.t.mono_us, 5000u) << "the timer would sleep past the next mixer run";
        host.run_us(wake_mono - host.t.mono_us);
        if (stepped == 0 && host.t.mono_us - mono0 >= 1000000) {
            host.t.wall_us += 3600000000ull;
            stepped = 1;
        } else if (stepped == 1 && host.t.mono_us - mono0 >= 2000000) {
            host.t.wall_us -= 7200000000ull;
            stepped = 2;
        }
        u64 now_ms = HOSTCLOCK_BoardUs(&c, &host.t) / 1000;
        last_tick = now_ms;
        if ((s32)((u32)now_ms - mixer_due) >= 0) {
            runs_mono.push_back(host.t.mono_us);
            runs_ms.push_back((u32)now_ms);
            mixer_due += 5;
        }
    }
    ASSERT_EQ(2, stepped);
    for (size_t i = 1; i < runs_mono.size(); i++) {
        ASSERT_EQ(5000u, runs_mono[i] - runs_mono[i - 1]) << "run " << i;
        ASSERT_EQ(5u, runs_ms[i] - runs_ms[i - 1]) << "run " << i;
    }
}

TEST(DesktopClock, NextWakeIsTheEarliestDueTickOrProtocolDeadline)
{
    const u64 now = 7000000250ull;      // 250 µs into ms 7000000
    const u32 ms = 7000000u;
    struct { const char *name; u64 last_tick; u32 ms_due; int proto; u32 proto_us; u64 wake; } cases[] = {
        {"tick 3 ms ahead", ms - 1, ms + 3, 0, 0, (ms + 3) * 1000ull},
        {"tick due, this ms already run: the next ms", ms, ms - 10, 0, 0, (ms + 1) * 1000ull},
        {"tick due, not run this ms: at once", ms - 1, ms - 10, 0, 0, ms * 1000ull},
        {"protocol before the tick", ms - 1, ms + 3, 1, (u32)now + 1234, now + 1234},
        {"protocol after the tick", ms - 1, ms + 3, 1, (u32)now + 5000, (ms + 3) * 1000ull},
        {"protocol passed: at once", ms, ms + 3, 1, (u32)now - 40, now},
        {"protocol off", ms - 1, ms + 3, 0, (u32)now + 10, (ms + 3) * 1000ull},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.wake, HOSTCLOCK_NextWake(now, c.last_tick, c.ms_due, c.proto, c.proto_us)) << c.name;

    // Both 32-bit counts wrap: deadlines just past the wrap are ahead, not long gone.
    const u64 before_wrap_us = (1ull << 32) * 1000 - 2500;      // ms count 0xFFFFFFFD, µs count near its top
    EXPECT_EQ((1ull << 32) * 1000 + 4000, HOSTCLOCK_NextWake(before_wrap_us, 0, 4u, 0, 0));
    const u64 us_wrap = (1ull << 32) * 3 - 100;                 // µs count 0xFFFFFF9C
    EXPECT_EQ(us_wrap + 300, HOSTCLOCK_NextWake(us_wrap, 0, (u32)(us_wrap / 1000) + 5, 1, 200u));
}
