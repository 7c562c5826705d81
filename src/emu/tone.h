// The buzzer's tone table, shared by both boards: one period of a sine wave at the output rate. The
// sound side builds it when it takes a tone; a request only carries the frequency and the volume.
#pragma once
#include "common.h"

#define EMU_SAMPLE_RATE 44100
#define EMU_TONE_TABLE_MAX 250      // the longest period kept: 44100 / 250 = 176.4 Hz is the lowest tone

// Fills table[0 .. EMU_TONE_TABLE_MAX) with one period of freq Hz at volume 0..100 (larger counts as
// 100); returns the period's length. 0 Hz is a rest: EMU_TONE_TABLE_MAX silent samples. Frequencies
// below the table's range get the longest table, above half the rate a single silent sample.
int EMU_BuildToneTable(float *table, unsigned freq, unsigned volume);

// Returns a tone request's frequency (at most 65535 Hz) and volume (at most 100; 0 for a rest) as one
// word: the frequency in bits 0..15, the volume in bits 16..22.
u32 EMU_ToneWord(unsigned freq, unsigned volume);

// Returns the number of output samples of a tone of msec milliseconds.
u32 EMU_ToneSamples(u32 msec);
