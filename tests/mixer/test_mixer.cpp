// The mixer run: sources, mux types, switches, delay and beep over runs, swash outputs, trainer
// modes, stored order and the edit functions.
#include "mixer/test_mixer_fixture.h"
#include "mixer/curves.h"
#include <algorithm>
#include <vector>

TEST_F(MixerTest, SingleStickMixerFollowsTheStick)
{
    store({mix(INP_AILERON, 0)});
    for (int pos = 0; pos <= 10; pos++) {
        stick(1, pos);
        MIXER_CalcChannels();
        EXPECT_EQ(pos * 2000 - 10000, raw(CH1));
        EXPECT_EQ(pos * 2000 - 10000, Channels[0]);
    }
}

TEST_F(MixerTest, InputsAreReadByControlFunctionInEveryStickMode)
{
    // Physical axes 1..4 at distinct positions; raw holds them by control function.
    stick(1, 1), stick(2, 2), stick(3, 3), stick(4, 4);
    struct { u32 mode; int phys[4]; } cases[] = {
        {1, {1, 2, 3, 4}}, {2, {1, 3, 2, 4}}, {3, {4, 2, 3, 1}}, {4, {4, 3, 2, 1}}, {7, {1, 2, 3, 4}},
    };
    for (auto &c : cases) {
        Transmitter.mode = c.mode;
        MIXER_CalcChannels();
        for (int f = 0; f < 4; f++) {
            EXPECT_EQ(c.phys[f] * 2000 - 10000, raw(1 + f)) << "mode " << c.mode << " function " << f;
            EXPECT_EQ((unsigned)c.phys[f], MIXER_MapChannel(1 + f));
            EXPECT_EQ((unsigned)(1 + f), MIXER_MapChannel(c.phys[f]));   // its own inverse
        }
        EXPECT_EQ(9u, MIXER_MapChannel(9));
    }
}

TEST_F(MixerTest, MuxTypesCombineWithTheDestination)
{
    struct { int mux; s32 d, v, expect; } cases[] = {
        {MUX_REPLACE, 4000, -3000, -3000},
        {MUX_MULTIPLY, 8000, 5000, 4000},      // a source at 50 % halves the destination
        {MUX_MULTIPLY, -32768, -32768, 32767}, // product above the 16-bit range is clamped
        {MUX_ADD, 4000, -3000, 1000},
        {MUX_ADD, 30000, 30000, 32767},
        {MUX_ADD, -30000, -30000, -32768},
        {MUX_MAX, 4000, -3000, 4000},
        {MUX_MAX, -4000, 3000, 3000},
        {MUX_MIN, 4000, -3000, -3000},
        {MUX_MIN, -4000, 3000, -4000},
        {9, 4000, -3000, -3000},               // unused mux values act as replace
        {15, 4000, 1, 1},
    };
    for (auto &c : cases) {
        SetUp();
        ppm({c.d, c.v});
        store({mix(PPM1, 0), mix(PPM2, 0, c.mux)});
        MIXER_CalcChannels();
        EXPECT_EQ(c.expect, raw(CH1)) << "mux " << c.mux << " d " << c.d << " v " << c.v;
    }
}

TEST_F(MixerTest, SourceCurveScaleAndOffset)
{
    Mixer m = mix(PPM1 | SRC_INV_MASK, 0, MUX_REPLACE, 50, 10);
    m.curve.type = CURVE_EXPO;
    m.curve.points[0] = 50;
    m.curve.points[1] = 50;
    store({m});
    // -(-5000) = 5000, expo 50 gives 3125, half is 1562, plus 10 % = 2562.
    ppm({-5000});
    MIXER_CalcChannels();
    EXPECT_EQ(2562, raw(CH1));
    // A fixed curve ignores the source; negative scale and offset apply after it.
    Mixer f = mix(PPM1, 1, MUX_REPLACE, -125, -100);
    f.curve.type = CURVE_FIXED;
    store({m, f});
    MIXER_CalcChannels();
    EXPECT_EQ(-12500 - 10000, raw(CH2));
}

TEST_F(MixerTest, MixerSwitchDecidesWhetherItActs)
{
    ppm({20000, 20000});
    // Second mixer switched by HOLD1: on when the HOLD counter is odd.
    store({mix(PPM1, 0), mix(PPM2, 0, MUX_ADD, 100, 0, INP_HOLD1)});
    MIXER_CalcChannels();
    EXPECT_EQ(20000, raw(CH1));
    gui.switches[EMU_SW_HOLD] = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(32767, raw(CH1));
    EXPECT_EQ(15000, Channels[0]);     // the default limit
    // Inverted switch: on while HOLD1 is off.
    store({mix(PPM1, 0), mix(PPM2, 0, MUX_ADD, 100, 0, INP_HOLD1 | SRC_INV_MASK)});
    MIXER_CalcChannels();
    EXPECT_EQ(20000, raw(CH1));
}

