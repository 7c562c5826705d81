// The protocol channel order (moving channel settings between protocols) and the standard mixer
// mode (fixed functions whose switch positions select ordinary mixers).
#include <vector>
#include "mixer/test_mixer_fixture.h"
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"

namespace {

// A model whose channels 1..5 each carry distinct, recognisable settings: channel i (0..4) has a
// mixer from source 1 + i at scalar 10 * (i + 1), template (i % 3) + 1, limit max 100 + i, safety (i % 3) + 1,
// logged bit on for even i, and references to it from a trim, a timer and layout elements.
void mark_channels(void)
{
    for (u8 i = 0; i < 5; i++) {
        Mixer &m = Model.mixers[i];
        memset(&m, 0, sizeof(m));
        m.src = (u8)(1 + (i % 4));
        m.dest = i;
        m.scalar = (s8)(10 * (i + 1));
        m.curve.type = CURVE_MIN_MAX;
        Model.templates[i] = (u8)((i % 3) + 1);
        Model.limits[i].max = (u8)(100 + i);
        Model.safety[NUM_SOURCE_OUT_START + i] = (u8)((i % 3) + 1);
        if (i % 2 == 0)
            Model.datalog_source[(46 + i) / 8] |= (u8)(1 << ((46 + i) % 8));
    }
    Model.trims[0].sw = CH1;
    Model.trims[1].sw = CH1 | SRC_INV_MASK;   // inverted references stay
    Model.timer[0].src = CH2;
    Model.timer[0].resetsrc = CH3;
    Model.elem[0].type = ELEM_TOGGLE;
    Model.elem[0].src = CH1;
    Model.elem[1].type = ELEM_SMALLBOX;
    Model.elem[1].src = 33;                   // box code of Ch1
    Model.elem[2].type = ELEM_BAR;
    Model.elem[2].src = 2;                    // bar code of Ch2
    Model.elem[3].type = ELEM_VTRIM;
    Model.elem[3].src = 1;                    // not a channel reference
    MIXER_SetMixers(NULL, 0);
}

// The scalar of the one mixer now feeding output channel ch, or 0 when none does.
int scalar_on(unsigned ch)
{
    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src; i++)
        if (Model.mixers[i].dest == ch)
            return Model.mixers[i].scalar;
    return 0;
}

int logged(unsigned value)
{
    return (Model.datalog_source[value / 8] >> (value % 8)) & 1;
}

} // namespace

TEST_F(MixerTest, RemapMovesEverySettingOfTheFirstFiveChannelsWithItsFunction)
{
    // where[i]: the channel that old channel i's settings must reach, worked out from the orders
    // (the function on old channel i sits at position where[i] of the new order).
    struct Case { const char *name; const u8 *old; unsigned proto; int where[5]; };
    const Case cases[] = {
        {"EATRG->AETRG", EATRG, 9, {1, 0, 2, 3, 4}},    // DEVO to Flysky: channels 1 and 2 swap
        {"AETRG->TAERG", AETRG, 5, {1, 2, 0, 3, 4}},    // to DSM2: 1->2, 2->3, 3->1
        {"EATRG->TAERG", EATRG, 5, {2, 1, 0, 3, 4}},    // ELE A T: E->ch3, A->ch2, T->ch1
        {"AETRG->AETRG", AETRG, 9, {0, 1, 2, 3, 4}},    // the same list: nothing moves
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CONFIG_ClearModel();
        mark_channels();
        Model.protocol = c.proto;
        RemapChannelsForProtocol(c.old);
        for (unsigned i = 0; i < 5; i++) {
            unsigned j = (unsigned)c.where[i];
            EXPECT_EQ((int)(10 * (i + 1)), scalar_on(j)) << "mixer of old channel " << i;
            EXPECT_EQ((i % 3) + 1, Model.templates[j]);
            EXPECT_EQ(100 + i, Model.limits[j].max);
            EXPECT_EQ((i % 3) + 1, Model.safety[NUM_SOURCE_OUT_START + j]);
            EXPECT_EQ(i % 2 == 0, logged(46 + j) == 1);
        }
        EXPECT_EQ(CH1 + c.where[0], Model.trims[0].sw);
        EXPECT_EQ(CH1 | SRC_INV_MASK, Model.trims[1].sw);
        EXPECT_EQ(CH1 + c.where[1], Model.timer[0].src);
        EXPECT_EQ(CH1 + c.where[2], Model.timer[0].resetsrc);
        EXPECT_EQ(CH1 + c.where[0], Model.elem[0].src);
        EXPECT_EQ(33 + c.where[0], Model.elem[1].src);
        EXPECT_EQ(1 + c.where[1], Model.elem[2].src);
        EXPECT_EQ(1, Model.elem[3].src);
        // The list stays sorted by destination.
        for (unsigned i = 1; i < NUM_MIXERS && Model.mixers[i].src; i++)
            EXPECT_LE(Model.mixers[i - 1].dest, Model.mixers[i].dest);
    }
}

