// Pending: the value names of src/services/telemetry.cpp (DEVO kind, the kind of a cleared record).
#include "services/telemetry.h"
#include "misc.h"

// Names the nine DEVO telemetry values in a long or short form, both built by devo_name. Each
// group counts from 1, so id 5 gives "TelemT2" or "Temp2". Id 0 is "None", and ids above 9 give an
// empty string.
unsigned TELEMETRY_GetNumTelemSrc(void) { return 9; }

static const char *devo_name(char *str, unsigned id, int shortname)
{
    if (id >= 1 && id <= 3)
        tfp_sprintf(str, "%s%d", shortname ? "Volt" : "TelemV", id);
    else if (id >= 4 && id <= 7)
        tfp_sprintf(str, "%s%d", shortname ? "Temp" : "TelemT", id - 3);
    else if (id >= 8 && id <= 9)
        tfp_sprintf(str, "%s%d", shortname ? "RPM" : "TelemRPM", id - 7);
    else if (id == 0)
        tfp_sprintf(str, "%s", "None");
    else
        str[0] = '\0';
    return str;
}

const char *TELEMETRY_Name(char *str, unsigned id) { return devo_name(str, id, 0); }
const char *TELEMETRY_ShortName(char *str, unsigned id) { return devo_name(str, id, 1); }