TEST_F(MixerTest, ChannelWhoseMixerIsOffHoldsItsLastValue)
{
    ppm({7000});
    store({mix(PPM1, 0, MUX_REPLACE, 100, 0, INP_HOLD0)});
    MIXER_CalcChannels();
    EXPECT_EQ(7000, Channels[0]);
    gui.switches[EMU_SW_HOLD] = 1;     // HOLD0 off
    ppmChannels[0] = -3000;
    for (int i = 0; i < 3; i++) {
        MIXER_CalcChannels();
        EXPECT_EQ(7000, Channels[0]);
    }
}

TEST_F(MixerTest, FirstMixerThatAddsCombinesWithThePreviousRun)
{
    ppm({1000});
    store({mix(PPM1, 0, MUX_ADD)});
    for (int i = 1; i <= 5; i++) {
        MIXER_CalcChannels();
        EXPECT_EQ(1000 * i, raw(CH1));
    }
}

TEST_F(MixerTest, DelaySlewsInVirtualTime)
{
    // v = 10 %: at most 100 per 5 ms run, so a 20000 step takes 200 runs (1 s).
    Mixer delay = mix(PPM2, 0, MUX_DELAY, 10);
    delay.curve.type = CURVE_FIXED;
    ppm({-10000});
    store({mix(PPM1, 0), delay});
    start_mixer_clock();
    HEADLESS_Advance(5);
    EXPECT_EQ(-100, raw(CH1));        // from 0 toward -10000
    HEADLESS_Advance(99 * 5);
    EXPECT_EQ(-10000, raw(CH1));
    ppmChannels[0] = 10000;
    HEADLESS_Advance(5);
    EXPECT_EQ(-9900, Channels[0]);
    HEADLESS_Advance(99 * 5);
    EXPECT_EQ(0, Channels[0]);
    HEADLESS_Advance(99 * 5);
    EXPECT_EQ(9900, Channels[0]);
    HEADLESS_Advance(5);
    EXPECT_EQ(10000, Channels[0]);
    HEADLESS_Advance(50);
    EXPECT_EQ(10000, Channels[0]);
}

TEST_F(MixerTest, DelayRatesAndPassThrough)
{
    struct { s8 scalar; s32 step; } cases[] = {
        {100, 10},      // 100 %: 1000 / 100 per run
        {-100, 10},     // the sign of the amount does not matter
        {3, 333},
        {1, 1000},
        {0, 20000},     // 0: no slew, the destination passes
    };
    for (auto &c : cases) {
        SetUp();
        Mixer delay = mix(PPM2, 0, MUX_DELAY, c.scalar);
        delay.curve.type = CURVE_FIXED;
        ppm({0});
        store({mix(PPM1, 0), delay});
        MIXER_CalcChannels();
        ppmChannels[0] = 20000;
        MIXER_CalcChannels();
        EXPECT_EQ(c.step, raw(CH1)) << "scalar " << (int)c.scalar;
    }
    // Without a previous output (the pages' trial runs) the destination passes unchanged.
    s32 values[NUM_SOURCES] = {};
    values[CH1] = 5000;
    values[PPM1] = 10000;
    Mixer d = mix(PPM1, 0, MUX_DELAY);
    EXPECT_EQ(1, MIXER_ApplyMixer(&d, values, NULL));
    EXPECT_EQ(5000, values[CH1]);
}

TEST_F(MixerTest, BeepSoundsWhenTheChannelCrossesItsLevel)
{
    // Beep at level 0 (a mixer whose value is 0) on a channel driven by PPM1.
    ppm({-5000});
    store({mix(PPM1, 0), mix(PPM2, 0, MUX_BEEP, 0)});
    start_mixer_clock();
    struct { s32 value; int tones; } steps[] = {
        {-5000, 0}, {-3000, 0}, {-1000, 0}, {1000, 1},  // crossed 0
        {3000, 1}, {5000, 1},                           // moved away: latch cleared, no crossing
        {3000, 1}, {1000, 1}, {-1000, 2},               // crossed again
        {-3000, 2}, {50, 3},                            // away, then across to just above it
        {60, 3}, {-40, 3}, {5, 3},                      // within 100: latched, silent
        {500, 3}, {5, 4},                               // left, back within 10 of the level
    };
    for (auto &s : steps) {
        ppmChannels[0] = s.value;
        HEADLESS_Advance(5);
        EXPECT_EQ(s.value, raw(CH1));           // the beep changes nothing
        EXPECT_EQ(s.tones, HEADLESS_ToneCount()) << "at " << s.value;
    }
    const HeadlessTone *t = HEADLESS_Tone(0);
    EXPECT_EQ(3951, t->freq);
    EXPECT_EQ(100, t->volume);
    EXPECT_EQ(100, t->msec);
}