TEST_F(MixerTest, RemapThereAndBackRestoresTheModelByteForByte)
{
    const struct { const u8 *from; unsigned there; const u8 *back_from; unsigned back; } trips[] = {
        {EATRG, 9, AETRG, 1},   // DEVO -> Flysky -> DEVO
        {AETRG, 5, TAERG, 9},   // Flysky -> DSM2 -> Flysky
        {EATRG, 5, TAERG, 1},   // DEVO -> DSM2 -> DEVO
    };
    for (auto &t : trips) {
        CONFIG_ClearModel();
        mark_channels();
        Model.protocol = t.back;
        std::vector<u8> before((u8 *)&Model, (u8 *)&Model + sizeof(Model));
        Model.protocol = t.there;
        RemapChannelsForProtocol(t.from);
        Model.protocol = t.back;
        RemapChannelsForProtocol(t.back_from);
        std::vector<u8> after((u8 *)&Model, (u8 *)&Model + sizeof(Model));
        EXPECT_TRUE(before == after) << "round trip via protocol " << t.there;
    }
}

TEST_F(MixerTest, RemapWithoutAnOrderChangesNothing)
{
    mark_channels();
    std::vector<u8> before((u8 *)&Model, (u8 *)&Model + sizeof(Model));
    Model.protocol = PROTOCOL_PPM;              // no order of its own
    RemapChannelsForProtocol(EATRG);
    Model.protocol = 9;
    RemapChannelsForProtocol(NULL);
    Model.protocol = 0;
    std::vector<u8> after((u8 *)&Model, (u8 *)&Model + sizeof(Model));
    EXPECT_TRUE(before == after);
}

TEST_F(MixerTest, StandardPresetDoesNothingInAdvancedMode)
{
    mark_channels();
    std::vector<u8> before((u8 *)&Model, (u8 *)&Model + sizeof(Model));
    STDMIXER_Preset();
    std::vector<u8> after((u8 *)&Model, (u8 *)&Model + sizeof(Model));
    EXPECT_TRUE(before == after);
    EXPECT_STREQ("Standard", STDMIXER_ModeName(1));
    EXPECT_STREQ("Advanced", STDMIXER_ModeName(0));
    EXPECT_STREQ("Advanced", STDMIXER_ModeName(7));
}

TEST_F(MixerTest, StandardPresetPutsThrottleWhereTheProtocolWantsIt)
{
    const struct { unsigned proto; u8 throttle; } cases[] = {{1, 2}, {5, 0}, {9, 2}, {0, 2}, {57, 2}};
    for (auto &c : cases) {
        CONFIG_ClearModel();
        Model.mixer_mode = MIXERMODE_STANDARD;
        Model.protocol = c.proto;
        STDMIXER_Preset();
        EXPECT_EQ(c.throttle, mapped_std_channels.throttle) << "protocol " << c.proto;
        EXPECT_EQ(DEST_VIRT(1), mapped_std_channels.aile);
        EXPECT_EQ(DEST_VIRT(3), mapped_std_channels.pitch);
        EXPECT_EQ(INP_FMOD0, mapped_std_channels.curve_sw);
        EXPECT_EQ(INP_HOLD0, mapped_std_channels.hold_sw);
    }
}

TEST_F(MixerTest, PitchRebuiltForAThreePositionSwitchKeepsTheHoldMixerLast)
{
    Transmitter.ignore_src = 0;                 // SW A fitted with three positions
    Model.mixer_mode = MIXERMODE_STANDARD;
    Model.protocol = 1;
    STDMIXER_Preset();
    const u8 pitch = DEST_VIRT(3);
    Mixer m0 = mix(INP_THROTTLE, pitch, MUX_REPLACE, 50);
    Mixer m1 = mix(INP_THROTTLE, pitch, MUX_REPLACE, 60, 0, INP_FMOD1);
    Mixer hold = mix(INP_THROTTLE, pitch, MUX_REPLACE, 70, 0, INP_HOLD0 | SRC_INV_MASK);
    Mixer list[] = {m0, m1, hold};
    ASSERT_EQ(1, MIXER_SetMixers(list, 3));
    mapped_std_channels.curve_sw = INP_SWA0;
    STDMIXER_SaveSwitches();
    Mixer got[8];
    ASSERT_EQ(4, MIXER_GetMixers(pitch, got, 8));
    EXPECT_EQ(0, got[0].sw);
    EXPECT_EQ(50, got[0].scalar);
    EXPECT_EQ(INP_SWA1, got[1].sw);
    EXPECT_EQ(60, got[1].scalar);
    EXPECT_EQ(INP_SWA2, got[2].sw);
    EXPECT_EQ(60, got[2].scalar);               // a copy of the position 1 mixer
    EXPECT_EQ(INP_HOLD0 | SRC_INV_MASK, got[3].sw);
    EXPECT_EQ(70, got[3].scalar);
}

