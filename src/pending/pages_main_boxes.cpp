// Pending: GetBoxSourceReal of src/pages/main_page.cpp
#include "pages/pages.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "mixer/inputs.h"
#include "misc.h"

// Names a main-page box source by range: 1-4 are timers, 5-32 telemetry ids 1-28, and from 33 on
// input sources starting at 15.
const char *GetBoxSourceReal(char *str, unsigned src)
{
    if (src == 0)
        tfp_sprintf(str, "%s", "None");
    else if (src <= 4)
        TIMER_Name(str, src - 1);
    else if (src <= 32)
        TELEMETRY_Name(str, src - 4);
    else
        INPUT_SourceNameReal(str, src - 18);
    return str;
}