TEST_F(MixerTest, LaterMixersSeeLowerDestinationsOfThisRunAndHigherOnesOfTheLast)
{
    ppm({1000});
    // Ch2 <- Ch1 (lower: this run), Ch3 <- Virt1 (higher: last run), Virt1 <- PPM1.
    store({mix(PPM1, 0), mix(CH1, 1), mix(VIRT1, 2), mix(PPM1, DEST_VIRT(1))});
    MIXER_CalcChannels();
    EXPECT_EQ(1000, raw(CH2));
    EXPECT_EQ(0, raw(CH3));
    ppmChannels[0] = 2000;
    MIXER_CalcChannels();
    EXPECT_EQ(2000, raw(CH2));
    EXPECT_EQ(1000, raw(CH3));
    EXPECT_EQ(2000, raw(VIRT1));
}

TEST_F(MixerTest, EvaluationStopsAtTheFirstFreeSlot)
{
    ppm({1000});
    store({mix(PPM1, 0), mix(0, 1), mix(PPM1, 2)});
    MIXER_CalcChannels();
    EXPECT_EQ(1000, raw(CH1));
    EXPECT_EQ(0, raw(CH3));
}

TEST_F(MixerTest, OutOfRangeFieldsNeverReachOutsideTheArrays)
{
    ppm({1000});
    // Source 127, destination 200 and switch 100 come only from damaged data; they read as 0,
    // are skipped, or count as off.
    store({mix(0x7F, 0), mix(PPM1, 200), mix(PPM1, 1, MUX_REPLACE, 100, 0, 100), mix(PPM1, 2)});
    Model.trims[0].src = 0x7F;
    Model.trims[1].src = INP_AILERON;
    Model.trims[1].sw = 46;            // a set switch running past the last source
    Model.train_sw = 0xC0;
    Model.ppmin_mode = PPM_IN_SOURCE;
    Model.num_ppmin_channels = 63;     // more than the 8 PPM inputs
    MIXER_CalcChannels();
    EXPECT_EQ(0, raw(CH1));
    EXPECT_EQ(0, raw(CH2));
    EXPECT_EQ(1000, raw(CH3));
    EXPECT_EQ(0, MIXER_GetChannel(26, APPLY_ALL));
    EXPECT_EQ(0, MIXER_GetSourceVal(49, APPLY_ALL));
    EXPECT_EQ(0u, MIXER_GetTemplate(26));
}

// ---- Swash plate ----

struct SwashCase {
    unsigned type;
    u8 invert;
    u8 mix[3];
    s32 ail, ele, col;
    s32 cyc[3];
};

TEST_F(MixerTest, CyclicOutputsForEverySwashType)
{
    const SwashCase cases[] = {
        // Elevator alone on 120: -e, e/2, e/2.
        {SWASH_TYPE_120, 0, {100, 100, 100}, 0, 4000, 0, {-4000, 2000, 2000}},
        {SWASH_TYPE_120, 0, {100, 100, 100}, 0, -3, 0, {3, -1, -1}},          // halves toward zero
        {SWASH_TYPE_120, 0, {60, 60, 60}, 1000, 2000, 3000, {600, 3000, 1800}},
        {SWASH_TYPE_120X, 0, {100, 100, 100}, 1000, 2000, 3000, {2000, 5500, 1500}},
        {SWASH_TYPE_140, 0, {100, 100, 100}, 1000, 2000, 3000, {1000, 6000, 4000}},
        {SWASH_TYPE_90, 0, {100, 100, 100}, 1000, 2000, 3000, {1000, 4000, 2000}},
        {SWASH_TYPE_120, 1, {100, 100, 100}, 1000, 2000, 3000, {5000, 3000, 1000}},  // ele inverted
        {SWASH_TYPE_120, 2, {100, 100, 100}, 1000, 2000, 3000, {1000, 3000, 5000}},  // ail inverted
        {SWASH_TYPE_120, 4, {100, 100, 100}, 1000, 2000, 3000, {-5000, -1000, -3000}}, // col inverted
        {SWASH_TYPE_NONE, 7, {10, 10, 10}, 1000, 2000, 3000, {1000, 2000, 3000}},  // the virtual channels
        {SWASH_TYPE_140, 0, {100, 100, 100}, 30000, 30000, 30000, {0, 90000, 30000}}, // not clamped
        {9, 0, {100, 100, 100}, 1000, 2000, 3000, {0, 0, 0}},
    };
    for (auto &c : cases) {
        SetUp();
        Model.swash_type = c.type;
        Model.swash_invert = c.invert;
        memcpy(Model.swashmix, c.mix, 3);
        Model.templates[0] = MIXERTEMPLATE_CYC1;
        Model.templates[1] = MIXERTEMPLATE_CYC2;
        Model.templates[2] = MIXERTEMPLATE_CYC3;
        Model.templates[3] = MIXERTEMPLATE_CYC1;
        Model.limits[0].max = Model.limits[1].max = Model.limits[2].max = 250;
        ppm({c.ail, c.ele, c.col});
        store({mix(PPM1, DEST_VIRT(1)), mix(PPM2, DEST_VIRT(2)), mix(PPM3, DEST_VIRT(3))});
        MIXER_CalcChannels();
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(c.cyc[i], raw(CH1 + i)) << "type " << c.type << " invert " << (int)c.invert
                                              << " cyclic " << i + 1;
        EXPECT_EQ(c.cyc[0], raw(CH4));
        EXPECT_EQ(c.cyc[1] > 25000 ? 25000 : c.cyc[1], Channels[1]);
    }
}

