// Model timers.
#pragma once
#include "common.h"

void TIMER_Update(void);                // runs the timers (every 100 ms)
