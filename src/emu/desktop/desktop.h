// Desktop board internals shared by its files.
#pragma once
#include "common.h"

extern int image_ypos;                              // the screen widget's top edge in the window
[[noreturn]] void DESKTOP_Exit(int status);         // stops the clock thread and ends the process

#define DESKTOP_MAX_ZOOM 6
void DESKTOP_SetZoom(int zoom);                     // before LCD_Init: the screen's enlargement, 1..6 (2 unless set)
u32 DESKTOP_ClockStartMs(void);                     // returns the board clock (ms) when CLOCK_Init started it


// The timer thread and the main thread's waits in the toolkit (clock.cpp).
void DESKTOP_WaitIdle(double seconds);              // waits in the toolkit, the firmware left to the timer thread
int DESKTOP_EnterFirmware(void);                    // from a toolkit callback during that wait: claims the
                                                    // firmware (waits for a handler run to end); returns 1 if it did
void DESKTOP_LeaveFirmware(int entered);            // gives it back after DESKTOP_EnterFirmware returned entered

// The window's side of those waits (fltk.cpp).
void DESKTOP_ToolkitWait(double seconds);           // the toolkit's event wait, at most seconds
void DESKTOP_WakeMain(void);                        // from another thread: ends the main thread's toolkit wait
