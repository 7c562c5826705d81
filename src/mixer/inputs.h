// Input sources and switches: reading, naming and change detection.
#pragma once
#include "common.h"

s32 CHAN_ReadInput(int channel);        // returns input 1..14 on the channel scale
s32 CHAN_ReadRawInput(int channel);     // returns the uncalibrated reading (same on this target)
const char *INPUT_SourceName(char *str, unsigned src); // writes the full name of a source; returns str
void INPUT_CheckChanges(void);          // main-loop detection of moved sticks and flipped switches
void CHAN_SetSwitchCfg(const char *str);  // sets Transmitter.ignore_src from the extra-switches text
