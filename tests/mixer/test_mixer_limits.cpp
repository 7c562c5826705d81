// The channel pipeline (safety, scale, reverse, subtrim, speed, limits) and the trim values that
// reach the mixers and channels.
#include "mixer/test_mixer_fixture.h"

// One row of the pipeline table: a channel record, the raw channel value in and the selected
// steps, with the output they must give. The units differ by field: safetyval, max and min are
// whole percent (times 100 in channel units), subtrim is tenths of a percent (times 10), and
// scalar_neg 0 means that scalar serves both signs. min is a magnitude, so 50 stands for a lower
// limit of -5000.
struct LimitCase {
    const char *what;
    u8 flags, safetysw;
    s16 safetyval;
    u8 max, min, scalar, scalar_neg;
    s16 subtrim;
    s32 in;
    unsigned apply;
    s32 expect;
};

TEST_F(MixerTest, PipelineSteps)
{
    const u8 on = INP_HOLD0, off = INP_HOLD1;   // HOLD counter 0: HOLD0 on, HOLD1 off
    // The rows pin down the order safety, scale, reverse, subtrim, limits. With reverse and
    // subtrim 50, 5000 becomes -5000 and then -4500; reversing after the subtrim would give -5500.
    // In "limits act last", 8000 x 2.5 + 5000 = 25000 is cut to 10000. Without the limit step the
    // result is still held to 16 bits: 20000 x 2.5 = 50000 gives 32767.
    const LimitCase cases[] = {
        {"default passes", 0, 0, 0, 150, 150, 100, 0, 0, 12000, APPLY_ALL, 12000},
        {"default upper limit", 0, 0, 0, 150, 150, 100, 0, 0, 20000, APPLY_ALL, 15000},
        {"default lower limit", 0, 0, 0, 150, 150, 100, 0, 0, -20000, APPLY_ALL, -15000},
        {"asymmetric limits up", 0, 0, 0, 100, 50, 100, 0, 0, 12000, APPLY_ALL, 10000},
        {"asymmetric limits down", 0, 0, 0, 100, 50, 100, 0, 0, -8000, APPLY_ALL, -5000},
        {"safety value reversed", CH_REVERSE, on, -100, 150, 150, 100, 0, 0, 3000, APPLY_ALL, 10000},
        {"safety switch off", 0, off, -100, 150, 150, 100, 0, 0, 3000, APPLY_ALL, 3000},
        {"inverted safety switch", 0, off | SRC_INV_MASK, 20, 150, 150, 100, 0, 0, 3000, APPLY_ALL, 2000},
        {"safety value scaled", 0, on, 50, 150, 150, 200, 0, 0, 3000, APPLY_ALL, 10000},
        {"safety step not selected", 0, on, 50, 150, 150, 100, 0, 0, 3000, APPLY_ALL & ~APPLY_SAFETY, 3000},
        {"subtrim is not reversed", CH_REVERSE, 0, 0, 150, 150, 100, 0, 50, 5000, APPLY_ALL, -4500},
        {"subtrim in tenths", 0, 0, 0, 150, 150, 100, 0, -5, 0, APPLY_ALL, -50},
        {"scale positive", 0, 0, 0, 150, 150, 50, 200, 0, 8000, APPLY_ALL, 4000},
        {"scale negative", 0, 0, 0, 150, 150, 50, 200, 0, -4000, APPLY_ALL, -8000},
        {"scale negative falls back", 0, 0, 0, 150, 150, 50, 0, 0, -4000, APPLY_ALL, -2000},
        {"limits act last", 0, 0, 0, 100, 150, 250, 0, 500, 8000, APPLY_ALL, 10000},
        {"reverse only", CH_REVERSE, 0, 0, 150, 150, 200, 0, 100, 20000, APPLY_REVERSE, -20000},
        {"no limit: 16-bit clamp", 0, 0, 0, 150, 150, 250, 0, 0, 20000, APPLY_SCALAR, 32767},
        {"no limit: 16-bit clamp low", 0, on, -150, 150, 150, 250, 0, 0, 0, APPLY_SAFETY | APPLY_SCALAR,
         -32768},
        {"nothing selected", CH_REVERSE, on, 50, 10, 10, 50, 0, 100, 4000, 0, 4000},
    };
    // This has to come before the loop: the safety rows look up the HOLD sources in the values
    // that this run fills in.
    MIXER_CalcChannels();       // reads the switches
    s32 *values = MIXER_GetInputs();
    for (auto &c : cases) {
        Limit l;
        // Clearing the record leaves speed at 0, so no row is slowed.
        memset(&l, 0, sizeof(l));
        l.flags = c.flags;
        l.safetysw = c.safetysw;
        l.safetyval = c.safetyval;
        l.max = c.max;
        l.min = c.min;
        l.scalar = c.scalar;
        l.scalar_neg = c.scalar_neg;
        l.subtrim = c.subtrim;
        // Only the raw value of Ch2 is replaced; the switch readings beside it stay valid for
        // every row. The call below passes index 1, which is Ch2.
        values[CH2] = c.in;
        EXPECT_EQ(c.expect, MIXER_ApplyLimits(1, &l, values, NULL, c.apply)) << c.what;
    }
}

