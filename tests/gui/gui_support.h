// Helpers of the GUI tests: a board with the bundled theme and fonts in a temporary root, button
// presses in virtual time, and golden-image comparison of the screen memory.
#pragma once
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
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

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.copy_image();
        root.write("media/sound.ini", "[key_pressing]\na0=20\n[max_len]\nc2=60\n");
        HEADLESS_Reset();
        FONT_Reset();
        CONFIG_ReadDisplay();
        LCD_SetFont(Display.font[DEFAULT_FONT].font);
        LCD_SetFontColor(Display.font[DEFAULT_FONT].font_color);
        Transmitter.volume = 10;
        BUTTON_Init();
        GUI_Reset();
        GUI_HandleButtons(1);
        LCD_Clear(0);
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        GUI_Reset();
        BUTTON_Init();
        FONT_Reset();
    }
    // Runs the button scan for ms milliseconds of virtual time.
    void run(int ms)
    {
        for (int i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
        }
    }
    // Holds button `code` (1..14) for ms, then releases it.
    void press(int code, int ms = 50)
    {
        gui.buttons |= BUTTON_MASK(code);
        run(ms);
        gui.buttons &= ~BUTTON_MASK(code);
        run(10);
    }
    TempRoot root;
};