TEST_F(MixerTest, CyclicOutputsReachThePipelineUnclampedAndItsLimitsHoldThem)
{
    // Three virtual channels at 125 % into Cyclic2 of the 140 swash: 37500 in the channel's mixer
    // result; scaled by 30 % the output is 11250, by 100 % it stops at the 150 % limit, and
    // without the limit step at the 16-bit clamp.
    Model.swash_type = SWASH_TYPE_140;
    Model.swashmix[0] = Model.swashmix[1] = Model.swashmix[2] = 100;
    Model.templates[1] = MIXERTEMPLATE_CYC2;
    Model.templates[2] = MIXERTEMPLATE_CYC2;
    Model.limits[1].scalar = 30;
    ppm({12500, 12500, 12500});
    store({mix(PPM1, DEST_VIRT(1)), mix(PPM2, DEST_VIRT(2)), mix(PPM3, DEST_VIRT(3))});
    MIXER_CalcChannels();
    EXPECT_EQ(37500, raw(CH2));
    EXPECT_EQ(11250, Channels[1]);
    EXPECT_EQ(15000, Channels[2]);
    EXPECT_EQ(32767, MIXER_GetChannel(2, APPLY_SAFETY));
    EXPECT_EQ(11250, MIXER_GetSourceVal(CH2, APPLY_ALL));
}

// ---- Trainer input ----

TEST_F(MixerTest, TrainerStickModeReplacesMappedInputs)
{
    Model.ppmin_mode = PPM_IN_TRAIN2;
    Model.train_sw = INP_HOLD1;
    Model.ppm_map[2] = INP_ELEVATOR;
    ppmChannels[2] = 4321;
    stick(2, 8);
    store({mix(INP_ELEVATOR, 0), mix(INP_AILERON, 1)});
    MIXER_CalcChannels();
    EXPECT_EQ(6000, Channels[0]);      // trainer switch off: the stick
    gui.switches[EMU_SW_HOLD] = 1;
    MIXER_CalcChannels();              // the switch is read in this run's inputs
    MIXER_CalcChannels();
    EXPECT_EQ(6000, Channels[0]);      // not synchronised: the last value stays
    ppmSync = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(4321, Channels[0]);
    EXPECT_EQ(0, Channels[1]);         // unmapped inputs still read the sticks
}

TEST_F(MixerTest, TrainerChannelModeReplacesOutputsWithoutLimits)
{
    Model.ppmin_mode = PPM_IN_TRAIN1;
    Model.train_sw = INP_HOLD1;
    Model.ppm_map[0] = 3;
    Model.limits[3].min = 50;
    Model.limits[3].flags = CH_REVERSE;
    stick(1, 10);
    store({mix(INP_AILERON, 3)});
    gui.switches[EMU_SW_HOLD] = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(0, Channels[3]);         // not synchronised: the last output
    ppmSync = 1;
    ppmChannels[0] = 12345;
    MIXER_CalcChannels();
    EXPECT_EQ(12345, Channels[3]);
    gui.switches[EMU_SW_HOLD] = 0;
    MIXER_CalcChannels();
    EXPECT_EQ(-5000, Channels[3]);     // back to the mixer through reverse and the limit
}

