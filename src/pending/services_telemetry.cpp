// Pending: src/services/telemetry.cpp
#include "services/telemetry.h"

// Remembers the telemetry kind, DEVO until TELEMETRY_SetType changes it; alarms do nothing.
void TELEMETRY_Alarm(void) {}

static int telem_kind = TELEMKIND_DEVO;

void TELEMETRY_SetType(int kind) { telem_kind = kind; }
int TELEMETRY_Type(void) { return telem_kind; }
