// The window's session recorder: what the user does to the emulated board (keys, joystick moves), applied
// to the board and, while a recording is open, written as a kestrelix-run script with the waits between,
// so that a run of the script in virtual time goes through the same screens.
#pragma once
#include "common.h"

int RECORD_Open(const char *path);      // creates the script file (truncating it); 1, or 0 with errno set
void RECORD_Start(u32 clock_ms);        // sets time zero: the board clock's value when the clock started
int RECORD_Active(void);                // returns 1 while a script is open
// Applies a key press as EMU_KeyDown does and records its effect: "down BUTTON" for a button it pressed,
// "key NAME" for a stick step, a switch or the power switch; a key that changed nothing is not recorded.
void RECORD_KeyDown(int text, int code, int shift);
// Applies a key release; records "up BUTTON" for each button it let go. The release of a button no
// scan has seen pressed yet, or pressed less than 5 ms ago, is held back: RECORD_ButtonScan applies it.
void RECORD_KeyUp(int text, int code, int shift);
// Called where the main loop scans the buttons next: applies (and records) the held-back releases of
// presses that an earlier scan saw and that have lasted 5 ms (a mixer period), and marks the buttons
// down now as seen.
void RECORD_ButtonScan(void);
// Lets go of every button held, as their keys' releases would (the window lost the keyboard, so their
// releases go elsewhere); the same presses are held back as for RECORD_KeyUp.
void RECORD_ReleaseAll(void);
int RECORD_KeysPending(void);           // returns 1 while a press awaits a scan or a release awaits applying
void RECORD_Stick(int axis, s32 value);  // moves stick axis 0..3 as EMU_SetStick; records "stick NAME VALUE" if it moved
void RECORD_Flip(int counter);           // moves HOLD, FMODE, SW A or SW B on as its key does, recorded as that key
void RECORD_Comment(const char *text);   // writes "# text" at the current time (a note such as a screenshot's name)
void RECORD_Close(void);                 // writes the wait up to now and closes the script; nothing when none is open
