// The backlight dimmer, seen through the level the headless board records.
#include <string.h>
#include "support/fixture.h"
#include "target.h"
#include "config/tx.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "mixer/buttons.h"
#include "services/autodimmer.h"

namespace {

// Checks when the backlight dimmer lowers and restores the level, on a virtual clock. SetUp zeroes
// Transmitter, sets level 5, a 20 s period and dim level 1, and starts the buttons before the
// dimmer. Each step of run advances 100 ms, handles the buttons and then updates the dimmer, so a
// held button and the dimmer's answer fall in the same step. The tests set gui.buttons and read
// gui.backlight.
class DimmerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        memset(&Transmitter, 0, sizeof(Transmitter));
        Transmitter.brightness = 5;
        Transmitter.auto_dimmer.timer = 20000;
        Transmitter.auto_dimmer.dimvalue = 1;
        BUTTON_Init();
        BACKLIGHT_Brightness(Transmitter.brightness);
        AUTODIMMER_Init();
    }

    static void run(u32 ms)
    {
        for (u32 t = 0; t < ms; t += 100) {
            HEADLESS_Advance(100);
            BUTTON_Handler();
            AUTODIMMER_Update();
        }
    }

    static unsigned on_press(u32 button, u8 flags, void *data)
    {
        (void)button;
        (void)flags;
        ++*(int *)data;
        return 1;
    }
};

TEST_F(DimmerTest, DimsAfterItsTimeAndAPressRestoresAndIsDelivered)
{
    int presses = 0;
    buttonAction action;
    BUTTON_RegisterCallback(&action, BUTTON_MASK(BUT_ENTER), BUTTON_PRESS, on_press, &presses);
    run(19900);
    EXPECT_EQ(5, gui.backlight);
    run(100);
    EXPECT_EQ(1, gui.backlight);
    gui.buttons = BUTTON_MASK(BUT_ENTER);
    run(100);
    EXPECT_EQ(5, gui.backlight);
    EXPECT_EQ(1, presses);              // the press that woke the screen still reached the page
    gui.buttons = 0;
    // The press came at 20100 ms, so 19900 ms more ends at 40000 and the dimming is due at 40100,
    // counted from the press and not from the release.
    run(19900);                         // the period counts again from the press
    EXPECT_EQ(5, gui.backlight);
    run(100);
    EXPECT_EQ(1, gui.backlight);
}

TEST_F(DimmerTest, NeverActsWithoutATimeOrADarkerLevel)
{
    struct Case {
        u32 timer;
        u8 brightness, dimvalue;
    } cases[] = {{0, 5, 1}, {20000, 5, 5}, {20000, 3, 8}, {20000, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.timer);
        // Each case needs a fresh clock and dimmer, so SetUp runs again before the case's own
        // values replace the defaults.
        SetUp();
        Transmitter.auto_dimmer.timer = c.timer;
        Transmitter.brightness = c.brightness;
        Transmitter.auto_dimmer.dimvalue = c.dimvalue;
        BACKLIGHT_Brightness(c.brightness);
        run(60000);
        gui.buttons = BUTTON_MASK(BUT_UP);
        run(100);
        EXPECT_EQ(c.brightness, gui.backlight);
    }
}

} // namespace
