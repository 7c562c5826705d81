// The trim buttons in virtual time through the real button handler: steps, stops at the centre and
// the ends, long presses, the tones the headless board records, and trims working as switches.
#include <vector>
#include "mixer/test_mixer_fixture.h"
#include "mixer/buttons.h"

class TrimButtonTest : public MixerTest {
protected:
    void SetUp() override
    {
        MixerTest::SetUp();
        BUTTON_Init();
        // Trim 1 on the aileron: TRIMRH+ steps up, TRIMRH- down.
        Model.trims[0].src = INP_AILERON;
        Model.trims[0].pos = BUT_TRIM_RH_POS;
        Model.trims[0].neg = BUT_TRIM_RH_NEG;
        MIXER_RegisterTrimButtons();
        HEADLESS_Advance(1000);        // well clear of the start of the tone spacing
        HEADLESS_ClearTones();
    }
    // Holds (or releases) a button and lets the button handler run for ms milliseconds.
    static void run(int ms)
    {
        for (int i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
        }
    }
    static void down(int code) { gui.buttons |= BUTTON_MASK(code); }
    static void up(int code) { gui.buttons &= ~BUTTON_MASK(code); }
    // A short press (50 ms) and release, then a pause of 200 ms.
    static void press(int code)
    {
        down(code);
        run(50);
        up(code);
        run(200);
    }
    static s8 count(int trim = 0) { return *MIXER_GetTrim(trim); }
    static std::vector<u16> tones()
    {
        std::vector<u16> f;
        for (int i = 0; i < HEADLESS_ToneCount(); i++)
            f.push_back(HEADLESS_Tone(i)->freq);
        return f;
    }
};

TEST_F(TrimButtonTest, TenPressesOfStepOneAddOnePercent)
{
    Mixer m = mix(INP_AILERON, 0);
    m.flags |= MIXER_APPLY_TRIM;
    store({m});
    for (int i = 0; i < 10; i++)
        press(BUT_TRIM_RH_POS);
    EXPECT_EQ(10, count());
    MIXER_CalcChannels();
    EXPECT_EQ(100, Channels[0]);
    // Each step sounded 1300 Hz (away from the centre) for 100 ms at full volume.
    ASSERT_EQ(10, HEADLESS_ToneCount());
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(1300, HEADLESS_Tone(i)->freq);
        EXPECT_EQ(100, HEADLESS_Tone(i)->msec);
        EXPECT_EQ(100, HEADLESS_Tone(i)->volume);
    }
    press(BUT_TRIM_RH_NEG);
    EXPECT_EQ(9, count());
    EXPECT_EQ(1000, tones().back());   // toward the centre
}

TEST_F(TrimButtonTest, LongPressStopsAtTheCentreUntilPressedAgain)
{
    Model.trims[0].value[0] = -5;
    down(BUT_TRIM_RH_POS);
    run(100);
    EXPECT_EQ(-4, count());
    run(420);                          // the first long press (+9) stops at 0
    EXPECT_EQ(0, count());
    EXPECT_EQ((std::vector<u16>{1000, 3951}), tones());
    run(1000);                         // the repetition has ended
    EXPECT_EQ(0, count());
    EXPECT_EQ(2, HEADLESS_ToneCount());
    up(BUT_TRIM_RH_POS);
    run(50);
    EXPECT_EQ(0, count());             // a release changes nothing
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(1, count());
}

TEST_F(TrimButtonTest, LongPressRepeatsUpToTheEnd)
{
    Model.trims[0].value[0] = 82;
    down(BUT_TRIM_RH_POS);
    run(510);                          // press +1, long press +9
    EXPECT_EQ(92, count());
    run(100);                          // next long press stops at 100
    EXPECT_EQ(100, count());
    run(500);
    EXPECT_EQ(100, count());
    up(BUT_TRIM_RH_POS);
    run(50);
    press(BUT_TRIM_RH_POS);            // already at the end: stays, still sounds
    EXPECT_EQ(100, count());
    Model.trims[0].value[0] = -100;
    press(BUT_TRIM_RH_NEG);
    EXPECT_EQ(-100, count());
}

TEST_F(TrimButtonTest, StepSizesAndLargeStepTones)
{
    // Step 150 is shown as 60: each press adds 60; the second stops at 100.
    Model.trims[0].step = 150;
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(60, count());
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(100, count());
    EXPECT_EQ((std::vector<u16>{60 * 10 + 1000, 100 * 10 + 1000}), tones());
    press(BUT_TRIM_RH_NEG);
    press(BUT_TRIM_RH_NEG);            // from 40, -60 stops at the centre
    EXPECT_EQ(0, count());
    EXPECT_EQ(3951, tones().back());

    // Step 25 (2.5): a press moves 2, a long press 22.
    Model.trims[0].step = 25;
    press(BUT_TRIM_RH_NEG);
    EXPECT_EQ(-2, count());
    down(BUT_TRIM_RH_NEG);
    run(510);
    EXPECT_EQ(-26, count());
    EXPECT_EQ(26 * 10 + 1000, tones().back());
    up(BUT_TRIM_RH_NEG);
    run(50);
}

