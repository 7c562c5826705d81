// Pending: src/mixer/inputs.cpp
#include <stdio.h>
#include "mixer/inputs.h"
#include "target.h"

// Turns channel numbers into input values and source numbers into names. Channels 1-4 scale a
// stick reading n to n * 2000 - 10000, so 5 gives 0. Channels 5-8 are switch positions: the one
// matching the low bit of the switch counter reads 10000, the other -10000.
s32 CHAN_ReadInput(int channel)
{
    if (channel >= 1 && channel <= 4)
        return EMU_ReadAnalog(channel - 1) * 2000 - 10000;
    if (channel == 5 || channel == 6)
        return (EMU_ReadSwitchCounter(EMU_SW_HOLD) & 1) == channel - 5 ? 10000 : -10000;
    if (channel == 7 || channel == 8)
        return (EMU_ReadSwitchCounter(EMU_SW_FMODE) & 1) == channel - 7 ? 10000 : -10000;
    return -10000;
}

s32 CHAN_ReadRawInput(int channel) { return CHAN_ReadInput(channel); }

const char *INPUT_SourceName(char *str, unsigned src)
{
    static const char *const names[] = {"None", "AIL", "ELE", "THR", "RUD", "HOLD0", "HOLD1",
        "FMODE0", "FMODE1", "SW A0", "SW A1", "SW A2", "SW B0", "SW B1", "SW B2"};
    // Only the low seven bits select the name, so 0x81 gives "AIL" just as 1 does.
    src &= 0x7F;
    if (src < sizeof(names) / sizeof(names[0]))
        snprintf(str, 10, "%s", names[src]);
    else
        snprintf(str, 10, "Src%u", src);
    return str;
}

void INPUT_CheckChanges(void) {}

void CHAN_SetSwitchCfg(const char *str) { (void)str; }
