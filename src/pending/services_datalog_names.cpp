// Pending: DATALOG_Source of src/services/datalog.cpp
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "mixer/inputs.h"
#include "misc.h"

// Names a data log source by range: 0-3 are timers, 4-31 telemetry ids 1-28, 32-79 input sources
// 1-48 and 80-83 the GPS values. Higher numbers give an empty string.
const char *DATALOG_Source(char *str, unsigned idx)
{
    static const char *const gps[] = {"GPS Coords", "GPS Alt.", "GPS Speed", "GPS Time"};
    if (idx < 4)
        return TIMER_Name(str, idx);
    if (idx < 32)
        return TELEMETRY_Name(str, idx - 3);
    if (idx < 80)
        return INPUT_SourceName(str, idx - 31);
    if (idx < 84)
        tfp_sprintf(str, "%s", gps[idx - 80]);
    else
        str[0] = '\0';
    return str;
}
