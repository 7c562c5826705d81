// Trim values: the value in use (trim set switch), its weight on the channel scale, and the trim
// that acts on a source. Read by the mixer in the timer handler; nothing here allocates or locks.
#include <string.h>
#include "mixer/mixer.h"
#include "mixer/trim_value.h"
#include "config/model.h"
#include "config/tx.h"
#include "target.h"

struct Trim *MIXER_GetAllTrims(void)
{
    return Model.trims;
}

s8 *MIXER_GetTrim(unsigned i)
{
    if (i >= NUM_TRIMS)
        return NULL;
    return trim_entry(&Model.trims[i], MIXER_GetInputs());
}

s32 MIXER_GetTrimValue(unsigned i)
{
    const s8 *value = MIXER_GetTrim(i);
    if (!value)
        return 0;
    return trim_weighted(&Model.trims[i], *value);
}

// The trim acting on a source byte: the inversion bit is ignored, as a mixer on an inverted source
// uses (subtracts) the same trim.
static int trim_index_of_source(unsigned src)
{
    src = SRC_NUM(src);
    if (src == 0)
        return -1;
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        if (MIXER_MapChannel(Model.trims[i].src) == src)
            return (int)i;
    return -1;
}

s32 MIXER_TrimOfSource(unsigned src)
{
    int i = trim_index_of_source(src);
    return i < 0 ? 0 : MIXER_GetTrimValue((unsigned)i);
}

unsigned MIXER_SourceHasTrim(unsigned src)
{
    return trim_index_of_source(src) >= 0;
}

