// Helpers of the GUI tests: the shared GUI fixture with the tunes the tests listen for, and
// golden-image comparison of the screen memory.
#pragma once
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "screen/lcd_string.h"
#include "gui/gui.h"

// Tunes the tests listen for (media/sound.ini of the test root).
#define KEY_TONE_HZ 440         // "key_pressing": a0
#define MAXLEN_TONE_HZ 1047     // "max_len": c2

// Compares the screen with tests/gui/golden/NAME.png (see expect_golden_screen).
inline void expect_screen(const std::string &name)
{
    expect_golden_screen("gui", name);
}

// Counts recorded tones of a frequency.
inline int tones_of(int freq)
{
    int n = 0;
    for (int i = 0; i < HEADLESS_ToneCount(); i++)
        n += HEADLESS_Tone(i)->freq == freq;
    return n;
}

class GuiTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        root.write("media/sound.ini", "[key_pressing]\na0=20\n[max_len]\nc2=60\n");
    }
};
