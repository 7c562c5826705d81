// The fixture of the GUI and page tests: the board and the GUI as at start-up on a copy of the bundled
// image (transmitter defaults, the theme and its fonts, an empty model, the button scan, a cleared
// screen, no tones recorded), and buttons pressed through the board's controls in virtual time.
#pragma once
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/headless/controls.h"
#include "emu/headless/headless.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "screen/lcd_string.h"
#include "gui/gui.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.copy_image();
        HEADLESS_Reset();
        FONT_Reset();
        CONFIG_LoadTx();
        CONFIG_ReadDisplay();
        LCD_SetFont(Display.font[DEFAULT_FONT].font);
        LCD_SetFontColor(Display.font[DEFAULT_FONT].font_color);
        CONFIG_ClearModel();
        BUTTON_Init();
        GUI_Reset();
        GUI_HandleButtons(1);
        LCD_Clear(0);
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        HEADLESS_ReleaseAll();
        GUI_Reset();
        BUTTON_Init();
        FONT_Reset();
    }
    // What the main loop does in each millisecond besides the button scan (nothing by default).
    virtual void each_ms() {}
    // Runs the button scan (and each_ms) for ms milliseconds of virtual time.
    void run(int ms)
    {
        for (int i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
            each_ms();
        }
    }
    // Holds button `code` for ms (press_ms unless given), then releases it and runs settle_ms more.
    void press(int code) { press(code, press_ms); }
    void press(int code, int ms)
    {
        HEADLESS_Press(code);
        run(ms);
        HEADLESS_Release(code);
        run(settle_ms);
    }
    int press_ms = 50;
    int settle_ms = 10;
    TempRoot root;
};
