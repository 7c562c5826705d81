// Battery watch.
#pragma once
#include "common.h"

#define BATTERY_CRITICAL 0x01
u8 BATTERY_Check(void);                 // checks the supply; bit 0 of the result = critical
