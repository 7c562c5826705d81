// Pending: src/mixer/mixer.cpp
#include "mixer/mixer.h"

// Defines the shared Channels array; neither function here writes to it.
volatile s32 Channels[NUM_OUT_CHANNELS];
void MIXER_Init(void) {}
void MIXER_CalcChannels(void) {}
