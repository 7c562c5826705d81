// The desktop board's real-time clock: a thread that ticks on a 1 ms grid (first tick 100 ms after
// start) and, for each tick, parks the main thread in a signal handler, runs ALARMhandler and lets it go.
// The thread sleeps on an absolute deadline until the earliest enabled callback is due, so an idle
// emulator only wakes for the 5 ms mixer run; an earlier deadline set by the main thread wakes it.
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include "target.h"
#include "emu/emu.h"
#include "emu/desktop/desktop.h"
#include "emu/desktop/hostclock.h"

static pthread_t mainThread;
static pthread_t timer_thread;
static int timer_started;
static sem_t parked_sem;
static int tfd = -1, efd = -1;
static int resume_fd = -1;              // the timer thread writes 1 to let the parked main thread go
static volatile int stop_timer;
static volatile int in_handler;

// Tick statistics for the timing benchmark (KESTRELIX_TICK_STATS=FILE writes them at exit):
// lateness of each tick in microseconds, as a histogram, and the number of 5 ms mixer runs.
#define LATE_BUCKETS 2001
static u32 late_hist[LATE_BUCKETS];     // 1 us buckets, the last one collects everything later
static u32 stat_ticks, stat_mixer_runs;
static u64 stat_first_us, stat_last_us;

static HostClock host_clock;

static HostTime host_now(void)
{
    struct timespec w, m;
    clock_gettime(CLOCK_REALTIME, &w);
    clock_gettime(CLOCK_MONOTONIC, &m);
    return HostTime{(u64)w.tv_sec * 1000000 + (u64)w.tv_nsec / 1000, (u64)m.tv_sec * 1000000 + (u64)m.tv_nsec / 1000};
}

static u64 mono_us(void)
{
    struct timespec m;
    clock_gettime(CLOCK_MONOTONIC, &m);
    return (u64)m.tv_sec * 1000000 + (u64)m.tv_nsec / 1000;
}

// The board clock, started once before the first reading.
static u64 real_us64(void)
{
    static int started;
    if (!__atomic_load_n(&started, __ATOMIC_ACQUIRE)) {
        HostTime t = host_now();
        HOSTCLOCK_Start(&host_clock, &t);
        __atomic_store_n(&started, 1, __ATOMIC_RELEASE);
    }
    HostTime t{0, mono_us()};
    return HOSTCLOCK_BoardUs(&host_clock, &t);
}

static u64 stat_from_ms;                // start-up's catch-up runs are left out: count from 2 s on

static void record_tick(u64 tick_ms, u64 woke_us, u32 mixer_before)
{
    if (tick_ms < stat_from_ms)
        return;
    u64 due_us = tick_ms * 1000;
    u64 late = woke_us > due_us ? woke_us - due_us : 0;
    late_hist[late < LATE_BUCKETS - 1 ? late : LATE_BUCKETS - 1]++;
    if (!stat_ticks)
        stat_first_us = woke_us;
    stat_last_us = woke_us;
    stat_ticks++;
    if (msec_cbtime[0] != mixer_before)
        stat_mixer_runs++;
}

static void write_tick_stats(void)
{
    const char *path = getenv("KESTRELIX_TICK_STATS");
    if (!path || !stat_ticks)
        return;
    FILE *f = fopen(path, "w");
    if (!f)
        return;
    u32 seen = 0, p50 = 0, p99 = 0, pmax = 0;
    for (u32 i = 0; i < LATE_BUCKETS; i++) {
        if (!late_hist[i])
            continue;
        if (seen < stat_ticks / 2 && seen + late_hist[i] >= stat_ticks / 2)
            p50 = i;
        if (seen < stat_ticks * 99 / 100 && seen + late_hist[i] >= stat_ticks * 99 / 100)
            p99 = i;
        seen += late_hist[i];
        pmax = i;
    }
    fprintf(f, "ticks %u\nmixer_runs %u\nspan_us %llu\nlate_p50_us %u\nlate_p99_us %u\nlate_max_us %u%s\n",
            stat_ticks, stat_mixer_runs, (unsigned long long)(stat_last_us - stat_first_us + 5000), p50, p99, pmax,
            pmax == LATE_BUCKETS - 1 ? "+" : "");
    fclose(f);
}

