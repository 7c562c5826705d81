// Pending: src/services/telemetry.cpp
#include "services/telemetry.h"

void TELEMETRY_Alarm(void) {}
