// Trim values: the value in use (trim set switch), its weight on the channel scale, and the trim
// that acts on a source. Read by the mixer in the timer handler; nothing here allocates or locks.
#include <string.h>
#include "mixer/mixer.h"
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
    struct Trim *t = &Model.trims[i];
    if (t->sw) {
        // The first position of the set switch that is on selects the value.
        const s32 *raw = MIXER_GetInputs();
        for (unsigned k = 0; k < 6; k++) {
            unsigned src = t->sw + k;
            if (src < NUM_SOURCES && raw[src] > 0)
                return &t->value[k];
        }
    }
    return &t->value[0];
}

s32 MIXER_GetTrimValue(unsigned i)
{
    const s8 *value = MIXER_GetTrim(i);
    if (!value)
        return 0;
    u8 step = Model.trims[i].step;
    return step <= 9 ? *value * step * 10 : *value * 100;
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

