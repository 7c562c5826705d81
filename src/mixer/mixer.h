// The mixer: turns inputs into Channels every 5 ms through the model's mixers, trims and limits.
#pragma once
#include "common.h"
#include "config/model.h"

extern volatile s32 Channels[NUM_OUT_CHANNELS];   // output channel values on the channel scale

void MIXER_Init(void);             // prepares the mixer for the loaded model
void MIXER_CalcChannels(void);     // one mixer run: computes Channels
int MIXER_MapChannel(int channel); // returns the control function of physical input 1..4 by stick mode (its own inverse); others unchanged
