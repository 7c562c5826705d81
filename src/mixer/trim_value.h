// The value a trim adds, shared by the trim functions and the mixer run so that both read it alike.
#pragma once
#include "common.h"
#include "config/model.h"

// The value entry a trim uses now: the first position of its set switch (sw, sw + 1, ... sw + 5)
// that is on in raw (NUM_SOURCES values) selects it; with no set switch, or none on, entry 0.
static inline s8 *trim_entry(struct Trim *t, const s32 *raw)
{
    if (t->sw) {
        for (unsigned k = 0; k < 6; k++) {
            unsigned src = t->sw + k;
            if (src < NUM_SOURCES && raw[src] > 0)
                return &t->value[k];
        }
    }
    return &t->value[0];
}

// The trim's entry in use on the channel scale: step x 10 a count for steps up to 0.9, else 100.
static inline s32 trim_weighted(const struct Trim *t, s8 count)
{
    return t->step <= 9 ? count * t->step * 10 : count * 100;
}