TEST_F(MixerTest, TrainerExtendModeFillsPpmSources)
{
    Model.ppmin_mode = PPM_IN_SOURCE;
    Model.num_ppmin_channels = 2;
    ppmChannels[0] = 100, ppmChannels[1] = 200, ppmChannels[2] = 300;
    MIXER_CalcChannels();
    EXPECT_EQ(0, raw(PPM1));           // not synchronised
    ppmSync = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(100, raw(PPM1));
    EXPECT_EQ(200, raw(PPM2));
    EXPECT_EQ(0, raw(PPM3));
}

// ---- Readers ----

TEST_F(MixerTest, SourceAsBooleanAndSourceValues)
{
    Model.limits[0].safetysw = INP_HOLD0;
    Model.limits[0].safetyval = -95;
    Model.limits[0].scalar = 200;
    ppm({-9000, -8999});
    store({mix(PPM1, 0), mix(PPM2, 1)});
    MIXER_CalcChannels();
    EXPECT_EQ(0u, MIXER_SourceAsBoolean(0));
    EXPECT_EQ(1u, MIXER_SourceAsBoolean(INP_HOLD0));
    EXPECT_EQ(0u, MIXER_SourceAsBoolean(INP_HOLD0 | SRC_INV_MASK));
    EXPECT_EQ(0u, MIXER_SourceAsBoolean(PPM1));     // -90 % is off
    EXPECT_EQ(1u, MIXER_SourceAsBoolean(PPM2));
    EXPECT_EQ(1u, MIXER_SourceAsBoolean(PPM1 | SRC_INV_MASK));
    // Channels are read through the safety step only: held at -95 %, not scaled.
    EXPECT_EQ(0u, MIXER_SourceAsBoolean(CH1));
    EXPECT_EQ(-9500, MIXER_GetSourceVal(CH1, APPLY_SAFETY));
    EXPECT_EQ(-15000, MIXER_GetSourceVal(CH1, APPLY_SAFETY | APPLY_SCALAR | APPLY_LIMIT));
    EXPECT_EQ(-8999, MIXER_GetSourceVal(CH2, APPLY_ALL));
    EXPECT_EQ(-9000, MIXER_GetSourceVal(PPM1, 0));
    EXPECT_EQ(10000, MIXER_GetSourceVal(INP_HOLD0, 0));
}

TEST_F(MixerTest, CachedInputsReportMovesBeyondTheThreshold)
{
    s32 cache[NUM_SOURCES] = {};
    MIXER_CalcChannels();
    EXPECT_EQ(1u, MIXER_GetCachedInputs(cache, 100));
    EXPECT_EQ(raw(INP_HOLD0), cache[INP_HOLD0]);
    EXPECT_EQ(0u, MIXER_GetCachedInputs(cache, 100));
    stick(1, 6);
    MIXER_CalcChannels();
    EXPECT_EQ(0u, MIXER_GetCachedInputs(cache, 2000));
    EXPECT_EQ(0, cache[1]);
    EXPECT_EQ(1u, MIXER_GetCachedInputs(cache, 1999));
    EXPECT_EQ(2000, cache[1]);
}

TEST_F(MixerTest, InitClearsSourcesAndChannels)
{
    ppm({1000});
    store({mix(PPM1, 0)});
    MIXER_CalcChannels();
    ASSERT_EQ(1000, Channels[0]);
    MIXER_Init();
    EXPECT_EQ(0, Channels[0]);
    EXPECT_EQ(0, raw(CH1));
    EXPECT_EQ(0, raw(PPM1));
}

// ---- Editing ----

class MixerEditTest : public MixerTest {
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        for (auto &t : Model.templates)
            t = MIXERTEMPLATE_SIMPLE;
    }
    static int active()
    {
        int n = 0;
        while (n < NUM_MIXERS && Model.mixers[n].src)
            n++;
        for (int i = n; i < NUM_MIXERS; i++)
            EXPECT_EQ(0, Model.mixers[i].src) << "hole before slot " << i;
        return n;
    }
};

