// Telemetry values and alarms.
#pragma once
#include "common.h"

// Telemetry kinds: which record layout the running protocol fills.
enum TelemetryKind { TELEMKIND_FRSKY = 0, TELEMKIND_DEVO = 1, TELEMKIND_DSM = 2 };

void TELEMETRY_SetType(int kind);       // sets the kind of the running protocol's telemetry
int TELEMETRY_Type(void);               // returns the kind last set (TELEMKIND_DEVO at start)
void TELEMETRY_Alarm(void);             // checks the telemetry alarms (every 100 ms)
unsigned TELEMETRY_GetNumTelemSrc(void); // value ids in use by the current telemetry kind (9, 28 or 5)
const char *TELEMETRY_Name(char *str, unsigned id);      // long name of a value id; "" for an unused id
const char *TELEMETRY_ShortName(char *str, unsigned id); // short name of a value id; "" for an unused id
