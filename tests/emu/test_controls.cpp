// The headless board's controls: each reaches exactly its own button, axis or switch counter, clamps
// positions, and ignores numbers outside the board.
#include <string.h>
#include <gtest/gtest.h>
#include "emu/emu.h"
#include "emu/headless/controls.h"
#include "emu/headless/headless.h"
#include "mixer/buttons.h"

TEST(HeadlessControls, ReachOnlyTheirOwnInputAndClamp)
{
    HEADLESS_Reset();
    HEADLESS_Press(BUT_ENTER);
    HEADLESS_Press(BUT_TRIM_LV_NEG);
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER) | BUTTON_MASK(BUT_TRIM_LV_NEG), gui.buttons);
    EXPECT_EQ(1, HEADLESS_IsHeld(BUT_ENTER));
    HEADLESS_Release(BUT_ENTER);
    EXPECT_EQ(BUTTON_MASK(BUT_TRIM_LV_NEG), gui.buttons);
    HEADLESS_ReleaseAll();
    EXPECT_EQ(0u, gui.buttons);

    // Axes are numbered from 1, so axis 4 lands in gui.analog[3]; positions stop at 0 and 10,
    // turning -3 into 0 and 14 into 10.
    struct { int axis, pos, want; } moves[] = {{1, 7, 7}, {4, -3, 0}, {10, 14, 10}};
    for (auto &m : moves) {
        HEADLESS_Move(m.axis, m.pos);
        EXPECT_EQ(m.want, gui.analog[m.axis - 1]) << m.axis;
    }
    HEADLESS_Flip(EMU_SW_FMODE, 2);
    // Position 9 is past the end and must be held at 5.
    HEADLESS_Flip(EMU_SW_HOLD, 9);
    EXPECT_EQ(2, gui.switches[EMU_SW_FMODE]);
    EXPECT_EQ(5, gui.switches[EMU_SW_HOLD]);

    // Taken after the valid moves, so a stray write by any call below shows up in the byte
    // comparison.
    EmuGui before;
    memcpy(&before, &gui, sizeof(gui));
    for (int bad : {-1, 0, 15, 33}) {
        HEADLESS_Press(bad);
        HEADLESS_Release(bad);
        EXPECT_EQ(0, HEADLESS_IsHeld(bad));
        // Axis 11 is tried in place of 15; the other numbers go in unchanged.
        HEADLESS_Move(bad == 15 ? 11 : bad, 3);
    }
    HEADLESS_Flip(-1, 1);
    // Counters are indexed from 0, so the count itself is the first index out of range.
    HEADLESS_Flip(EMU_NUM_SWITCH_COUNTERS, 1);
    EXPECT_EQ(0, memcmp(&before, &gui, sizeof(gui)));
}
