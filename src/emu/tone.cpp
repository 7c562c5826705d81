// The buzzer's tone table: a sine period at 44100 samples per second, scaled by the volume.
#include <math.h>
#include "emu/tone.h"

int EMU_BuildToneTable(float *table, unsigned freq, unsigned volume)
{
    if (volume > 100)
        volume = 100;
    int len;
    if (freq == 0) {
        len = EMU_TONE_TABLE_MAX;
        volume = 0;
    } else {
        unsigned l = EMU_SAMPLE_RATE / freq;
        len = l > EMU_TONE_TABLE_MAX ? EMU_TONE_TABLE_MAX : l < 1 ? 1 : (int)l;
    }
    const double two_pi = 6.283185307179586;
    for (int i = 0; i < len; i++)
        table[i] = (float)(sin(two_pi * i / len) * volume / 100.0);
    for (int i = len; i < EMU_TONE_TABLE_MAX; i++)
        table[i] = 0.0f;
    return len;
}

u32 EMU_ToneWord(unsigned freq, unsigned volume)
{
    if (freq > 0xFFFF)
        freq = 0xFFFF;          // far above half the rate already: a silent table either way
    if (volume > 100)
        volume = 100;
    if (freq == 0)
        volume = 0;
    return freq | (u32)volume << 16;
}

u32 EMU_ToneSamples(u32 msec)
{
    return (u32)((u64)msec * EMU_SAMPLE_RATE / 1000);
}
