// A whole model (all 104 mixer slots, every mux and curve type, trims, limits and the swash plate)
// run for three runs from a cleared mixer at a few stick and switch positions. The expected
// outputs were worked out separately from the arithmetic rules, not from this code.
#include "mixer/test_mixer_fixture.h"
#include "mixer/test_mixer_model.h"

struct ModelCase {
    int pos[4];         // stick positions 0..10 of AIL, ELE, THR, RUD (mode 1)
    int hold, fmode;    // switch counters
    s32 ch[NUM_OUT_CHANNELS];
    s32 virt[NUM_VIRT_CHANNELS];
    int tones;          // beeps sounded over the three runs
};

TEST_F(MixerTest, FullModelGivesTheWorkedOutChannels)
{
    const ModelCase cases[] = {
        {{8, 3, 0, 6}, 0, 0,
         {-66, -5300, 84, 9000, 750, -8799, -600, 1620, 6, 1464, 5188, 2938, 10480, -26, 22, 120},
         {-62, -93, 66, 70, 3221, 6500, -97, -2127, -51, -4545}, 4},
        {{5, 5, 5, 5}, 1, 1,
         {-750, 1800, 80, 6704, 750, 4000, -1500, -39, 8, 509, 3224, 2116, 500, -29, 254, -226},
         {300, -42, 0, 17, 3085, 5500, -200, -2077, 47, 388}, 4},
        {{10, 0, 10, 2}, 1, 0,
         {-750, 600, 84, -325, 750, -5016, -2086, -39, -14, 965, 3224, 2745, 500, -50, -33, 19},
         {-33, -42, -35, -6888, -5866, 5500, -60, -2313, -47, -812}, 0},
    };
    for (auto &c : cases) {
        SetUp();
        ASSERT_EQ(NUM_MIXERS, build_full_model());
        for (int i = 0; i < 4; i++)
            stick(i + 1, c.pos[i]);
        gui.switches[EMU_SW_HOLD] = c.hold;
        gui.switches[EMU_SW_FMODE] = c.fmode;
        for (int run = 0; run < 3; run++)
            MIXER_CalcChannels();
        for (int i = 0; i < NUM_OUT_CHANNELS; i++)
            EXPECT_EQ(c.ch[i], Channels[i]) << "Ch" << i + 1 << " at AIL pos " << c.pos[0];
        for (int i = 0; i < NUM_VIRT_CHANNELS; i++)
            EXPECT_EQ(c.virt[i], raw(VIRT1 + i)) << "Virt" << i + 1 << " at AIL pos " << c.pos[0];
        EXPECT_EQ(c.tones, HEADLESS_ToneCount()) << "at AIL pos " << c.pos[0];
    }
}
