// Model timers and the inactivity alarm. Main thread only: the source values come from the mixer's
// last run, which the timer handler refreshes between main-loop passes.
#include "services/timer.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "mixer/inputs.h"
#include "services/music.h"
#include "protocol/protocol.h"

// A permanent timer shows at most 99:59:59.899; past it, it starts again from 0.
#define PERMANENT_MAX_MS 359999899
#define INACTIVITY_REPEAT_MS 2000

static u8 timer_state[NUM_TIMERS];      // 1 = running
static s32 timer_val[NUM_TIMERS];       // ms
static u32 last_time[NUM_TIMERS];       // clock of the last update while running

static u8 power_deadline_set;
static u32 power_deadline;
static s32 last_throttle;               // throttle magnitude at the last inactivity check

static int is_proportional(u32 type)
{
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP;
}

// The value of a source byte (inputs raw, channels with the safety step only), negated when inverted.
static s32 source_value(u8 src)
{
    s32 v = MIXER_GetSourceVal(SRC_NUM(src), APPLY_SAFETY);
    return SRC_IS_INV(src) ? -v : v;
}

// Above -90 %, as a switch reads a source.
static int source_on(u8 src)
{
    return source_value(src) + 10000 > 1000;
}

void TIMER_Reset(unsigned timer)
{
    if (timer >= NUM_TIMERS)
        return;
    const struct Timer *t = &Model.timer[timer];
    if (is_proportional(t->type)) {
        timer_state[timer] = 1;
        last_time[timer] = CLOCK_getms();
    } else {
        timer_state[timer] = 0;
    }
    switch (t->type) {
    case TIMER_COUNTDOWN:
    case TIMER_COUNTDOWN_PROP: timer_val[timer] = (s32)t->time * 1000; break;
    case TIMER_PERMANENT: timer_val[timer] = t->val; break;
    default: timer_val[timer] = 0; break;
    }
}

void TIMER_Init(void)
{
    for (unsigned i = 0; i < NUM_TIMERS; i++)
        TIMER_Reset(i);
    // A newly loaded model counts as activity: its inactivity period starts afresh.
    power_deadline_set = 0;
    last_throttle = 0;
}

void TIMER_StartStop(unsigned timer)
{
    if (timer >= NUM_TIMERS || is_proportional(Model.timer[timer].type))
        return;
    timer_state[timer] = !timer_state[timer];
    if (timer_state[timer])
        last_time[timer] = CLOCK_getms();
}

s32 TIMER_GetValue(unsigned timer)
{
    return timer < NUM_TIMERS ? timer_val[timer] : 0;
}

void TIMER_SetValue(unsigned timer, s32 value)
{
    if (timer < NUM_TIMERS && Model.timer[timer].type == TIMER_PERMANENT)
        timer_val[timer] = value;
}

// The pre-alerts, the alarms after zero and the alarm at zero of a countdown at `value` that is
// about to lose `elapsed` ms.
static void countdown_alarms(unsigned timer, s32 value, s32 elapsed)
{
    const struct CountDownTimerSettings *cd = &Transmitter.countdown_timer_settings;
    s64 before = value, after = (s64)value - elapsed;
    // Pre-alerts at each whole multiple of the interval below the pre-alert time.
    if (cd->prealerttime && cd->prealertinterval && before > cd->prealertinterval &&
        before < (s64)cd->prealerttime + 1000) {
        s64 t = before / cd->prealertinterval * cd->prealertinterval;
        if (before > t && t >= after)
            MUSIC_Play(MUSIC_TIMER_WARNING);
    }
    // After zero: the alarm again at each whole multiple of the interval.
    if (before < 0 && cd->timeupinterval) {
        s64 t = (before - cd->timeupinterval) / cd->timeupinterval * cd->timeupinterval;
        if (before > t && t >= after)
            MUSIC_Play((u16)(MUSIC_ALARM1 + timer));
    }
    if (before >= 0 && before < elapsed)
        MUSIC_Play((u16)(MUSIC_ALARM1 + timer));
}