TEST_F(TrimButtonTest, StepTonesAreSpacedBy150Milliseconds)
{
    down(BUT_TRIM_RH_POS);
    run(20);
    up(BUT_TRIM_RH_POS);
    run(20);
    down(BUT_TRIM_RH_POS);
    run(20);
    up(BUT_TRIM_RH_POS);
    run(20);
    EXPECT_EQ(2, count());
    EXPECT_EQ(1, HEADLESS_ToneCount());   // the second step came 40 ms after the first
    run(100);
    press(BUT_TRIM_RH_POS);
    EXPECT_EQ(2, HEADLESS_ToneCount());
}

struct SwitchCase {
    u8 step;
    // Value after: pos press, pos release, neg press, neg release, neg press, neg release.
    s8 after[6];
};

TEST_F(TrimButtonTest, TrimsWorkingAsSwitches)
{
    const SwitchCase cases[] = {
        {TRIM_SWITCH_ONOFF, {100, 100, -100, -100, -100, -100}},
        {TRIM_SWITCH_TOGGLE, {-100, -100, 100, 100, -100, -100}},
        {TRIM_SWITCH_MOMENTARY, {100, -100, 100, -100, 100, -100}},
        {TRIM_SWITCH_3POS, {100, 0, -100, 0, -100, 0}},
    };
    for (auto &c : cases) {
        Model.trims[0].step = c.step;
        Model.trims[0].value[0] = 0;
        const int codes[] = {BUT_TRIM_RH_POS, BUT_TRIM_RH_NEG, BUT_TRIM_RH_NEG};
        for (int i = 0; i < 3; i++) {
            down(codes[i]);
            run(700);                  // long presses change nothing
            EXPECT_EQ(c.after[2 * i], count()) << "step " << (int)c.step << " press " << i;
            EXPECT_EQ(c.after[2 * i] * 100, MIXER_GetTrimValue(0));
            up(codes[i]);
            run(50);
            EXPECT_EQ(c.after[2 * i + 1], count()) << "step " << (int)c.step << " release " << i;
        }
    }
    EXPECT_EQ(0, HEADLESS_ToneCount());
}

TEST_F(TrimButtonTest, ThreePositionTrimDrivesAMixerLikeASwitch)
{
    Model.trims[0].step = TRIM_SWITCH_3POS;
    Model.trims[1].src = CH2;
    Model.trims[1].pos = BUT_TRIM_LV_POS;
    Model.trims[1].neg = BUT_TRIM_LV_NEG;
    Model.trims[1].step = TRIM_SWITCH_3POS;
    MIXER_RegisterTrimButtons();
    Mixer m = mix(INP_AILERON, 0);
    m.flags |= MIXER_APPLY_TRIM;
    Model.limits[1].max = Model.limits[1].min = 100;
    store({m, mix(0, 1)});
    Model.mixers[1].curve.type = CURVE_FIXED, Model.mixers[1].src = 1, Model.mixers[1].scalar = 0;
    const struct { int code; s32 ch; } steps[] = {
        {BUT_TRIM_RH_POS, 10000}, {BUT_TRIM_RH_NEG, -10000}, {BUT_TRIM_LV_POS, 10000},
        {BUT_TRIM_LV_NEG, -10000},
    };
    for (auto &s : steps) {
        int ch = s.code == BUT_TRIM_RH_POS || s.code == BUT_TRIM_RH_NEG ? 0 : 1;
        down(s.code);
        run(30);
        MIXER_CalcChannels();
        EXPECT_EQ(s.ch, Channels[ch]) << "button " << s.code;
        up(s.code);
        run(30);
        MIXER_CalcChannels();
        EXPECT_EQ(0, Channels[ch]) << "button " << s.code;
    }
}

TEST_F(TrimButtonTest, RegistrationFollowsTheModelsButtons)
{
    press(BUT_TRIM_LV_POS);            // no trim uses it
    EXPECT_EQ(0, count());
    Model.trims[0].pos = BUT_TRIM_LV_POS;
    press(BUT_TRIM_LV_POS);            // not registered for it yet
    EXPECT_EQ(0, count());
    MIXER_RegisterTrimButtons();
    MIXER_RegisterTrimButtons();       // registering again moves the one record
    press(BUT_TRIM_LV_POS);
    EXPECT_EQ(1, count());
    press(BUT_TRIM_RH_POS);            // the old button is no longer the trim's
    EXPECT_EQ(1, count());
    // The trim set switch decides which value steps.
    Model.trims[0].sw = INP_FMOD0;
    gui.switches[EMU_SW_FMODE] = 1;
    MIXER_CalcChannels();
    press(BUT_TRIM_LV_POS);
    EXPECT_EQ(1, Model.trims[0].value[0]);
    EXPECT_EQ(1, Model.trims[0].value[1]);
}
