// Pending: src/services/timer.cpp
#include "services/timer.h"

// Empty timer entry points: updating and resetting change nothing.
void TIMER_Update(void) {}
void TIMER_Reset(unsigned timer) { (void)timer; }
