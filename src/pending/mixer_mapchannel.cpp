// Pending: src/mixer/mixer.cpp (the stick-mode mapping, complete here until the mixer takes it over)
#include "mixer/mixer.h"
#include "config/tx.h"

int MIXER_MapChannel(int channel)
{
    // Mode 1 is the physical order; mode 2 swaps the vertical axes (2, 3), mode 3 the horizontal
    // ones (1, 4), mode 4 both.
    int swap_vertical = Transmitter.mode == 2 || Transmitter.mode == 4;
    int swap_horizontal = Transmitter.mode == 3 || Transmitter.mode == 4;
    switch (channel) {
    case 1: return swap_horizontal ? 4 : 1;
    case 4: return swap_horizontal ? 1 : 4;
    case 2: return swap_vertical ? 3 : 2;
    case 3: return swap_vertical ? 2 : 3;
    default: return channel;
    }
}
