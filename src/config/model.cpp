// The Model record, its two clears with their defaults, and its checksum.
#include <string.h>
#include <type_traits>
#include "config/model.h"
#include "config/tx.h"
#include "misc.h"

struct Model Model;

// A whole-record checksum is only meaningful when every byte belongs to a member: padding could
// hold anything after a structure copy and make an unchanged record look changed.
static_assert(std::has_unique_object_representations_v<struct Model>, "Model has padding");
static_assert(std::has_unique_object_representations_v<struct Transmitter>, "Transmitter has padding");

void MIXER_SetDefaultLimit(struct Limit *limit)
{
    limit->max = 150;
    limit->min = 150;
    limit->scalar = 100;
    limit->scalar_neg = 0;
}

// The defaults that both clears apply afterwards.
static void apply_model_defaults(void)
{
    for (unsigned i = 0; i < ARRAY_SIZE(Model.swashmix); i++)
        Model.swashmix[i] = 60;
    for (unsigned i = 0; i < NUM_MIXERS; i++) {
        Model.mixers[i].scalar = 100;
        Model.mixers[i].flags |= MIXER_APPLY_TRIM;
    }
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
        MIXER_SetDefaultLimit(&Model.limits[i]);
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        Model.trims[i].step = 1;
    for (unsigned i = 0; i < NUM_PPM_IN; i++)
        Model.ppm_map[i] = -1;
    Model.ppmin_centerpw = 1500;
    Model.ppmin_deltapw = 400;
}

void CONFIG_ClearModel(void)
{
    memset(&Model, 0, sizeof(Model));
    apply_model_defaults();
}

void CONFIG_ClearModelTemplate(void)
{
    memset(Model.mixers, 0, sizeof(Model.mixers));
    memset(Model.templates, 0, sizeof(Model.templates));
    memset(Model.trims, 0, sizeof(Model.trims));
    Model.swash_type = SWASH_TYPE_NONE;
    Model.swash_invert = 0;
    apply_model_defaults();
}

u32 CONFIG_ModelChecksum(void)
{
    return Crc(&Model, sizeof(Model));
}

u8 CONFIG_GetCurrentModel(void)
{
    return Transmitter.current_model;
}
