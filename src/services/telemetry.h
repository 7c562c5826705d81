// Telemetry values and alarms.
#pragma once
#include "common.h"

void TELEMETRY_Alarm(void);             // checks the telemetry alarms (every 100 ms)