TEST_F(MixerTest, SwitchesAreReadBackFromTheMixers)
{
    Model.mixer_mode = MIXERMODE_STANDARD;
    Model.protocol = 1;
    STDMIXER_Preset();
    Mixer rudd[] = {mix(INP_RUDDER, 3), mix(INP_RUDDER, 3, MUX_REPLACE, 50, 0, INP_HOLD1)};
    ASSERT_EQ(1, MIXER_SetMixers(rudd, 2));
    Model.limits[mapped_std_channels.throttle].safetysw = INP_FMOD1 | SRC_INV_MASK;
    STDMIXER_InitSwitches();
    EXPECT_EQ(INP_HOLD0, mapped_std_channels.rudd_dr_sw);
    EXPECT_EQ(INP_FMOD1, mapped_std_channels.hold_sw);
}

TEST_F(MixerTest, DualRateSwitchPositionSelectsTheRudderRate)
{
    // Rudder on Ch4 with a 100 % and a 50 % rate on FMODE; the switch picks the rate at run time.
    Model.mixer_mode = MIXERMODE_STANDARD;
    Model.protocol = 1;
    STDMIXER_Preset();
    Mixer rudd[] = {mix(INP_RUDDER, 3, MUX_REPLACE, 100), mix(INP_RUDDER, 3, MUX_REPLACE, 50)};
    ASSERT_EQ(1, MIXER_SetMixers(rudd, 2));
    STDMIXER_SaveSwitches();
    stick(4, 10);                               // rudder full
    for (int fmode = 0; fmode < 2; fmode++) {
        gui.switches[EMU_SW_FMODE] = fmode;
        MIXER_CalcChannels();
        EXPECT_EQ(fmode ? 5000 : 10000, Channels[3]) << "FMODE" << fmode;
    }
}

TEST_F(MixerTest, ChannelOrderByProtocolMovesThrottleHoldAndTemplates)
{
    Model.mixer_mode = MIXERMODE_STANDARD;
    Model.protocol = 1;                         // DEVO: throttle on Ch3
    STDMIXER_Preset();
    Model.limits[2].safetysw = INP_HOLD1;
    Model.limits[2].safetyval = -100;
    Model.timer[0].src = CH3;
    Model.templates[2] = MIXERTEMPLATE_SIMPLE;
    Model.templates[DEST_VIRT(10)] = MIXERTEMPLATE_SIMPLE;
    Mixer thr[] = {mix(INP_THROTTLE, 2)};
    ASSERT_EQ(1, MIXER_SetMixers(thr, 1));
    Mixer v10[] = {mix(INP_AILERON, DEST_VIRT(10))};
    ASSERT_EQ(1, MIXER_SetMixers(v10, 1));

    Model.protocol = 5;                         // DSM2: throttle on Ch1
    STDMIXER_SetChannelOrderByProtocol();
    EXPECT_EQ(0, mapped_std_channels.throttle);
    EXPECT_EQ(1, mapped_std_channels.actual_aile);
    EXPECT_EQ(2, mapped_std_channels.actual_elev);
    EXPECT_EQ(DEST_VIRT(1), mapped_std_channels.aile);
    EXPECT_EQ(INP_HOLD1, Model.limits[0].safetysw);
    EXPECT_EQ(-100, Model.limits[0].safetyval);
    EXPECT_EQ(0, Model.limits[2].safetysw);
    EXPECT_EQ(MIXERTEMPLATE_COMPLEX, Model.templates[0]);
    EXPECT_EQ(MIXERTEMPLATE_CYC1, Model.templates[1]);
    EXPECT_EQ(MIXERTEMPLATE_CYC2, Model.templates[2]);
    EXPECT_EQ(CH1, Model.timer[0].src);
    Mixer got[4];
    EXPECT_EQ(1, MIXER_GetMixers(0, got, 4));  // the throttle mixer followed
    EXPECT_EQ(0, MIXER_GetMixers(DEST_VIRT(10), got, 4));
}
