// Battery watch: a warning tune below the alarm threshold, and below the critical threshold a
// last save of the model and the settings, after which the flash stays write-protected.
// Both states end only when the voltage is 200 mV above their threshold again.
#pragma once
#include "common.h"

#define BATTERY_CRITICAL 0x01           // bit of BATTERY_Check's result: critical, already saved
#define BATTERY_WARNING 0x02            // bit of BATTERY_Check's result: below the alarm threshold
// Forgets both states, as at power-on: a start-up that follows a power-off without one (the
// headless board's restart, tests) calls it so that no warning carries a time of the old clock.
void BATTERY_Init(void);
u8 BATTERY_Check(void);                 // checks the supply (every 100 ms, and at power-off); returns the state bits
