// A full model used by the whole-model test and the benchmark: all 104 mixer slots over 13 channels
// and the 10 virtual channels, every mux type and curve type (point curves straight and smooth),
// switched mixers, mixers reading channels and virtual channels, trims on sticks and on a channel,
// each limit step on some channel, and the 120 swash plate on channels 14 to 16.
//
// Destination k (0..22: channels 1..13, then Virt1..Virt10) holds 5 mixers for k < 12, else 4;
// mixer j of destination k is:
//   src    j = 0: stick (k mod 4) + 1; else kSources[(3k + j) mod 10]
//   mux    j = 0: replace; else kMuxes[(k + j) mod 6]
//   curve  type (5k + j) mod 15, points[i] = ((37i + 11k + 7j) mod 201) - 100, smooth = (k + j) odd
//   scalar 100 - ((7k + 13j) mod 60), offset ((k + 3j) mod 11) - 5
//   sw     HOLD1 for j = 3, else none;  apply_trim for even j
#pragma once
#include <string.h>
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"

static const u8 kModelSources[10] = {1, 2, 3, 4, 5, 8, 15, 31, 0x82, 33};   // 0x82 = !ELE, 33 = Virt3
static const u8 kModelMuxes[6] = {MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP};

inline int model_dest_of(int k) { return k < 13 ? k : NUM_OUT_CHANNELS + (k - 13); }

// Fills Model (already cleared with the record defaults) with the full model, then lets the mixer
// compact and order it. Returns the number of mixers stored.
inline int build_full_model()
{
    int n = 0;
    for (int k = 0; k < 23; k++) {
        int count = k < 12 ? 5 : 4;
        for (int j = 0; j < count; j++) {
            struct Mixer *m = &Model.mixers[n++];
            memset(m, 0, sizeof(*m));
            m->dest = (u8)model_dest_of(k);
            m->src = j == 0 ? (u8)(k % 4 + 1) : kModelSources[(3 * k + j) % 10];
            int mux = j == 0 ? (int)MUX_REPLACE : kModelMuxes[(k + j) % 6];
            m->flags = (u8)(mux | (j % 2 == 0 ? MIXER_APPLY_TRIM : 0));
            m->curve.type = (u8)((5 * k + j) % 15);
            m->curve.smooth = (k + j) % 2;
            for (int i = 0; i < MAX_POINTS; i++)
                m->curve.points[i] = (s8)((37 * i + 11 * k + 7 * j) % 201 - 100);
            m->scalar = (s8)(100 - (7 * k + 13 * j) % 60);
            m->offset = (s8)((k + 3 * j) % 11 - 5);
            m->sw = j == 3 ? INP_HOLD1 : 0;
        }
    }
    for (int d = 0; d < NUM_CHANNELS; d++)
        Model.templates[d] = MIXERTEMPLATE_COMPLEX;
    Model.templates[13] = MIXERTEMPLATE_CYC1;
    Model.templates[14] = MIXERTEMPLATE_CYC2;
    Model.templates[15] = MIXERTEMPLATE_CYC3;
    Model.swash_type = SWASH_TYPE_120;
    Model.swash_invert = 1;
    Model.swashmix[0] = 80, Model.swashmix[1] = 70, Model.swashmix[2] = 60;

    Model.trims[0].src = 1, Model.trims[0].value[0] = 12;                            // AIL +120
    Model.trims[1].src = 3, Model.trims[1].step = 20, Model.trims[1].value[0] = -7;  // THR -700
    Model.trims[2].src = 19, Model.trims[2].step = 10, Model.trims[2].value[0] = 15; // Ch5 +1500

    Model.limits[0].flags = CH_REVERSE;
    Model.limits[1].subtrim = 120;
    Model.limits[2].scalar = 80, Model.limits[2].scalar_neg = 120;
    Model.limits[3].max = 90, Model.limits[3].min = 60;
    Model.limits[4].speed = 30;
    Model.limits[5].safetysw = INP_FMOD1, Model.limits[5].safetyval = 40;
    MIXER_SetMixers(NULL, 0);
    int used = 0;
    while (used < NUM_MIXERS && Model.mixers[used].src)
        used++;
    return used;
}