// Checks that a run takes its settings from the model's limit records, and that MIXER_GetLimit and
// MIXER_SetLimit reach the same records. Full aileron is 10000; reversed and with subtrim 50 it is
// -10000 + 500 = -9500.
TEST_F(MixerTest, ChannelsUseTheModelsLimits)
{
    Model.limits[0].flags = CH_REVERSE;
    Model.limits[0].subtrim = 50;
    stick(1, 10);
    store({mix(INP_AILERON, 0), mix(INP_AILERON, 1)});
    MIXER_CalcChannels();
    EXPECT_EQ(-9500, Channels[0]);
    EXPECT_EQ(10000, Channels[1]);
    // With only the safety step selected and no safety switch set, reverse and subtrim stay out
    // and the raw 10000 shows.
    EXPECT_EQ(10000, MIXER_GetChannel(0, APPLY_SAFETY));
    Limit l;
    MIXER_GetLimit(0, &l);
    EXPECT_EQ(50, l.subtrim);
    // An upper limit of 30 % cannot touch the negative output, so Ch2 still ends at -9500 once it
    // has this copy of Ch1's reverse and subtrim.
    l.max = 30;
    MIXER_SetLimit(1, &l);
    MIXER_CalcChannels();
    EXPECT_EQ(-9500, Channels[1]);
    // The fill pattern makes sure that the zeros checked below were written by MIXER_GetLimit and
    // were not there before.
    memset(&l, 0x55, sizeof(l));
    MIXER_GetLimit(16, &l);
    Limit zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(0, memcmp(&zero, &l, sizeof(l)));
    MIXER_SetLimit(16, &l);            // ignored: no record beyond channel 16
}

TEST_F(MixerTest, ServoSpeedOverRunsAndSafetyIsNotSlowed)
{
    // Speed 60: at most 500 per 5 ms run, so a 20000 swing takes 40 runs (200 ms).
    Model.limits[0].speed = 60;
    Model.limits[0].safetysw = INP_HOLD1;
    Model.limits[0].safetyval = 100;
    stick(1, 10);
    store({mix(INP_AILERON, 0)});
    start_mixer_clock();
    HEADLESS_Advance(5);
    EXPECT_EQ(500, Channels[0]);
    // 19 further runs make 20 in all: 20 x 500 = 10000, reached exactly.
    HEADLESS_Advance(19 * 5);
    EXPECT_EQ(10000, Channels[0]);
    stick(1, 0);
    HEADLESS_Advance(5);
    EXPECT_EQ(9500, Channels[0]);
    // 38 runs from 9500 cover 19000 and end at -9500, one step short of the target.
    HEADLESS_Advance(38 * 5);
    EXPECT_EQ(-9500, Channels[0]);
    HEADLESS_Advance(5);
    EXPECT_EQ(-10000, Channels[0]);
    stick(1, 10);
    HEADLESS_Advance(5);
    EXPECT_EQ(-9500, Channels[0]);
    // The previous output is -9500, so a slowed run would give -9000; reaching 10000 in one run
    // shows that safety bypasses the speed limit.
    gui.switches[EMU_SW_HOLD] = 1;     // safety: straight to its value
    HEADLESS_Advance(5);
    EXPECT_EQ(10000, Channels[0]);
    // Without previous outputs (the pages' trial values) there is nothing to slow from.
    s32 values[NUM_SOURCES] = {};
    values[CH1] = 8000;
    EXPECT_EQ(8000, MIXER_ApplyLimits(0, &Model.limits[0], values, NULL, APPLY_ALL & ~APPLY_SAFETY));
    // The step per run is speed x 10000 / 60 x 5 / 100 in integer arithmetic. Speed 1 gives 166 x
    // 5 / 100 = 8, and speed 250 gives 41666 x 5 / 100 = 2083.
    const struct { u8 speed; s32 step; } steps[] = {{1, 8}, {12, 100}, {250, 2083}};
    for (auto &s : steps) {
        Model.limits[0].speed = s.speed;
        // Starting from 0 with a target of 8000, which is beyond every step in the table, the
        // output equals the step itself.
        s32 prev[NUM_OUT_CHANNELS] = {};
        EXPECT_EQ(s.step, MIXER_ApplyLimits(0, &Model.limits[0], values, prev, APPLY_SPEED)) << (int)s.speed;
    }
}

