// The mixer on models read from their files: what a faulty mixer line leaves, and that running a
// loaded model never makes it count as edited.
#include "support/fixture.h"
#include "mixer/test_mixer_fixture.h"

namespace {

class MixerFileTest : public MixerTest {
protected:
    // Writes model 1 and loads it, as at start-up.
    void load(const char *text)
    {
        root.write("models/model1.ini", text);
        CONFIG_ReadModel(1);
        MIXER_Init();
    }
    TempRoot root;
};

TEST_F(MixerFileTest, MixerWhoseDestinationNamesNoChannelIsDroppedWhole)
{
    // The AIL mixer's destination is a stick: it must not land on Ch1 (index 0) and replace the
    // throttle there; its keys after the bad line are ignored and the next mixer takes its slot
    // with the slot defaults (scalar 100, trims on).
    load("[channel1]\ntemplate=complex\n[channel2]\ntemplate=complex\n"
         "[mixer]\nsrc=THR\ndest=Ch1\n"
         "[mixer]\nsrc=AIL\nscalar=50\ndest=AIL\ncurvetype=fixed\nscalar=40\n"
         "[mixer]\nsrc=ELE\ndest=Ch2\n");
    EXPECT_EQ(INP_THROTTLE, Model.mixers[0].src);
    EXPECT_EQ(INP_ELEVATOR, Model.mixers[1].src);
    EXPECT_EQ(1, Model.mixers[1].dest);
    EXPECT_EQ(100, Model.mixers[1].scalar);
    EXPECT_EQ(CURVE_NONE, Model.mixers[1].curve.type);
    EXPECT_EQ(0, Model.mixers[2].src);

    stick(INP_THROTTLE, 8);
    stick(INP_AILERON, 1);
    stick(INP_ELEVATOR, 3);
    MIXER_CalcChannels();
    EXPECT_EQ(6000, Channels[0]);
    EXPECT_EQ(-4000, Channels[1]);
}

TEST_F(MixerFileTest, BeepingLeavesTheLoadedModelUnchanged)
{
    // A beep at level 0 on Ch1, which follows the aileron stick: moving the stick across the
    // middle sounds it; the model must still read as unedited, or power-off rewrites its file.
    load("name=Beeper\n[channel1]\ntemplate=complex\n"
         "[mixer]\nsrc=AIL\ndest=Ch1\n"
         "[mixer]\nsrc=AIL\ndest=Ch1\nscalar=0\nmuxtype=beep\n");
    ASSERT_EQ(MUX_BEEP, MIXER_MUX(&Model.mixers[1]));
    ASSERT_FALSE(CONFIG_IsModelChanged());
    start_mixer_clock();
    for (int pos : {0, 3, 7, 10, 6, 2}) {
        stick(INP_AILERON, pos);
        HEADLESS_Advance(5);
    }
    EXPECT_EQ(2, HEADLESS_ToneCount());     // crossed the middle twice
    EXPECT_FALSE(CONFIG_IsModelChanged());
    EXPECT_EQ(0u, CONFIG_SaveModelIfNeeded());
}

} // namespace
