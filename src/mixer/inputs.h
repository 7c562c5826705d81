// Input sources and switches: reading, naming and change detection.
#pragma once
#include "common.h"

s32 CHAN_ReadInput(int channel);        // returns input 1..14 on the channel scale
s32 CHAN_ReadRawInput(int channel);     // returns the uncalibrated reading (same on this target)
const char *INPUT_SourceName(char *str, unsigned src); // writes the full name of a source; returns str
void INPUT_CheckChanges(void);          // main-loop detection of moved sticks and flipped switches
void CHAN_SetSwitchCfg(const char *str);  // sets Transmitter.ignore_src from the extra-switches text
const char *INPUT_SourceNameReal(char *str, unsigned src); // full name, virtual channels as Virt1..Virt10
// Abbreviated name with stable virtual channel names: switch positions without their number ("SW A").
const char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src);
// Alias idx of the model-file source names: returns its text and stores its source in *val; NULL past the end.
const char *INPUT_MapSourceName(unsigned idx, unsigned *val);
unsigned INPUT_NumSwitchPos(unsigned src);  // positions of the switch of source index src; 0 for a non-switch
