// The mixer: turns inputs into Channels every 5 ms through the model's mixers, trims and limits.
#pragma once
#include "common.h"
#include "config/model.h"

extern volatile s32 Channels[NUM_OUT_CHANNELS];   // output channel values on the channel scale

void MIXER_Init(void);             // prepares the mixer for the loaded model
void MIXER_CalcChannels(void);     // one mixer run: computes Channels
// Replaces every mixer of mixers[0].dest with the count given, then compacts and orders the list;
// count 0 only compacts. Returns 1, or 0 (model unchanged) when they would not fit the 104 slots.
int MIXER_SetMixers(const struct Mixer *mixers, int count);
void MIXER_RegisterTrimButtons(void);                     // (re)registers the trim button handler for the model
