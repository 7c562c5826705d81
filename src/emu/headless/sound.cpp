// The headless buzzer: records each tone in virtual time instead of playing it.
#include "target.h"
#include "emu/headless/headless.h"

static struct HeadlessTone tones[HEADLESS_MAX_TONES];
static int num_tones;
static unsigned cur_freq, cur_volume;
static u32 ms_left;
static u16 (*next_cb)(void);
static u8 playing;

static void record(unsigned msec)
{
    if (num_tones < HEADLESS_MAX_TONES) {
        struct HeadlessTone *t = &tones[num_tones];
        t->start_ms = CLOCK_getms();
        t->freq = (u16)cur_freq;
        t->volume = (u8)cur_volume;
        t->msec = (u16)msec;
    }
    num_tones++;
}

void SOUND_Init(void) {}

void SOUND_SetFrequency(unsigned freq, unsigned volume)
{
    cur_freq = freq;
    cur_volume = freq ? volume : 0;
}

void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void))
{
    next_cb = next_note_cb;
    ms_left = msec;
    playing = 1;
    record(msec);
}

void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void))
{
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop(void) { playing = 0; }

void HEADLESS_SoundTick(void)
{
    if (!playing)
        return;
    if (ms_left > 1) {
        ms_left--;
        return;
    }
    u16 d = next_cb ? next_cb() : 0;
    if (!d) {
        playing = 0;
        return;
    }
    ms_left = d;
    record(d);
}

int HEADLESS_ToneCount(void) { return num_tones < HEADLESS_MAX_TONES ? num_tones : HEADLESS_MAX_TONES; }
const struct HeadlessTone *HEADLESS_Tone(int i) { return &tones[i]; }
void HEADLESS_ClearTones(void)
{
    num_tones = 0;
    playing = 0;
}