// A virtual channel has no limit record, so NULL is passed even with every step selected. 40000
// comes through without the 16-bit clamp, but a trim on the virtual channel still counts: -5 x 100
// takes it to 39500.
TEST_F(MixerTest, VirtualChannelsSkipThePipeline)
{
    s32 values[NUM_SOURCES] = {};
    values[VIRT1] = 40000;
    EXPECT_EQ(40000, MIXER_ApplyLimits(DEST_VIRT(1), NULL, values, NULL, APPLY_ALL));
    Model.trims[0].src = VIRT1;
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = -5;
    EXPECT_EQ(39500, MIXER_ApplyLimits(DEST_VIRT(1), NULL, values, NULL, APPLY_ALL));
}

// ---- Trim values ----

TEST_F(MixerTest, TrimWeightsByStep)
{
    // Up to step 10 a count is worth step x 10, so step 9 with count -3 gives -270. The larger
    // steps listed, and the three-position switch, all weigh 100 per count like step 10. Step 0
    // gives 0 whatever the count.
    const struct { u8 step; s8 count; s32 value; } cases[] = {
        {1, 10, 100}, {9, -3, -270}, {10, 5, 500}, {11, 5, 500}, {55, -100, -10000},
        {99, 1, 100}, {150, 100, 10000}, {190, 7, 700}, {TRIM_SWITCH_3POS, -100, -10000}, {0, 50, 0},
    };
    Model.trims[2].src = INP_RUDDER;
    for (auto &c : cases) {
        Model.trims[2].step = c.step;
        Model.trims[2].value[0] = c.count;
        EXPECT_EQ(c.value, MIXER_GetTrimValue(2)) << "step " << (int)c.step;
    }
    // Index 6 has no trim record: the value reads 0 and the pointer is null, so a caller of
    // MIXER_GetTrim has to check it.
    EXPECT_EQ(0, MIXER_GetTrimValue(6));
    EXPECT_EQ(nullptr, MIXER_GetTrim(6));
}

TEST_F(MixerTest, TrimsReachSticksThroughApplyTrim)
{
    Model.trims[0].src = INP_AILERON;
    Model.trims[0].value[0] = 10;       // step 1: 10 x 0.1 % = 1 %
    Mixer trimmed = mix(INP_AILERON, 0);
    trimmed.flags |= MIXER_APPLY_TRIM;
    Mixer inverted = trimmed;
    // The inversion covers stick and trim together: -(2000 + 100) = -2100. Adding the trim after
    // inverting would give -1900.
    inverted.src |= SRC_INV_MASK;
    inverted.dest = 1;
    store({trimmed, inverted, mix(INP_AILERON, 2)});
    stick(1, 6);
    MIXER_CalcChannels();
    EXPECT_EQ(2100, Channels[0]);
    EXPECT_EQ(-2100, Channels[1]);
    EXPECT_EQ(2000, Channels[2]);       // no apply_trim
    EXPECT_EQ(1u, MIXER_SourceHasTrim(INP_AILERON));
    // The mixer pages ask with the mixer's source byte: an inverted source has the same trim.
    EXPECT_EQ(1u, MIXER_SourceHasTrim(INP_AILERON | SRC_INV_MASK));
    EXPECT_EQ(100, MIXER_TrimOfSource(INP_AILERON | SRC_INV_MASK));
    EXPECT_EQ(0u, MIXER_SourceHasTrim(INP_ELEVATOR));
    EXPECT_EQ(0u, MIXER_SourceHasTrim(0));
}