TEST_F(MixerEditTest, SetMixersGroupsByDestinationKeepingOrder)
{
    Mixer v1[2] = {mix(INP_RUDDER, DEST_VIRT(1)), mix(INP_THROTTLE, DEST_VIRT(1), MUX_ADD)};
    Mixer c3[2] = {mix(INP_AILERON, 2), mix(INP_ELEVATOR, 2, MUX_ADD)};
    Mixer c1[1] = {mix(INP_THROTTLE, 0)};
    ASSERT_EQ(1, MIXER_SetMixers(v1, 2));
    ASSERT_EQ(1, MIXER_SetMixers(c3, 2));
    ASSERT_EQ(1, MIXER_SetMixers(c1, 1));
    ASSERT_EQ(5, active());
    const u8 dest[] = {0, 2, 2, DEST_VIRT(1), DEST_VIRT(1)};
    const u8 src[] = {INP_THROTTLE, INP_AILERON, INP_ELEVATOR, INP_RUDDER, INP_THROTTLE};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(dest[i], Model.mixers[i].dest) << i;
        EXPECT_EQ(src[i], Model.mixers[i].src) << i;
        EXPECT_TRUE(Model.mixers[i].flags & MIXER_APPLY_TRIM);
    }
    // Replacing Ch3's mixers with one keeps the others where they belong.
    Mixer c3b[1] = {mix(INP_RUDDER, 2, MUX_MAX)};
    ASSERT_EQ(1, MIXER_SetMixers(c3b, 1));
    ASSERT_EQ(4, active());
    EXPECT_EQ(INP_RUDDER, Model.mixers[1].src);
    EXPECT_EQ(MUX_MAX, MIXER_MUX(&Model.mixers[1]));
    Mixer out[4];
    EXPECT_EQ(2, MIXER_GetMixers(DEST_VIRT(1), out, 4));
    EXPECT_EQ(INP_RUDDER, out[0].src);
    EXPECT_EQ(INP_THROTTLE, out[1].src);
    EXPECT_EQ(1, MIXER_GetMixers(DEST_VIRT(1), out, 1));
    EXPECT_EQ(0, MIXER_GetMixers(5, out, 4));
}

TEST_F(MixerEditTest, TheHundredAndFifthMixerIsRefused)
{
    Mixer many[NUM_MIXERS];
    for (int i = 0; i < NUM_MIXERS; i++)
        many[i] = mix(INP_AILERON, 0, MUX_ADD);
    ASSERT_EQ(1, MIXER_SetMixers(many, 100));
    for (int i = 0; i < 4; i++)
        many[i].dest = 1;
    ASSERT_EQ(1, MIXER_SetMixers(many, 4));     // 100 + 4 = 104 fit
    ASSERT_EQ(NUM_MIXERS, active());
    struct Model before = Model;
    for (int i = 0; i < 5; i++)
        many[i].dest = 1;
    EXPECT_EQ(0, MIXER_SetMixers(many, 5));     // 105
    EXPECT_EQ(0, memcmp(&before, &Model, sizeof(Model)));
    many[0].dest = 7;
    EXPECT_EQ(0, MIXER_SetMixers(many, 1));
    EXPECT_EQ(0, memcmp(&before, &Model, sizeof(Model)));
    // Replacing a destination's own mixers by as many still fits.
    EXPECT_EQ(1, MIXER_SetMixers(many + 1, 4));
    EXPECT_EQ(NUM_MIXERS, active());
    EXPECT_EQ(0, MIXER_SetMixers(many, -1));
}

TEST_F(MixerEditTest, TemplatesDecideWhatStaysAndWhoGetsTrims)
{
    Mixer a[2] = {mix(INP_AILERON, 0), mix(0, 0)};        // the sourceless one is dropped
    a[1].curve.type = CURVE_NONE;
    ASSERT_EQ(1, MIXER_SetMixers(a, 2));
    EXPECT_EQ(1, active());
    Mixer f[1] = {mix(0, 1)};                             // a fixed curve needs no source
    f[0].curve.type = CURVE_FIXED;
    ASSERT_EQ(1, MIXER_SetMixers(f, 1));
    EXPECT_EQ(2, active());
    EXPECT_EQ(1, Model.mixers[1].src);
    Model.templates[2] = MIXERTEMPLATE_COMPLEX;
    Mixer c[1] = {mix(INP_ELEVATOR, 2)};
    ASSERT_EQ(1, MIXER_SetMixers(c, 1));
    EXPECT_FALSE(Model.mixers[2].flags & MIXER_APPLY_TRIM);
    EXPECT_TRUE(Model.mixers[0].flags & MIXER_APPLY_TRIM);
    // Templates None and Cyclic drop a channel's mixers at the next compaction.
    Model.templates[0] = MIXERTEMPLATE_NONE;
    Model.templates[1] = MIXERTEMPLATE_CYC2;
    ASSERT_EQ(1, MIXER_SetMixers(NULL, 0));
    EXPECT_EQ(1, active());
    EXPECT_EQ(2, Model.mixers[0].dest);
}

