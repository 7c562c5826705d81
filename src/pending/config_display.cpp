// Pending: src/config/display.cpp
#include "config/display.h"

u8 CONFIG_ReadDisplay(void) { return 1; }
