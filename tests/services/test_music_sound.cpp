// The headless buzzer under the tunes: the tone table the desktop board plays and the tone chaining.
#include <math.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "support/tones.h"
#include "target.h"
#include "emu/headless/headless.h"

namespace {

TEST(MusicSound, ToneTableIsOneSinePeriod)
{
    int len = 0;
    SOUND_SetFrequency(1000, 50);
    const float *t = HEADLESS_ToneTable(&len);
    ASSERT_EQ(44, len);
    float peak = 0;
    for (int i = 0; i < len; i++)
        peak = fmaxf(peak, fabsf(t[i]));
    EXPECT_NEAR(0.5, peak, 0.002);
    EXPECT_FLOAT_EQ(0.0f, t[0]);
    EXPECT_NEAR(0.5 * sin(2 * M_PI * 11 / 44), t[11], 1e-6);

    struct Case {
        unsigned freq, volume;
        int len;
        float peak_max;
    } cases[] = {
        {0, 100, 250, 0.0f},        // a rest: silent whatever the volume
        {177, 100, 249, 1.0f},      // the lowest tone that fits the table
        {100, 100, 250, 1.0f},      // below the range: the longest table, never beyond it
        {7902, 100, 5, 1.0f},
        {50000, 100, 1, 0.0f},      // above the rate: one silent sample, no division by 0 later
        {1000, 200, 44, 1.0f},      // volume beyond 100 is clamped, so samples never clip
        {1000, 0, 44, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.freq) + " Hz vol " + std::to_string(c.volume));
        SOUND_SetFrequency(c.freq, c.volume);
        t = HEADLESS_ToneTable(&len);
        EXPECT_EQ(c.len, len);
        float p = 0;
        for (int i = 0; i < len; i++)
            p = fmaxf(p, fabsf(t[i]));
        EXPECT_LE(p, c.peak_max);
        if (c.peak_max > 0) {
            EXPECT_GT(p, 0.9f * c.peak_max);
        }
    }
}

TEST(MusicSound, ToneChainingAndStop)
{
    // A callback that returns 0 ends the sound after the current tone; SOUND_Stop cuts it at once.
    static int calls;
    calls = 0;
    HEADLESS_Reset();
    SOUND_SetFrequency(2000, 80);
    SOUND_Start(30, [] {
        calls++;
        SOUND_SetFrequency(3000, 80);
        return (u16)(calls < 2 ? 40 : 0);
    });
    HEADLESS_Advance(200);
    std::vector<Tone> expect = {{0, 2000, 80, 30, 30}, {30, 3000, 80, 40, 40}};
    EXPECT_EQ(expect, tones());
    EXPECT_EQ(2, calls);

    HEADLESS_ClearTones();
    SOUND_Start(100, nullptr);
    HEADLESS_Advance(25);
    SOUND_Stop();
    HEADLESS_Advance(200);
    expect = {{200, 3000, 80, 100, 25}};
    EXPECT_EQ(expect, tones());
    EXPECT_FALSE(HEADLESS_SoundActive());
}

} // namespace