TEST_F(MixerEditTest, CompactionClosesGapsAndDropsBrokenEntries)
{
    // As loaded from a file: gaps, out-of-order destinations and a destination beyond 25.
    Model.mixers[0] = mix(INP_AILERON, DEST_VIRT(2));
    Model.mixers[2] = mix(INP_ELEVATOR, 4);
    Model.mixers[3] = mix(INP_THROTTLE, 200);
    Model.mixers[5] = mix(INP_RUDDER, 4, MUX_ADD);
    Model.mixers[103] = mix(INP_HOLD0, 0);
    ASSERT_EQ(1, MIXER_SetMixers(NULL, 0));
    ASSERT_EQ(4, active());
    const u8 src[] = {INP_HOLD0, INP_ELEVATOR, INP_RUDDER, INP_AILERON};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(src[i], Model.mixers[i].src) << i;
}

TEST_F(MixerEditTest, InitMixerAndNames)
{
    Mixer m;
    memset(&m, 0xA5, sizeof(m));
    m.curve.smooth = 1;
    MIXER_InitMixer(&m, 3);
    EXPECT_EQ(4, m.src);
    EXPECT_EQ(3, m.dest);
    EXPECT_EQ(100, m.scalar);
    EXPECT_EQ(0, m.offset);
    EXPECT_EQ(0, m.sw);
    EXPECT_EQ(CURVE_EXPO, m.curve.type);
    EXPECT_EQ(1, m.curve.smooth);
    for (int i = 0; i < MAX_POINTS; i++)
        EXPECT_EQ(0, m.curve.points[i]);

    const char *tmpl[] = {"None", "Simple", "Expo&DR", "Complex", "Cyclic1", "Cyclic2", "Cyclic3",
                          "Unknown"};
    for (unsigned i = 0; i < 8; i++)
        EXPECT_STREQ(tmpl[i], MIXER_TemplateName(i));
    EXPECT_STREQ("Unknown", MIXER_TemplateName(255));
    const char *swash[] = {"None", "120", "120X", "140", "90", ""};
    for (unsigned i = 0; i < 6; i++)
        EXPECT_STREQ(swash[i], MIXER_SwashType(i));
    MIXER_SetTemplate(25, MIXERTEMPLATE_COMPLEX);
    EXPECT_EQ((unsigned)MIXERTEMPLATE_COMPLEX, MIXER_GetTemplate(25));
    MIXER_SetTemplate(26, 1);          // ignored
}

// The edits work in place in the model's list; these references build the result in whole copies
// the plain way. Both are run on random lists (with invalid destinations, templates that drop
// mixers, and reorders that take a channel twice, skip one, or overflow the 104 slots).
namespace {
struct EditRef {
    Mixer mixers[NUM_MIXERS];
    Limit limits[NUM_OUT_CHANNELS];
    u8 templates[NUM_CHANNELS];

    static bool kept(const Mixer &m, const u8 *templates)
    {
        if (m.src == 0 || m.dest >= NUM_CHANNELS)
            return false;
        unsigned t = templates[m.dest];
        return t != MIXERTEMPLATE_NONE && (t < MIXERTEMPLATE_CYC1 || t > MIXERTEMPLATE_CYC3);
    }
    void take_model()
    {
        memcpy(mixers, Model.mixers, sizeof(mixers));
        memcpy(limits, Model.limits, sizeof(limits));
        memcpy(templates, Model.templates, sizeof(templates));
    }
    // Keeps the mixers that are kept and not of dest, adds the given ones, orders by destination.
    void set(const Mixer *add, int count, int dest)
    {
        std::vector<Mixer> list;
        for (auto &m : mixers)
            if (m.dest != dest && kept(m, templates))
                list.push_back(m);
        for (int i = 0; i < count; i++) {
            Mixer m = add[i];
            if (m.src == 0 && m.curve.type == CURVE_FIXED)
                m.src = 1;
            if (m.src == 0 || m.dest >= NUM_CHANNELS)
                continue;
            if (templates[m.dest] != MIXERTEMPLATE_COMPLEX)
                m.flags |= MIXER_APPLY_TRIM;
            list.push_back(m);
        }
        std::stable_sort(list.begin(), list.end(), [](const Mixer &a, const Mixer &b) { return a.dest < b.dest; });
        memset(mixers, 0, sizeof(mixers));
        std::copy(list.begin(), list.end(), mixers);
    }
    void reorder(const u8 *order)
    {
        std::vector<Mixer> list;
        Limit lim[NUM_OUT_CHANNELS];
        u8 tmpl[NUM_CHANNELS];
        for (unsigned j = 0; j < NUM_CHANNELS; j++) {
            unsigned from = order[j] ? order[j] - 1u : j;
            if (from >= NUM_CHANNELS)
                from = j;
            for (unsigned i = 0; i < NUM_MIXERS && mixers[i].src && list.size() < NUM_MIXERS; i++)
                if (mixers[i].dest == from) {
                    list.push_back(mixers[i]);
                    list.back().dest = (u8)j;
                }
            if (j < NUM_OUT_CHANNELS) {
                memset(&lim[j], 0, sizeof(lim[j]));
                if (from < NUM_OUT_CHANNELS)
                    lim[j] = limits[from];
                else
                    MIXER_SetDefaultLimit(&lim[j]);
            }
            tmpl[j] = templates[from];
        }
        memset(mixers, 0, sizeof(mixers));
        std::copy(list.begin(), list.end(), mixers);
        memcpy(limits, lim, sizeof(limits));
        memcpy(templates, tmpl, sizeof(templates));
        set(nullptr, 0, -1);
    }
};
} // namespace