TEST_F(MixerTest, TrimFollowsItsStickWhenTheModeChanges)
{
    // Trim source 2 is the left vertical stick: elevator in mode 1, throttle in mode 2.
    Model.trims[0].src = 2;
    Model.trims[0].step = 10;
    Model.trims[0].value[0] = 3;
    Mixer ele = mix(INP_ELEVATOR, 0), thr = mix(INP_THROTTLE, 1);
    ele.flags |= MIXER_APPLY_TRIM;
    thr.flags |= MIXER_APPLY_TRIM;
    store({ele, thr});
    // The sticks are centred, so each output is the trim alone: 3 x 100 = 300, or 0 where the trim
    // does not apply.
    MIXER_CalcChannels();
    EXPECT_EQ(300, Channels[0]);
    EXPECT_EQ(0, Channels[1]);
    // The trim record is left as it is; the mode alone decides which function source 2 stands for,
    // and the next run follows it.
    Transmitter.mode = 2;
    MIXER_CalcChannels();
    EXPECT_EQ(0, Channels[0]);
    EXPECT_EQ(300, Channels[1]);
    EXPECT_EQ(1u, MIXER_SourceHasTrim(INP_THROTTLE));
}

TEST_F(MixerTest, ChannelTrimOffsetsOnlyItsChannelAfterItsMixers)
{
    Model.trims[1].src = CH3;
    Model.trims[1].step = 10;
    Model.trims[1].value[0] = 20;
    Model.limits[2].scalar = 50;       // the trim is scaled with the channel
    Mixer m = mix(INP_AILERON, 2);
    m.flags |= MIXER_APPLY_TRIM;
    store({m, mix(INP_AILERON, 3)});
    stick(1, 7);
    MIXER_CalcChannels();
    // The raw value excludes the channel trim, which joins in the pipeline ahead of scaling. The
    // mixer's own trim flag does not add it a second time.
    EXPECT_EQ(4000, raw(CH3));
    EXPECT_EQ((4000 + 2000) / 2, Channels[2]);
    EXPECT_EQ(4000, Channels[3]);
}

TEST_F(MixerTest, TrimSetSwitchSelectsTheValue)
{
    Model.trims[0].src = INP_AILERON;
    Model.trims[0].step = 10;
    Model.trims[0].sw = INP_FMOD0;
    Model.trims[0].value[0] = 1;
    Model.trims[0].value[1] = 2;
    Model.trims[1].src = INP_ELEVATOR;
    Model.trims[1].step = 10;
    Model.trims[1].sw = INP_SWA0;      // no extra switches fitted: every position reads off
    Model.trims[1].value[0] = 4;
    Model.trims[1].value[1] = 5;
    MIXER_CalcChannels();
    EXPECT_EQ(&Model.trims[0].value[0], MIXER_GetTrim(0));
    EXPECT_EQ(100, MIXER_GetTrimValue(0));
    EXPECT_EQ(400, MIXER_GetTrimValue(1));
    // MIXER_GetTrim follows the switch as last read by a run, hence the MIXER_CalcChannels after
    // the change.
    gui.switches[EMU_SW_FMODE] = 1;
    MIXER_CalcChannels();
    EXPECT_EQ(&Model.trims[0].value[1], MIXER_GetTrim(0));
    EXPECT_EQ(200, MIXER_GetTrimValue(0));
    // With no set switch the first value applies at once, without another run.
    Model.trims[0].sw = 0;
    EXPECT_EQ(100, MIXER_GetTrimValue(0));
}

// The channel pipeline as it was first written (one function for every caller, the trim searched
// for each channel), kept here only to show that the run's own pipeline gives the same outputs.
static s32 reference_pipeline(unsigned ch, const Limit *limit, const s32 *values, const s32 *previous,
                              unsigned flags)
{
    // 15 + ch is the channel's source number, used both for its raw value and to find its trim.
    // The trim is added first, so it is scaled and reversed with the channel, and a safety value
    // replaces it too.
    s32 v = values[15 + ch] + MIXER_TrimOfSource(15 + ch);
    int safety = 0;
    if ((flags & APPLY_SAFETY) && limit->safetysw) {
        s32 sw = values[SRC_NUM(limit->safetysw)];
        // A source at exactly 0 engages neither a plain nor an inverted switch.
        if ((SRC_IS_INV(limit->safetysw) ? -sw : sw) > 0) {
            v = limit->safetyval * 100;
            safety = 1;
        }
    }
    if (flags & APPLY_SCALAR) {
        // The sign is taken after trim and safety, so a negative safety value uses scalar_neg when
        // that is set.
        s32 s = (v < 0 && limit->scalar_neg) ? limit->scalar_neg : limit->scalar;
        v = v * s / 100;
    }
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE))
        v = -v;
    if (flags & APPLY_SUBTRIM)
        v += limit->subtrim * 100 / 10;
    if ((flags & APPLY_SPEED) && !safety && previous && limit->speed) {
        // The most the output may move in one 5 ms run; speed 60 gives 500.
        s32 step = ((limit->speed * 10000) / 60 * 5) / 100;
        s32 o = previous[ch];
        if (v - o > step)
            v = o + step;
        else if (v - o < -step)
            v = o - step;
    }
    if (flags & APPLY_LIMIT) {
        s32 hi = limit->max * 100, lo = -(s32)limit->min * 100;
        v = v > hi ? hi : v < lo ? lo : v;
    } else {
        // This clamp is needed only when the limits are off: an 8-bit percentage times 100 is at
        // most 25500, which fits 16 bits.
        v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
    }
    return v;
}

