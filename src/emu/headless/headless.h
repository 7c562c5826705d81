// The headless board's control interface: virtual time, scripted runs of the whole firmware, and
// what the board recorded (tones, radio bytes). Tests and kestrelix-run use it; the firmware does not.
#pragma once
#include <stdio.h>
#include "common.h"

void HEADLESS_Reset(void);              // virtual clock to the start time, board state, records and scheduler cleared
u32 HEADLESS_Now(void);                 // returns the virtual time in ms
u32 HEADLESS_NowUs(void);               // returns the virtual time in µs (wraps modulo 2^32)
void HEADLESS_SetTime(u32 ms);          // sets the virtual clock (tests of wrap-around)
void HEADLESS_SetStartTime(u32 ms);     // sets where HEADLESS_Reset starts the clock (0 unless set; wrap-around runs)
// Advances to the next whole millisecond, once the clock has started running every protocol deadline on
// the way at its own microsecond, then the tick's handler (a protocol deadline on the tick runs first).
void HEADLESS_Tick(void);
void HEADLESS_Advance(u32 ms);          // HEADLESS_Tick ms times
// Calls hook(0) at the start and hook(1) at the end of every HEADLESS_Tick, outside the handler, as
// main-loop code (NULL: none): what happens between the two calls is the tick's handler work. Long
// runs that check the firmware as it goes use it. HEADLESS_Reset leaves it as it is.
void HEADLESS_SetTickHook(void (*hook)(int after));
void HEADLESS_SetVoltage(u16 mv);       // sets the supply voltage PWR_ReadVoltage reads (HEADLESS_Reset: 5100 mV)

// Runs the firmware from start-up in the file-system root below `root` (the directory that holds
// filesystem/), driven by a kestrelix-run script. Printing commands write to `out`, errors to `err`.
// Returns the exit status: 0 at the end of the script or at power-off, 1 on a bad line or failed expect.
int HEADLESS_Run(const char *script, const char *root, FILE *out, FILE *err);

// Recorded tones: every tone the buzzer started, in virtual time. The headless buzzer chains tones
// as the desktop stream does: a tone of d ms started at t ends at t + d, where the next-tone callback
// is asked for the next one; a new sound or SOUND_Stop cuts the current tone off at once.
struct HeadlessTone {
    u32 start_ms;
    u16 freq;           // Hz; 0 is a rest
    u8 volume;          // 0..100 (0 for a rest)
    u16 msec;           // duration asked for
    u16 played_ms;      // how long it sounded: msec, less when cut off, 0 while it still plays
};
#define HEADLESS_MAX_TONES 4096
int HEADLESS_ToneCount(void);                       // returns how many tones were recorded
const struct HeadlessTone *HEADLESS_Tone(int i);    // returns tone i (0 = first)
void HEADLESS_ClearTones(void);                     // forgets the recorded tones and silences the buzzer
void HEADLESS_SoundTick(void);                      // plays the recorded sound on by 1 ms (called per tick)
int HEADLESS_SoundActive(void);                     // returns 1 while a sound plays, else 0
// Returns the tone table the last SOUND_SetFrequency built (the desktop board's) and its length.
const float *HEADLESS_ToneTable(int *len);

// PNG files of the screen memory.
int HEADLESS_WriteScreenPng(const char *path, int scale);   // writes the screen; returns 1 on success
// Compares the screen with a 1:1 PNG; returns 1 when equal, 0 when different, -1 when unreadable.
int HEADLESS_CompareScreenPng(const char *path);
