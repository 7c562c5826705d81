// Model timers.
#pragma once
#include "common.h"

void TIMER_Update(void);                // runs the timers (every 100 ms)
void TIMER_Init(void);                  // resets all four timers for the loaded model
void TIMER_Reset(unsigned timer);       // resets timer 0..3 to its start value
const char *TIMER_Name(char *str, unsigned timer);  // writes "Timer1".."Timer4" for timer 0..3; returns str