static void update_timer(unsigned i, u32 now)
{
    struct Timer *t = &Model.timer[i];
    u32 speed = 0;
    if (t->src) {
        if (is_proportional(t->type)) {
            s32 v = source_value(t->src);
            u32 mag = (u32)(v < 0 ? -(s64)v : v) / 100;
            speed = mag > 100 ? 100 : mag;
        } else {
            u8 on = (u8)source_on(t->src);
            if (on != timer_state[i]) {
                timer_state[i] = on;
                if (on)
                    last_time[i] = now;
            }
        }
    }
    if (timer_state[i]) {
        s32 elapsed = (s32)(now - last_time[i]);
        if (is_proportional(t->type))
            elapsed = (s32)((s64)elapsed * speed / 100);
        switch (t->type) {
        case TIMER_PERMANENT:
            timer_val[i] = (s64)timer_val[i] + elapsed > PERMANENT_MAX_MS ? 0 : timer_val[i] + elapsed;
            t->val = timer_val[i];
            break;
        case TIMER_COUNTDOWN:
        case TIMER_COUNTDOWN_PROP:
            countdown_alarms(i, timer_val[i], elapsed);
            // Far below zero the value stops rather than wrapping to a large positive time.
            timer_val[i] = (s64)timer_val[i] - elapsed < INT32_MIN ? INT32_MIN : timer_val[i] - elapsed;
            break;
        default:
            timer_val[i] = (s64)timer_val[i] + elapsed > INT32_MAX ? INT32_MAX : timer_val[i] + elapsed;
            break;
        }
        last_time[i] = now;
    }
    if (t->resetsrc && source_on(t->resetsrc))
        TIMER_Reset(i);
}

void TIMER_Update(void)
{
    u32 now = CLOCK_getms();
    if (PROTOCOL_WaitingForSafe()) {
        // Frozen: the wait must not count once the timers run again.
        for (unsigned i = 0; i < NUM_TIMERS; i++)
            last_time[i] = now;
        return;
    }
    if (Transmitter.power_alarm)
        TIMER_Power();
    for (unsigned i = 0; i < NUM_TIMERS; i++)
        update_timer(i, now);
}

static s32 magnitude(s32 v)
{
    return v < 0 ? -v : v;
}

void TIMER_Power(void)
{
    if (!Transmitter.power_alarm)
        return;
    u32 now = CLOCK_getms();
    u32 period = (u32)Transmitter.power_alarm * 60000;
    if (!power_deadline_set) {
        power_deadline = now + period;
        power_deadline_set = 1;
    }
    int throttle = Transmitter.mode == 2 || Transmitter.mode == 4 ? INP_ELEVATOR : INP_THROTTLE;
    int other_vertical = throttle == INP_ELEVATOR ? INP_THROTTLE : INP_ELEVATOR;
    s32 thr = magnitude(CHAN_ReadInput(throttle));
    int active = magnitude(CHAN_ReadInput(other_vertical)) > 999 ||
                 magnitude(CHAN_ReadInput(INP_AILERON)) >= 1000 ||
                 magnitude(CHAN_ReadInput(INP_RUDDER)) >= 1000 ||
                 magnitude(thr - last_throttle) > 999 ||
                 ScanButtons() != 0;
    if (active) {
        power_deadline = now + period;
    } else if ((s32)(now - power_deadline) >= 0) {
        power_deadline = now + INACTIVITY_REPEAT_MS;
        MUSIC_Play(MUSIC_SHUTDOWN);
    }
    last_throttle = thr;
}

const char *TIMER_SetString(char *str, s32 ms)
{
    const char *sign = ms < 0 ? "-" : "";
    u32 s = (u32)(ms < 0 ? -(s64)ms : ms) / 1000;
    u32 h = s / 3600;
    u32 m = (s - 3600 * h) / 60;
    u32 sec = s - 3600 * h - 60 * m;
    if (h)
        tfp_sprintf(str, "%s%02d:%02d:%02d", sign, (int)h, (int)m, (int)sec);
    else
        tfp_sprintf(str, "%s%02d:%02d", sign, (int)m, (int)sec);
    return str;
}

const char *TIMER_Name(char *str, unsigned timer)
{
    tfp_sprintf(str, "%s%d", "Timer", timer + 1);
    return str;
}
