// The desktop board's real-time clock. The board clock (hostclock.h) starts at the wall-clock time and
// advances with the monotonic clock. A timer thread sleeps on an absolute monotonic deadline until the
// earliest of the next 1 ms tick that has work due and the protocol timer's microsecond deadline, then
// runs the protocol handler and/or the tick's handler (protocol first when both are due); the first
// tick comes 100 ms after start. The handlers never overlap firmware code on the main thread:
//  - while the main thread waits in the toolkit (PWR_Sleep), the timer thread claims the firmware with
//    one atomic state word and runs the handlers itself; the main thread, woken, claims it back (and
//    waits for the run to end if one is under way). The timer thread wakes it through the toolkit only
//    when a run raised a new flag in priority_ready;
//  - while the main thread runs firmware code, the timer thread parks it (a signal whose handler waits)
//    for the run, as an interrupt would stop it.
// The timer is periodic on the 5 ms grid of the mixer, so an idle emulator wakes 200 times a second
// without re-arming it; any other next wake-up re-arms it.
#include <errno.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include "target.h"
#include "emu/emu.h"
#include "emu/desktop/desktop.h"
#include "emu/desktop/hostclock.h"
#include "emu/desktop/joystick.h"
#include "emu/desktop/record.h"

#define PERIOD_US 5000                  // the timer's period: the mixer's
#define START_DELAY_US 100000           // the first tick after start

static pthread_t mainThread;
static pthread_t timer_thread;
static int timer_started;
static sem_t parked_sem;
static int tfd = -1;
static int resume_fd = -1;              // the timer thread writes 1 to let the parked main thread go
static volatile int stop_timer;
static volatile int in_handler;
static u64 armed_us;                    // board µs of the timer's next expiry (atomic access)

// Who may run firmware code: the main thread (FW_MAIN), nobody while the main thread waits in the
// toolkit (FW_IDLE), or the timer thread, which claimed it from FW_IDLE (FW_TIMER; FW_WAITER added
// when the main thread sleeps on the word until the run ends).
enum { FW_MAIN = 0, FW_IDLE = 1, FW_TIMER = 2, FW_WAITER = 4 };
static int fw_state = FW_MAIN;
static int main_idle;                   // main thread only: inside PWR_Sleep's wait

// ---- The board clock ----

static HostClock host_clock;
static int clock_ready;

static u64 mono_now_us(void)
{
    struct timespec m;
    clock_gettime(CLOCK_MONOTONIC, &m);
    return (u64)m.tv_sec * 1000000 + (u64)m.tv_nsec / 1000;
}

static void start_board_clock(void)
{
    if (__atomic_load_n(&clock_ready, __ATOMIC_ACQUIRE))
        return;
    struct timespec w;
    clock_gettime(CLOCK_REALTIME, &w);
    HostTime t{(u64)w.tv_sec * 1000000 + (u64)w.tv_nsec / 1000, mono_now_us()};
    HOSTCLOCK_Start(&host_clock, &t);
    __atomic_store_n(&clock_ready, 1, __ATOMIC_RELEASE);
}

static u64 board_us(void)
{
    start_board_clock();
    HostTime t{0, mono_now_us()};
    return HOSTCLOCK_BoardUs(&host_clock, &t);
}

u32 CLOCK_getms(void)
{
    return (u32)(board_us() / 1000);
}

u32 CLOCK_getus(void)
{
    return (u32)board_us();
}

// ---- Handler statistics for the timing benchmark (KESTRELIX_TICK_STATS=FILE writes them at exit) ----
// Lateness of each run that did work (a mixer run or a protocol callback), from its deadline to the
// end of the handlers' run, in 1 µs buckets; and the mixer runs with the time they span.

#define LATE_BUCKETS 50001
struct LateHist {
    u32 bucket[LATE_BUCKETS];           // the last bucket collects everything later
    u64 count, max;
};
static LateHist late_end;               // deadline to the end of the handlers' run
static LateHist late_wake;              // deadline to the timer thread's wake-up, for comparison
static LateHist late_parked;            // deadline to the end, of runs that parked the main thread
static u32 stat_mixer_runs;
static u64 stat_first_us, stat_last_us, stat_from_us;

