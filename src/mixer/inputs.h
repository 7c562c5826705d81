// Input sources and switches: reading, naming, selection and change detection.
// A source byte holds the source index 0..48 in bits 0..6 and the inversion flag in bit 7.
#pragma once
#include "common.h"

// Size a caller's buffer for any source name must have ("!" + a 9-letter virtual name + NUL).
#define INPUT_NAME_SIZE 12

void INPUT_Init(void);                  // forgets what change detection saw (start-up, once per run)

s32 CHAN_ReadInput(int channel);        // returns input 1..14 on the channel scale; other numbers read 0
s32 CHAN_ReadRawInput(int channel);     // returns the uncalibrated reading (same as CHAN_ReadInput here)
void CHAN_SetSwitchCfg(const char *str);  // sets Transmitter.ignore_src from the extra-switches text (NULL = "")

// Name writers: each fills str (at least INPUT_NAME_SIZE bytes) and returns it; indices above 48
// are named as PPM inputs by arithmetic.
const char *INPUT_SourceName(char *str, unsigned src);          // full name, custom virtual names
const char *INPUT_SourceNameReal(char *str, unsigned src);      // full name, always Virt1..Virt10
const char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src);     // switches without position
const char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src); // same, always Virt1..Virt10

int INPUT_SwitchPos(unsigned src);      // returns the position 0..2 of a switch source, -1 for others
int INPUT_NumSwitchPos(unsigned src);   // returns the fitted positions from src up within its switch; 0 if none
int INPUT_GetFirstSwitch(unsigned src); // returns the index of position 0 of src's switch (src's index if none)

// Steps the source index by dir within 0..48, skipping inputs that are not fitted; keeps the
// inversion bit (none is never inverted); *changed (may be NULL) tells whether the index changed. Returns the new source.
unsigned INPUT_SelectSource(unsigned src, int dir, u8 *changed);
// The same stepping with each switch as one entry (its position 0); returns the new source.
unsigned INPUT_SelectAbbrevSource(unsigned src, int dir);
// Moves a stepped index newval (from origval, by dir) to position 0 of a fitted switch; returns it.
unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir);
// Returns the index newsrc with the inversion bit of src (none is never inverted); *changed (may be NULL) tells whether
// the index differs.
unsigned INPUT_SelectInput(unsigned src, unsigned newsrc, u8 *changed);

// Alias idx of the model files' switch names: returns its text and sets *val to its source, or
// returns NULL when idx is past the table.
const char *INPUT_MapSourceName(unsigned idx, unsigned *val);
// Returns the source byte a model file's name stands for (stable names, stick positions, aliases,
// a leading "!" inverts; case and space/underscore do not matter); 0 when nothing matches.
u8 INPUT_SourceFromName(const char *name);

// Main-loop detection of a moved stick or a switch position turning on: hands the first change of
// a pass to the selected value field (GUI_HandleInput); returns its source index, 0 when none.
int INPUT_CheckChanges(void);
