// Model timers: stopwatches, countdowns, throttle-driven timers and the permanent timer, updated
// every 100 ms from the main loop; and the inactivity alarm of a transmitter left untouched.
// Values are milliseconds; a countdown goes on below zero after its time is up.
#pragma once
#include "common.h"

void TIMER_Init(void);                  // resets all four timers for the loaded model and restarts the inactivity watch
void TIMER_Reset(unsigned timer);       // puts timer 0..3 back at its start value and state; ignores other numbers
void TIMER_StartStop(unsigned timer);   // starts or stops a switch-run timer 0..3; throttle-driven ones and others: nothing
s32 TIMER_GetValue(unsigned timer);     // returns the value of timer 0..3 in ms; 0 for other numbers
void TIMER_SetValue(unsigned timer, s32 value); // sets the value of a permanent timer 0..3; other timers: nothing
void TIMER_Update(void);                // runs the timers and their alarms (every 100 ms); frozen during the safety check
void TIMER_Power(void);                 // the inactivity check: sounds the reminder when nothing moved for the set time
// Writes a value as "-HH:MM:SS", or "-MM:SS" below one hour (sign only when negative); returns str.
const char *TIMER_SetString(char *str, s32 ms);
const char *TIMER_Name(char *str, unsigned timer);  // writes "Timer1".."Timer4" for timer 0..3; returns str