static void record_late(LateHist *h, u64 deadline_us, u64 at_us)
{
    if (at_us < stat_from_us)
        return;
    u64 late = at_us > deadline_us ? at_us - deadline_us : 0;
    h->bucket[late < LATE_BUCKETS - 1 ? late : LATE_BUCKETS - 1]++;
    if (late > h->max)
        h->max = late;
    h->count++;
}

static void record_mixer(u64 end_us)
{
    if (end_us < stat_from_us)
        return;
    if (!stat_mixer_runs)
        stat_first_us = end_us;
    stat_last_us = end_us;
    stat_mixer_runs++;
}

static u32 percentile(const LateHist *h, u64 num, u64 den)
{
    if (!h->count)
        return 0;
    u64 want = (h->count * num + den - 1) / den, seen = 0;
    for (u32 i = 0; i < LATE_BUCKETS; i++) {
        seen += h->bucket[i];
        if (seen >= want && seen)
            return i;
    }
    return LATE_BUCKETS - 1;
}

static void write_hist(FILE *f, const char *name, const LateHist *h)
{
    fprintf(f, "%s_runs %llu\n%s_p50_us %u\n%s_p99_us %u\n%s_p999_us %u\n%s_max_us %llu\n", name,
            (unsigned long long)h->count, name, percentile(h, 50, 100), name, percentile(h, 99, 100), name,
            percentile(h, 999, 1000), name, (unsigned long long)h->max);
}

static void write_tick_stats(void)
{
    const char *path = getenv("KESTRELIX_TICK_STATS");
    if (!path || !late_end.count)
        return;
    FILE *f = fopen(path, "w");
    if (!f)
        return;
    fprintf(f, "mixer_runs %u\nspan_us %llu\n", stat_mixer_runs,
            (unsigned long long)(stat_last_us - stat_first_us + PERIOD_US));
    write_hist(f, "late", &late_end);
    write_hist(f, "wake", &late_wake);
    write_hist(f, "parked", &late_parked);
    fclose(f);
}

// ---- Who runs firmware code ----

static long futex(int *word, int op, int val)
{
    return syscall(SYS_futex, word, op, val, NULL, NULL, 0);
}

static void main_leaves_firmware(void)
{
    __atomic_store_n(&fw_state, FW_IDLE, __ATOMIC_SEQ_CST);
}

