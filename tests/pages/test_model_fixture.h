// The fixture of the model, timer and trim page tests: the shared page-test set-up with model 1 of
// the bundled image loaded as start-up loads it, the page framework started on the main page, and
// the main loop's page work (periodic work and screen refresh every 100 ms) in virtual time.
#pragma once
#include <string>
#include "target.h"
#include "support/ui.h"
#include "support/screen.h"
#include "mixer/mixer.h"
#include "services/timer.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

class PageFixture : public UiTest {
protected:
    PageFixture()
    {
        press_ms = 50;
        settle_ms = 100;
    }
    void SetUp() override
    {
        UiTest::SetUp();
        PROTOCOL_Reset();
        load_model(1);
        PAGE_MenuReset();
        PAGE_TimerReset();
        PAGE_TrimReset();
        PAGE_ModelReset();
        Transmitter.splash_delay = 0;
        PAGE_Init();
    }
    void TearDown() override
    {
        PROTOCOL_DeInit();
        UiTest::TearDown();
    }
    // Loads model n as start-up does.
    void load_model(int n)
    {
        CONFIG_ReadModel((u8)n);
        MIXER_Init();
        TIMER_Init();
    }
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            GUI_RefreshScreen();
        }
    }
    // Opens a page as its menu entry does and draws the whole screen.
    void open(int page, int arg = -1)
    {
        PAGE_ChangeByID(page, (s8)arg);
        GUI_DrawScreen();
    }
    // Opens a page afresh: its remembered row forgotten, as on the first visit after start-up.
    void reopen(int page, int arg = -1)
    {
        PAGE_SetModal(0);
        PAGE_ChangeByID(PAGEID_MENU, 0);
        PAGE_TimerReset();
        PAGE_TrimReset();
        PAGE_ModelReset();
        open(page, arg);
    }
    using UiTest::press;
    void press_n(int code, int times)
    {
        for (int i = 0; i < times; i++)
            press(code);
    }
    void long_press(int code) { press(code, 700); }
    // The text the selected text selector shows.
    static const char *selected_text()
    {
        struct guiObject *obj = GUI_GetSelected();
        if (!obj || obj->Type != TextSelect)
            return "";
        struct guiTextSelect *ts = (struct guiTextSelect *)obj;
        return ts->ValueCB(obj, 0, ts->cb_data);
    }
    void expect_screen(const std::string &name) { expect_golden_screen("pages", name); }
};
