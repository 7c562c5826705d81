// Pending: the mixer-list and trim-button entry points of src/mixer/mixer.cpp.
#include "mixer/mixer.h"

int MIXER_SetMixers(const struct Mixer *mixers, int count)
{
    (void)mixers;
    (void)count;
    return 1;
}
void MIXER_RegisterTrimButtons(void) {}