TEST_F(MixerEditTest, InPlaceEditsMatchTheWholeCopyReference)
{
    u32 seed = 0x1234567;
    auto rnd = [&seed](u32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 300; round++) {
        // A random valid list, stored the way a model load leaves it.
        memset(Model.mixers, 0, sizeof(Model.mixers));
        for (auto &t : Model.templates)
            t = (u8)(rnd(8) == 0 ? rnd(7) : (u32)MIXERTEMPLATE_COMPLEX);
        for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) {
            Model.limits[i].max = (u8)rnd(250);
            Model.limits[i].subtrim = (s16)rnd(1000);
        }
        unsigned n = rnd(4) == 0 ? (u32)NUM_MIXERS : rnd(NUM_MIXERS);
        // Every fourth list crowds its mixers onto a few channels, so that taking one twice overflows.
        unsigned dests = round % 4 == 0 ? 3 : NUM_CHANNELS;
        for (unsigned i = 0; i < n; i++) {
            Model.mixers[i] = mix((u8)(1 + rnd(40)), (u8)(rnd(12) == 0 ? NUM_CHANNELS + rnd(5) : rnd(dests)),
                                  (int)rnd(MUX_LAST), (s8)rnd(100));
        }
        EditRef ref;
        ref.take_model();
        ref.set(nullptr, 0, -1);
        ASSERT_EQ(1, MIXER_SetMixers(NULL, 0));
        ASSERT_EQ(0, memcmp(ref.mixers, Model.mixers, sizeof(Model.mixers))) << "compaction, round " << round;

        if (round % 2) {
            // Replace one destination's mixers.
            Mixer add[8];
            int count = (int)rnd(8);
            u8 dest = (u8)rnd(NUM_CHANNELS);
            for (int i = 0; i < count; i++) {
                add[i] = mix((u8)rnd(20), dest, (int)rnd(MUX_LAST));
                add[i].curve.type = (u8)(rnd(3) == 0 ? CURVE_FIXED : CURVE_EXPO);
            }
            int others = 0;
            for (auto &m : Model.mixers)
                others += m.src && m.dest != dest;
            int ok = count == 0 || count + others <= NUM_MIXERS;
            ref.take_model();
            if (ok)
                ref.set(add, count, count ? dest : -1);
            ASSERT_EQ(ok, MIXER_SetMixers(add, count)) << "round " << round;
        } else {
            // A reorder list: mostly a shuffle, with repeats, zeros and values out of range.
            u8 order[NUM_CHANNELS];
            for (unsigned j = 0; j < NUM_CHANNELS; j++)
                order[j] = (u8)(j + 1);
            for (unsigned j = NUM_CHANNELS - 1; j > 0; j--)
                std::swap(order[j], order[rnd(j + 1)]);
            for (unsigned k = rnd(6); k > 0; k--) {
                unsigned j = rnd(NUM_CHANNELS);
                order[j] = (u8)(rnd(5) == 0 ? 0 : rnd(5) == 0 ? NUM_CHANNELS + 1 + rnd(9) : 1 + rnd(dests));
            }
            ref.take_model();
            ref.reorder(order);
            MIXER_ReorderChannels(order);
        }
        ASSERT_EQ(0, memcmp(ref.mixers, Model.mixers, sizeof(Model.mixers))) << "round " << round;
        ASSERT_EQ(0, memcmp(ref.limits, Model.limits, sizeof(Model.limits))) << "round " << round;
        ASSERT_EQ(0, memcmp(ref.templates, Model.templates, sizeof(Model.templates))) << "round " << round;
    }
}
