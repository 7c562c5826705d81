// Pending: TIMER_Init and TIMER_Name of src/services/timer.cpp
#include "services/timer.h"
#include "misc.h"

void TIMER_Init(void) {}
const char *TIMER_Name(char *str, unsigned timer)
{
    tfp_sprintf(str, "%s%d", "Timer", timer + 1);
    return str;
}
