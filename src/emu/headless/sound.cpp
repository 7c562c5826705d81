// The headless buzzer: records each tone in virtual time instead of playing it. The chaining follows
// the desktop stream: a tone of d ms started at time t ends at t + d; then the next-tone callback, if
// any, loads the next tone and returns its length (0 ends the sound). Starting a sound or stopping it
// ends the current tone at once. SOUND_SetFrequency only notes the tone (it may run in the timer
// handler); the tone table is built when a test asks for it.
#include "target.h"
#include "emu/tone.h"
#include "emu/headless/headless.h"

static struct HeadlessTone tones[HEADLESS_MAX_TONES];
static int num_tones;
static unsigned cur_freq, cur_volume;
static float table[EMU_TONE_TABLE_MAX];
static int table_len;
static u32 table_tone = ~0u;    // the tone the table holds (EMU_ToneWord)
static u32 ms_left;
static u16 (*next_cb)(void);
static u8 playing;

// Closes the tone that plays now (the last recorded one) with the time it really sounded.
static void end_tone(void)
{
    if (playing && num_tones > 0 && num_tones <= HEADLESS_MAX_TONES) {
        struct HeadlessTone *t = &tones[num_tones - 1];
        u32 played = CLOCK_getms() - t->start_ms;
        t->played_ms = (u16)(played < t->msec ? played : t->msec);
    }
    playing = 0;
}

static void record(unsigned msec)
{
    if (num_tones < HEADLESS_MAX_TONES) {
        struct HeadlessTone *t = &tones[num_tones];
        t->start_ms = CLOCK_getms();
        t->freq = (u16)cur_freq;
        t->volume = (u8)cur_volume;
        t->msec = (u16)(msec > 0xFFFF ? 0xFFFF : msec);
        t->played_ms = 0;
    }
    num_tones++;
}

void SOUND_Init(void) {}

void SOUND_SetFrequency(unsigned freq, unsigned volume)
{
    u32 tone = EMU_ToneWord(freq, volume);
    cur_freq = tone & 0xFFFF;
    cur_volume = tone >> 16;
}

void SOUND_Start(unsigned msec, u16 (*next_note_cb)(void))
{
    end_tone();
    next_cb = next_note_cb;
    ms_left = msec;
    playing = 1;
    record(msec);
}

void SOUND_StartWithoutVibrating(unsigned msec, u16 (*next_note_cb)(void))
{
    SOUND_Start(msec, next_note_cb);
}

void SOUND_Stop(void) { end_tone(); }

void HEADLESS_SoundTick(void)
{
    if (!playing)
        return;
    if (ms_left > 1) {
        ms_left--;
        return;
    }
    // The tone has run out at this millisecond (a 0 ms tone runs out at the first one).
    end_tone();
    u16 d = next_cb ? next_cb() : 0;
    if (!d)
        return;
    ms_left = d;
    playing = 1;
    record(d);
}

int HEADLESS_SoundActive(void) { return playing; }
int HEADLESS_ToneCount(void) { return num_tones < HEADLESS_MAX_TONES ? num_tones : HEADLESS_MAX_TONES; }
const struct HeadlessTone *HEADLESS_Tone(int i) { return &tones[i]; }

const float *HEADLESS_ToneTable(int *len)
{
    u32 tone = EMU_ToneWord(cur_freq, cur_volume);
    if (tone != table_tone) {
        table_len = EMU_BuildToneTable(table, cur_freq, cur_volume);
        table_tone = tone;
    }
    if (len)
        *len = table_len;
    return table;
}

void HEADLESS_ClearTones(void)
{
    num_tones = 0;
    playing = 0;
    next_cb = nullptr;
}