TEST_F(MixerTest, RunOutputsMatchThePipelineAsFirstWritten)
{
    // Each channel follows a PPM input through its own mix of every limit setting; channel trims
    // (one with a set switch) and a safety switch that flips now and then. Over a sweep of inputs
    // up to beyond the 16-bit range, every output of every run, and MIXER_GetChannel with the
    // steps the pages use, must equal the pipeline as first written.
    ppm({0, 0, 0, 0, 0, 0, 0, 0});
    for (unsigned c = 0; c < NUM_OUT_CHANNELS; c++) {
        Model.mixers[c] = mix((u8)(PPM1 + c % 8), (u8)c);
        Limit &l = Model.limits[c];
        l.flags = c % 2 ? CH_REVERSE : 0;
        // The channels cycle through no safety switch, a plain one and an inverted one.
        l.safetysw = c % 3 == 0 ? 0 : c % 3 == 1 ? INP_HOLD1 : (INP_HOLD0 | SRC_INV_MASK);
        l.safetyval = (s16)((int)c * 23 % 301 - 150);
        l.max = (u8)(60 + c * 13 % 191);
        l.min = (u8)(250 - c * 17 % 200);
        l.scalar = (u8)(1 + c * 37 % 250);
        l.scalar_neg = c % 4 == 0 ? 0 : (u8)(c * 29 % 251);
        l.subtrim = (s16)((int)c * 71 % 1001 - 500);
        l.speed = c % 5 == 0 ? 0 : (u8)(c * 41 % 256);
    }
    // Step 5 weighs 50 per count, so this trim shifts Ch4 by -2000 before scaling.
    Model.trims[0].src = CH1 + 3, Model.trims[0].step = 5, Model.trims[0].value[0] = -40;
    Model.trims[1].src = CH1 + 9, Model.trims[1].step = 20, Model.trims[1].value[0] = 70;
    Model.trims[1].sw = INP_HOLD0, Model.trims[1].value[1] = -100;
    Model.trims[2].src = CH1 + 9, Model.trims[2].value[0] = 100;   // hidden by trim 2
    u32 seed = 99;
    for (int run = 0; run < 3000; run++) {
        for (unsigned k = 0; k < 8; k++) {
            // The fixed seed repeats the same sequence on every run of the test, so a failure can
            // be reproduced. The shift drops the generator's low bits, which repeat with short
            // periods, and the result lies within -45000..45000.
            seed = seed * 1103515245u + 12345u;
            ppmChannels[k] = (s32)((seed >> 8) % 90001) - 45000;
        }
        if (run % 37 == 0)
            gui.switches[EMU_SW_HOLD]++;
        // Copied before the run because the run overwrites Channels, and the speed step needs the
        // outputs from before it.
        s32 previous[NUM_OUT_CHANNELS];
        for (unsigned c = 0; c < NUM_OUT_CHANNELS; c++)
            previous[c] = Channels[c];
        MIXER_CalcChannels();
        const s32 *values = MIXER_GetInputs();
        for (unsigned c = 0; c < NUM_OUT_CHANNELS; c++) {
            ASSERT_EQ(reference_pipeline(c, &Model.limits[c], values, previous, APPLY_ALL), Channels[c])
                << "Ch" << c + 1 << " run " << run << " from " << values[15 + c];
            // Between runs the latest outputs are the previous ones, so MIXER_GetChannel is
            // compared with a pipeline slowed from them, not from the copy taken before the run.
            s32 now[NUM_OUT_CHANNELS];
            for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
                now[i] = Channels[i];
            for (unsigned flags : {0x04u, 0x14u, 0xFFu})    // safety; safety and scaling; all
                ASSERT_EQ(reference_pipeline(c, &Model.limits[c], values, now, flags), MIXER_GetChannel(c, flags))
                    << "Ch" << c + 1 << " flags " << flags;
        }
    }
}
