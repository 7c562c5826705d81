// Pending: src/services/battery.cpp
#include "services/battery.h"

u8 BATTERY_Check(void) { return 0; }
