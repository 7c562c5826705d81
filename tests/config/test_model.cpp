// The model record's clears and their defaults, the default limit and the checksum.
#include <string.h>
#include "support/fixture.h"
#include "config/model.h"
#include "config/tx.h"

namespace {

// Checks the two ways to clear the global Model: the full clear, which leaves zeros and defaults,
// and the template clear, which drops mixers, trims, templates and swash settings but keeps the
// rest. Both tests start from scribble_model, so a byte that a clear misses shows up as a
// leftover, and both end in expect_model_defaults, which holds the non-zero defaults in one place.
// The other tests cover the default limit on its own, the checksum over the record, field widths
// and the current model number.
void expect_model_defaults()
{
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(60, Model.swashmix[i]);
    for (int i = 0; i < NUM_MIXERS; i++) {
        EXPECT_EQ(100, Model.mixers[i].scalar) << "mixer " << i;
        EXPECT_EQ(MIXER_APPLY_TRIM, Model.mixers[i].flags & MIXER_APPLY_TRIM) << "mixer " << i;
    }
    for (int i = 0; i < NUM_OUT_CHANNELS; i++) {
        EXPECT_EQ(150, Model.limits[i].max);
        // Kept as a positive size: the lower limit of -150 is stored as 150, just as min=-110 in a
        // model file becomes 110.
        EXPECT_EQ(150, Model.limits[i].min);
        EXPECT_EQ(100, Model.limits[i].scalar);
        EXPECT_EQ(0, Model.limits[i].scalar_neg);
    }
    for (int i = 0; i < NUM_TRIMS; i++)
        EXPECT_EQ(1, Model.trims[i].step);
    for (int i = 0; i < NUM_PPM_IN; i++)
        EXPECT_EQ(-1, Model.ppm_map[i]);
    EXPECT_EQ(1500, Model.ppmin_centerpw);
    EXPECT_EQ(400, Model.ppmin_deltapw);
}

// Fills every byte, as a loaded model with everything set would be.
void scribble_model()
{
    // A non-zero pattern, so that skipped bytes cannot pass for cleared ones. The fields set below
    // get known values that the template test looks for afterwards.
    memset(&Model, 0x5A, sizeof(Model));
    strcpy(Model.name, "Heli");
    Model.protocol = 7;
    Model.limits[3].flags = CH_REVERSE;
    Model.limits[3].subtrim = -20;
    Model.limits[3].max = 120;
    Model.elem[0].x = 10;
    Model.elem[0].y = 20;
}

TEST(ModelClear, FullClearZeroesEverythingThenAppliesDefaults)
{
    scribble_model();
    CONFIG_ClearModel();
    for (int i = 0; i < NUM_MIXERS; i++)
        EXPECT_EQ(0, Model.mixers[i].src);
    EXPECT_STREQ("", Model.name);
    EXPECT_EQ(0u, Model.protocol);
    EXPECT_EQ(0, Model.elem[0].x);
    EXPECT_EQ(0, Model.limits[3].flags);
    EXPECT_EQ(0, Model.reserved0);
    expect_model_defaults();

    // Every byte not covered by a default is 0.
    struct Model expected;
    memset(&expected, 0, sizeof(expected));
    // The first result came from a scribbled record, the second starts from zero bytes. If they
    // are equal, nothing of the old content got through the clear, in fields without a check of
    // their own either.
    struct Model saved = Model;
    Model = expected;
    CONFIG_ClearModel();
    EXPECT_EQ(0, memcmp(&saved, &Model, sizeof(Model)));
}

TEST(ModelClear, TemplateClearKeepsNameProtocolLimitsAndLayout)
{
    scribble_model();
    CONFIG_ClearModelTemplate();
    for (int i = 0; i < NUM_MIXERS; i++) {
        EXPECT_EQ(0, Model.mixers[i].src);
        EXPECT_EQ(0, Model.mixers[i].dest);
        EXPECT_EQ(0, Model.mixers[i].sw);
        EXPECT_EQ(0, Model.mixers[i].curve.type);
    }
    for (int i = 0; i < NUM_TRIMS; i++) {
        EXPECT_EQ(0, Model.trims[i].src);
        EXPECT_EQ(0, Model.trims[i].value[0]);
    }
    for (int i = 0; i < NUM_CHANNELS; i++)
        EXPECT_EQ(0, Model.templates[i]);
    EXPECT_EQ(0u, Model.swash_type);
    EXPECT_EQ(0, Model.swash_invert);

    EXPECT_STREQ("Heli", Model.name);
    EXPECT_EQ(7u, Model.protocol);
    // Limit 3 is kept in part: its flags and subtrim survive, while the four fields with defaults
    // are set again.
    EXPECT_EQ(CH_REVERSE, Model.limits[3].flags);
    EXPECT_EQ(-20, Model.limits[3].subtrim);
    EXPECT_EQ(10, Model.elem[0].x);
    EXPECT_EQ(20, Model.elem[0].y);
    // Still the fill pattern in all four bytes, so the template clear did not touch the timers.
    EXPECT_EQ(0x5A5A5A5Au, Model.timer[1].type);
    expect_model_defaults();        // the limits' max 120 is back at 150
}

TEST(ModelRecord, DefaultLimitSetsOnlyItsFourFields)
{
    struct Limit l;
    // A field that still reads 0x77 afterwards was not written; the two-byte subtrim reads 0x7777.
    memset(&l, 0x77, sizeof(l));
    MIXER_SetDefaultLimit(&l);
    EXPECT_EQ(150, l.max);
    EXPECT_EQ(150, l.min);
    EXPECT_EQ(100, l.scalar);
    EXPECT_EQ(0, l.scalar_neg);
    EXPECT_EQ(0x77, l.flags);
    EXPECT_EQ(0x77, l.speed);
    EXPECT_EQ(0x7777, l.subtrim);
}

TEST(ModelRecord, ChecksumSeesEveryFieldRunTimeOnesIncluded)
{
    CONFIG_ClearModel();
    u32 base = CONFIG_ModelChecksum();
    // Two calls without a change in between have to agree, or a model would look changed when
    // nobody has touched it.
    EXPECT_EQ(base, CONFIG_ModelChecksum());
    // beep_lock is set while the mixers run, yet it counts: a change in it alone alters the
    // checksum. Each field is put back before the next step so that base holds again.
    Model.mixers[NUM_MIXERS - 1].beep_lock = 1;
    EXPECT_NE(base, CONFIG_ModelChecksum());
    Model.mixers[NUM_MIXERS - 1].beep_lock = 0;
    // The last of the 11 bytes, to show that the checksum reaches the end of the array.
    Model.datalog_source[10] = 0x08;
    EXPECT_NE(base, CONFIG_ModelChecksum());
    Model.datalog_source[10] = 0;

    // Copying a layout element through a stack temporary must not change the checksum: the
    // element has no padding bits left for the copy to fill with garbage.
    struct LayoutElem e;
    // Starts with all bits set, so a bit that the named fields do not cover would be copied into
    // the model and change the checksum. A field added to LayoutElem has to be set to 0 here too.
    memset(&e, 0xFF, sizeof(e));
    e.x = 0; e.y = 0; e.type = 0; e.reserved = 0; e.src = 0;
    memset(e.extra, 0, sizeof(e.extra));
    Model.elem[5] = e;
    EXPECT_EQ(base, CONFIG_ModelChecksum());
}

TEST(ModelRecord, WidthsHoldTheirRanges)
{
    CONFIG_ClearModel();
    // The largest value of a 6-bit field; one bit less would give back 31. In the same way 511
    // below needs 9 bits and the mode 3 needs 2.
    Model.num_ppmin_channels = 63;
    Model.ppmin_mode = PPM_IN_SOURCE;
    EXPECT_EQ(63, Model.num_ppmin_channels);
    EXPECT_EQ(3, Model.ppmin_mode);
    Model.elem[0].x = 511;
    Model.elem[0].y = 511;
    Model.elem[0].type = ELEM_TXPOWER;
    EXPECT_EQ(511u, Model.elem[0].x);
    EXPECT_EQ(511u, Model.elem[0].y);
    EXPECT_EQ((u32)ELEM_TXPOWER, Model.elem[0].type);
    Model.mixers[0].curve.type = CURVE_13POINT;
    Model.mixers[0].curve.smooth = 1;
    EXPECT_EQ(CURVE_13POINT, Model.mixers[0].curve.type);
    // 11 bytes are 88 bits, one for each data log source.
    EXPECT_EQ(11u, sizeof(Model.datalog_source));
    EXPECT_EQ(49u, sizeof(Model.safety));
    EXPECT_EQ(24u, sizeof(Model.name));
    EXPECT_EQ(10u, sizeof(Model.virtname[0]));
}

TEST(ModelRecord, CurrentModelComesFromTheTransmitter)
{
    Transmitter.current_model = 9;
    EXPECT_EQ(9, CONFIG_GetCurrentModel());
    // Put back because Transmitter is shared with the tests that follow.
    Transmitter.current_model = 1;
}

} // namespace