static void main_enters_firmware(void)
{
    for (;;) {
        int s = FW_IDLE;
        if (__atomic_compare_exchange_n(&fw_state, &s, FW_MAIN, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return;
        // The timer thread is running a handler: sleep on the word until it lets go.
        if (!(s & FW_WAITER) &&
            !__atomic_compare_exchange_n(&fw_state, &s, s | FW_WAITER, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            continue;
        futex(&fw_state, FUTEX_WAIT_PRIVATE, s | FW_WAITER);
    }
}

int DESKTOP_EnterFirmware(void)
{
    if (!main_idle)
        return 0;
    main_enters_firmware();
    return 1;
}

void DESKTOP_LeaveFirmware(int entered)
{
    if (entered)
        main_leaves_firmware();
}

void DESKTOP_WaitIdle(double seconds)
{
    main_idle = 1;
    main_leaves_firmware();
    // A flag raised before the main thread left firmware code brings no wake-up: do not wait then.
    DESKTOP_ToolkitWait(priority_ready ? 0.0 : seconds);
    main_enters_firmware();
    main_idle = 0;
}

// Runs on the main thread when the timer thread wants it parked: report, then wait to be released.
// Only async-signal-safe calls: sem_post to report, a blocking read of an eventfd to wait.
static void park_handler(int sig)
{
    (void)sig;
    int saved = errno;
    sem_post(&parked_sem);
    u64 n;
    while (read(resume_fd, &n, sizeof(n)) < 0 && errno == EINTR) {
    }
    errno = saved;
}

static void resume_main(void)
{
    u64 one = 1;
    while (write(resume_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

// Stops firmware code on the main thread for a handler run; returns 1 if it was parked by a signal,
// 0 if it was waiting in the toolkit and the state word now keeps it out.
static int claim_firmware(void)
{
    int s = FW_IDLE;
    if (__atomic_compare_exchange_n(&fw_state, &s, FW_TIMER, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
        return 0;
    pthread_kill(mainThread, SIGUSR1);
    while (sem_wait(&parked_sem) != 0 && errno == EINTR) {
    }
    return 1;
}

static void release_firmware(int parked)
{
    if (parked) {
        resume_main();
        return;
    }
    int old = __atomic_exchange_n(&fw_state, FW_IDLE, __ATOMIC_SEQ_CST);
    if (old & FW_WAITER)
        futex(&fw_state, FUTEX_WAKE_PRIVATE, 1);
}

// ---- The timer thread ----

static void arm_at(u64 wake_us)
{
    struct itimerspec its;
    u64 mono = HOSTCLOCK_MonoUs(&host_clock, wake_us);
    its.it_value.tv_sec = (time_t)(mono / 1000000);
    its.it_value.tv_nsec = (long)(mono % 1000000) * 1000L;
    its.it_interval.tv_sec = 0;
    its.it_interval.tv_nsec = PERIOD_US * 1000L;
    timerfd_settime(tfd, TFD_TIMER_ABSTIME, &its, NULL);
    __atomic_store_n(&armed_us, wake_us, __ATOMIC_SEQ_CST);
}

static u64 first_us;                    // board time of the first tick
static u64 last_tick_ms;                // the last ms on which the tick's handler ran

// The next wake-up from now: the earliest deadline with work, never before the first tick.
static u64 next_wake(u64 now)
{
    u32 proto_us = 0;
    int proto = CLOCK_NextProtocolDeadline(&proto_us);
    u64 wake = HOSTCLOCK_NextWake(now, last_tick_ms, CLOCK_NextDeadline((u32)(now / 1000)), proto, proto_us);
    return wake > first_us ? wake : first_us;
}

// A 32-bit deadline (ms or µs of the board clock) as 64-bit board µs, near now.
static u64 deadline_us(u64 now_us, u32 deadline, int in_ms)
{
    if (in_ms) {
        u64 now_ms = now_us / 1000;
        return (now_ms + (u64)(s64)(s32)(deadline - (u32)now_ms)) * 1000;
    }
    return now_us + (u64)(s64)(s32)(deadline - (u32)now_us);
}

// Runs whichever handlers are due at the board time now (protocol first); returns the new flags raised.
static u8 run_due(u64 now, int parked)
{
    u32 proto_d = 0;
    int proto_due = CLOCK_NextProtocolDeadline(&proto_d) && (s32)((u32)now - proto_d) >= 0;
    u64 now_ms = now / 1000;
    int tick_due = now_ms > last_tick_ms && (s32)((u32)now_ms - CLOCK_NextDeadline((u32)now_ms)) >= 0;
    if (!proto_due && !tick_due)
        return 0;
    u32 mixer_d = msec_cbtime[0];
    int mixer_on = timer_enable & 1;
    u8 flags = priority_ready;
    in_handler = 1;
    if (proto_due)
        CLOCK_ProtocolHandler();
    if (tick_due) {
        ALARMhandler();
        last_tick_ms = now_ms;
    }
    in_handler = 0;
    u64 end = board_us();
    if (proto_due) {
        record_late(&late_end, deadline_us(now, proto_d, 0), end);
        record_late(&late_wake, deadline_us(now, proto_d, 0), now);
        if (parked)
            record_late(&late_parked, deadline_us(now, proto_d, 0), end);
    }
    if (tick_due && mixer_on && msec_cbtime[0] != mixer_d) {
        record_late(&late_end, deadline_us(now, mixer_d, 1), end);
        record_late(&late_wake, deadline_us(now, mixer_d, 1), now);
        if (parked)
            record_late(&late_parked, deadline_us(now, mixer_d, 1), end);
        record_mixer(end);
    }
    return (u8)(priority_ready & ~flags);
}

// One expiry of the timer (n periods since the last): takes the firmware, runs what is due (again at
// once while a deadline passed during the run), arms the timer for the next wake-up unless the
// periodic timer is already set for it, and gives the firmware back.
static void on_expiry(u64 n)
{
    int parked = claim_firmware();
    u64 expiry = __atomic_load_n(&armed_us, __ATOMIC_SEQ_CST) + n * PERIOD_US;
    __atomic_store_n(&armed_us, expiry, __ATOMIC_SEQ_CST);
    u8 raised = 0;
    for (;;) {
        raised |= run_due(board_us(), parked);
        u64 now = board_us();
        u64 wake = next_wake(now);
        if (wake > now) {
            if (wake != expiry)
                arm_at(wake);
            break;
        }
    }
    release_firmware(parked);
    // A new flag wakes the main thread from its toolkit wait (when it runs firmware code, it looks at
    // the flags before it waits again); but not the mixer's flag alone while no button is held: that
    // pass only scans buttons and inputs, which change through the window's own events, and those
    // wake the main thread themselves. A held button needs the passes for its long press.
    if (raised == MEDIUM_PRIORITY && !ScanButtons())
        raised = 0;
    if (raised && __atomic_load_n(&fw_state, __ATOMIC_SEQ_CST) == FW_IDLE)
        DESKTOP_WakeMain();
}

static void *timer_main(void *arg)
{
    (void)arg;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, NULL);
    // The host may otherwise defer each wake-up by its default slack (50 µs) to batch it with others.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // One system call per wake-up: a blocking read of the timer, which counts the periods passed.
    while (!stop_timer) {
        u64 n;
        if (read(tfd, &n, sizeof(n)) != (ssize_t)sizeof(n) || stop_timer)
            continue;
        on_expiry(n);
    }
    return NULL;
}

void EMUBOARD_DeadlinesChanged(void)
{
    // From the handler the timer thread arms for the new deadlines itself after the run. From the
    // main thread the timer is re-armed here when the new earliest deadline comes before the wake-up
    // it is armed for; with the timer thread's signal held off meanwhile, as interrupts would be, so
    // that its own arming (done while it holds the firmware) never interleaves with this one.
    if (tfd < 0 || in_handler)
        return;
    sigset_t park, old;
    sigemptyset(&park);
    sigaddset(&park, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &park, &old);
    u64 wake = next_wake(board_us());
    if (wake < __atomic_load_n(&armed_us, __ATOMIC_SEQ_CST))
        arm_at(wake);
    pthread_sigmask(SIG_SETMASK, &old, NULL);
}

void CLOCK_Init(void)
{
    mainThread = pthread_self();
    start_board_clock();
    CLOCK_ClearTimerCallback();
    sem_init(&parked_sem, 0, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = park_handler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, NULL);
    tfd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    resume_fd = eventfd(0, EFD_CLOEXEC | EFD_SEMAPHORE);
    first_us = board_us() + START_DELAY_US;
    last_tick_ms = first_us / 1000 - 1;
    stat_from_us = first_us + 2000000;
    if (tfd >= 0)
        arm_at(first_us);
    if (tfd < 0 || resume_fd < 0 || pthread_create(&timer_thread, NULL, timer_main, NULL) != 0) {
        printf("Couldn't start timer\n");
        exit(1);
    }
    timer_started = 1;
}

void CLOCK_Spin(void)
{
    // Real time runs on by itself; yield the processor briefly instead of burning it.
    struct timespec ts = {0, 100000};
    nanosleep(&ts, NULL);
}

void _usleep(u32 usec)
{
    usleep(usec);
}

u32 DESKTOP_ClockStartMs(void)
{
    return (u32)((first_us - START_DELAY_US) / 1000);
}

void DESKTOP_Exit(int status)
{
    // The timer thread is stopped before anything is torn down: it may be calling the mixer (and the
    // mixer's beep) at any moment, so it must not run on while exit handlers close the sound output.
    if (timer_started) {
        // The timer expires at least every period, so the thread sees the request within 5 ms.
        stop_timer = 1;
        pthread_join(timer_thread, NULL);
        timer_started = 0;
    }
    JOY_StopThread();
    write_tick_stats();
    RECORD_Close();
    fflush(stdout);
    exit(status);
}