static u64 real_ms64(void)
{
    return real_us64() / 1000;
}

u32 CLOCK_getms(void)
{
    return (u32)real_ms64();
}

u32 CLOCK_getus(void)
{
    return (u32)real_us64();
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

static void arm_at(u64 ms)
{
    struct itimerspec its;
    memset(&its, 0, sizeof(its));
    u64 us = HOSTCLOCK_MonoUs(&host_clock, ms * 1000);
    its.it_value.tv_sec = (time_t)(us / 1000000);
    its.it_value.tv_nsec = (long)(us % 1000000) * 1000L;
    timerfd_settime(tfd, TFD_TIMER_ABSTIME, &its, NULL);
}

// The next tick on the 1 ms grid at or after the earliest enabled deadline.
static u64 next_tick_after(u64 last_tick)
{
    u64 now64 = real_ms64();
    u32 now = (u32)now64;
    u32 due = CLOCK_NextDeadline(now);
    u32 proto_us;
    if (CLOCK_NextProtocolDeadline(&proto_us)) {
        // The protocol runs on the first tick at or after its microsecond deadline.
        s32 ahead_us = (s32)(proto_us - (u32)real_us64());
        u32 proto_ms = now + (ahead_us > 0 ? ((u32)ahead_us + 999) / 1000 : 0);
        if ((s32)(proto_ms - due) < 0)
            due = proto_ms;
    }
    u64 t = (s32)(due - now) > 0 ? now64 + (u32)(due - now) : now64;
    return t > last_tick ? t : last_tick + 1;
}

static void *timer_main(void *arg)
{
    (void)arg;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, NULL);
    u64 first = real_ms64() + 100;
    u64 last = first - 1;       // the last tick run (none yet)
    u64 tick = first;           // the tick the timer is armed for
    stat_from_ms = first + 2000;
    arm_at(tick);
    while (!stop_timer) {
        struct pollfd fds[2] = {{tfd, POLLIN, 0}, {efd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        u64 n;
        if (fds[1].revents & POLLIN) {
            if (read(efd, &n, sizeof(n)) < 0) {
                // Nothing to drain.
            }
            if (stop_timer)
                break;
            if (!(fds[0].revents & POLLIN)) {
                // A deadline moved: sleep until the new earliest one, never before the first tick.
                u64 t = next_tick_after(last);
                if (t < first)
                    t = first;
                if (t < tick) {
                    tick = t;
                    arm_at(tick);
                }
                continue;
            }
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        if (read(tfd, &n, sizeof(n)) < 0)
            continue;
        u64 woke = real_us64();
        pthread_kill(mainThread, SIGUSR1);
        while (sem_wait(&parked_sem) != 0 && errno == EINTR) {
        }
        u32 mixer_before = msec_cbtime[0];
        in_handler = 1;
        CLOCK_ProtocolHandler();
        ALARMhandler();
        in_handler = 0;
        resume_main();
        record_tick(tick, woke, mixer_before);
        last = tick;
        tick = next_tick_after(last);
        arm_at(tick);
    }
    return NULL;
}

void EMUBOARD_DeadlinesChanged(void)
{
    if (efd >= 0 && !in_handler) {
        u64 one = 1;
        if (write(efd, &one, sizeof(one)) < 0) {
            // The counter is full: the timer thread is already due to look.
        }
    }
}

void CLOCK_Init(void)
{
    mainThread = pthread_self();
    CLOCK_ClearTimerCallback();
    sem_init(&parked_sem, 0, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = park_handler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGUSR1, &sa, NULL);
    real_us64();
    tfd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    efd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    resume_fd = eventfd(0, EFD_CLOEXEC | EFD_SEMAPHORE);
    if (tfd < 0 || efd < 0 || resume_fd < 0 || pthread_create(&timer_thread, NULL, timer_main, NULL) != 0) {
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

void DESKTOP_Exit(int status)
{
    // The timer thread is stopped before anything is torn down: it may be calling the mixer (and the
    // mixer's beep) at any moment, so it must not run on while exit handlers close the sound output.
    if (timer_started) {
        stop_timer = 1;
        EMUBOARD_DeadlinesChanged();
        pthread_join(timer_thread, NULL);
        timer_started = 0;
    }
    write_tick_stats();
    fflush(stdout);
    exit(status);
}
