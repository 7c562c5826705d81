// A fixture for the model, timer and trim pages: the bundled image in a temporary root, the theme,
// the transmitter settings and a model loaded as start-up does, and the page framework on the main
// page; buttons are pressed in virtual time through the button scan.
#pragma once
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"
#include "services/timer.h"
#include "gui/gui.h"
#include "pages/pages.h"

class PageFixture : public ::testing::Test {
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
        BUTTON_Init();
        GUI_Reset();
        GUI_HandleButtons(1);
        load_model(1);
        PAGE_MenuReset();
        PAGE_TimerReset();
        PAGE_TrimReset();
        Transmitter.splash_delay = 0;
        PAGE_Init();
        LCD_Clear(0);
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        GUI_Reset();
        BUTTON_Init();
        FONT_Reset();
    }
    // Loads model n as start-up does.
    void load_model(int n)
    {
        CONFIG_ReadModel((u8)n);
        MIXER_Init();
        TIMER_Init();
    }
    // Opens a page as its menu entry does and draws the whole screen.
    void open(int page, int arg = -1)
    {
        PAGE_ChangeByID(page, (s8)arg);
        GUI_DrawScreen();
    }
    // Runs the main loop's page work for ms milliseconds: the button scan every pass, the page's
    // periodic work and the screen refresh every 100 ms.
    void run(int ms)
    {
        for (int i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
            if (HEADLESS_Now() % 100 == 0) {
                PAGE_Event();
                GUI_RefreshScreen();
            }
        }
    }
    // Holds button `code` for ms, then releases it and lets the screen catch up.
    void press(int code, int ms = 50)
    {
        gui.buttons |= BUTTON_MASK(code);
        run(ms);
        gui.buttons &= ~BUTTON_MASK(code);
        run(100);
    }
    void press_n(int code, int times)
    {
        for (int i = 0; i < times; i++)
            press(code);
    }
    void long_press(int code) { press(code, 700); }
    // The text a selected text selector shows.
    static const char *selected_text()
    {
        struct guiObject *obj = GUI_GetSelected();
        if (!obj || obj->Type != TextSelect)
            return "";
        struct guiTextSelect *ts = (struct guiTextSelect *)obj;
        return ts->ValueCB(obj, 0, ts->cb_data);
    }
    void expect_screen(const std::string &name) { expect_golden_screen("pages", name); }
    TempRoot root;
};
