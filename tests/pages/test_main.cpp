// The main page, its config list, the layout editor and the toggle icons: golden screens of the bundled
// layouts with the controls moved (whole firmware runs), and the element rules on the page alone.
#include "protocol/protocol.h"
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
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
#include "screen/lcd_string.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "gui/gui.h"
#include "pages/pages.h"

namespace {

// The bundled model files' own layouts with every kind of control moved: sticks, trims and switches.
const char *const kMoveControls =
    "key q q q w w e r r r\n"
    "press TRIMLV+\nwait 50\npress TRIMLV+\nwait 50\npress TRIMLV+\nwait 50\n"
    "press TRIMRH-\nwait 50\npress TRIMRH-\nwait 50\n"
    "key x z\n"
    "wait 300\n";

// Whole firmware runs on a copy of the bundled image.
class MainFirmware : public ::testing::Test {
protected:
    void SetUp() override { root.copy_image(); }
    int run(const std::string &script)
    {
        std::string out;
        return kx_run(root, script, &out, &errors);
    }
    std::string golden(const std::string &name)
    {
        return kx_source_dir() + "/tests/pages/golden/" + name + ".png";
    }
    // Replaces the layout section of models/model1.ini by `layout`.
    void set_layout(const std::string &layout)
    {
        std::string text = root.read("models/model1.ini");
        size_t at = text.find("[gui-128x64]");
        ASSERT_NE(std::string::npos, at);
        size_t end = text.find("\n[", at + 1);
        text.replace(at, end == std::string::npos ? std::string::npos : end - at + 1, "[gui-128x64]\n" + layout);
        root.write("models/model1.ini", text);
    }
    TempRoot root;
    std::string errors;
};

TEST_F(MainFirmware, BundledModelsWithControlsMoved)
{
    for (int model = 1; model <= 3; model++) {
        SCOPED_TRACE(model);
        root.write("tx.ini", "current_model=" + std::to_string(model) + "\n");
        std::string name = "main_model" + std::to_string(model);
        EXPECT_EQ(0, run("wait 4000\nexpect-shot " + golden(name) + "\n" + kMoveControls + "expect-shot " +
                         golden(name + "_moved") + "\n"))
            << errors;
    }
}

// Every element kind, boxes of each source kind (a timer, a channel, telemetry that never arrives and
// so shows inverted, a virtual channel).
TEST_F(MainFirmware, LayoutWithEveryElementKind)
{
    set_layout("Small-box=0,11,Ch1\n"
               "Big-box=0,22,Timer1\n"
               "Small-box=0,37,TelemV1\n"
               "Small-box=0,48,Virt1\n"
               "Toggle=50,11,0,1,0,HOLD\n"
               "Toggle=59,11,1,2,0,FMODE\n"
               "Bargraph=51,25,Ch1\n"
               "Bargraph=57,25,Ch3\n"
               "V-trim=64,11,1\n"
               "H-trim=74,59,4\n"
               "Model=74,10\n"
               "Battery=74,49\n"
               "TxPower=101,49\n");
    EXPECT_EQ(0, run("wait 4000\nkey w w q\nwait 300\nexpect-shot " + golden("main_every_kind") + "\n")) << errors;
}

// Elements beyond the screen's edges and names of no known kind: the page, the config list and the
// editor draw the rest without faults.
TEST_F(MainFirmware, OffScreenAndUnknownElementsDrawWithoutFaults)
{
    set_layout("Small-box=100,58,Ch1\n"
               "Gauge=10,10,Ch2\n"
               "Big-box=300,200,Timer1\n"
               "Model=120,60\n"
               "Bargraph=127,63,Ch1\n"
               "H-trim=500,500,1\n"
               "V-trim=2,9,1\n"
               "Toggle=126,62,1,1,1,HOLD\n"
               "Battery=511,1\n");
    EXPECT_EQ(0, run("wait 4000\nkey e e\nwait 300\nexpect-shot " + golden("main_off_screen") +
                     "\npress Enter\nwait 200\npress Enter\nwait 200\n"
                     "press Up\nwait 100\npress Enter\nwait 200\npress Enter 1000\nwait 200\n"
                     "press Down\nwait 100\npress Down\nwait 100\npress Exit\nwait 200\n"))
        << errors;
}

// The page on its own: the firmware's records set up as start-up does, the main loop's slow tick by hand.
class MainPage : public ::testing::Test {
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
        CONFIG_ReadModel(1);
        MIXER_Init();
        TIMER_Init();
        TELEMETRY_Init();
        TGLICO_Reset();
        MAINPAGE_ConfigReset();
        PAGE_MenuReset();
        BUTTON_Init();
        GUI_Reset();
        GUI_HandleButtons(1);
        LCD_Clear(0);
        Transmitter.splash_delay = 0;
    }
    void TearDown() override
    {
        GUI_Reset();
        BUTTON_Init();
        FONT_Reset();
    }
    void start()
    {
        MIXER_CalcChannels();
        PAGE_Init();
        GUI_DrawScreen();
    }
    void tick()
    {
        MIXER_CalcChannels();
        PAGE_Event();
        GUI_RefreshScreen();
    }
    void run(int ms)
    {
        for (int i = 0; i < ms; i++) {
            HEADLESS_Advance(1);
            BUTTON_Handler();
            if (HEADLESS_Now() % 100 == 0)
                tick();
        }
    }
    void press(int code, int ms = 100)
    {
        gui.buttons |= BUTTON_MASK(code);
        run(ms);
        gui.buttons &= ~BUTTON_MASK(code);
        run(100);
    }
    // A window key pressed and released (the stick and switch keys of the key map).
    void key(char c)
    {
        EMU_KeyDown(c, c, 0);
        EMU_KeyUp(c, c, 0);
    }
    void clear_layout()
    {
        memset(Model.elem, 0, sizeof(Model.elem));
        memset(Model.quickpage, 0, sizeof(Model.quickpage));
    }
    void open_config()
    {
        PAGE_ChangeByID(PAGEID_MAINCFG, -1);
        tick();
    }
    struct LayoutElem elem(unsigned type, int x, int y, u8 src)
    {
        struct LayoutElem e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.x = (u32)x;
        e.y = (u32)y;
        e.src = src;
        return e;
    }
    // Whether any object on the screen is waiting to be redrawn.
    int dirty_objects()
    {
        int n = 0;
        for (int i = 0; i < NUM_ELEMS; i++) {
            struct guiObject *obj = &gui_objs.u.mainpage.elem[i].box.header;
            n += (obj->flags & OBJ_USED) && GUI_ObjectNeedsRedraw(obj);
        }
        return n;
    }
    TempRoot root;
};

TEST_F(MainPage, RefreshRedrawsOnlyTheObjectsWhoseValueChanged)
{
    start();
    tick();
    EXPECT_EQ(0, dirty_objects());
    tick();
    EXPECT_EQ(0, dirty_objects()) << "nothing changed, nothing to redraw";
    // The throttle moves: the Ch3 box (element 2) changes, the timer boxes and trims do not.
    key('q');
    MIXER_CalcChannels();
    PAGE_Event();
    EXPECT_EQ(1, dirty_objects());
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&gui_objs.u.mainpage.elem[2].box.header));
}

TEST_F(MainPage, BatteryTextKeepsStillWithinOneStepUp)
{
    struct { int mv; const char *shown; } steps[] = {
        {4000, " 4.00V"}, {4010, " 4.00V"}, {4020, " 4.02V"}, {4010, " 4.01V"}, {1000, "-.--V"},
    };
    clear_layout();
    Model.elem[0] = elem(ELEM_BATTERY, 0, 20, 0);
    HEADLESS_SetVoltage(4000);
    start();
    for (auto &s : steps) {
        SCOPED_TRACE(s.mv);
        HEADLESS_SetVoltage((u16)s.mv);
        run(2100);
        struct guiLabel *label = &gui_objs.u.mainpage.elem[0].box;
        EXPECT_STREQ(s.shown, label->strCallback(&label->header, label->cb_data));
    }
}

TEST_F(MainPage, BatteryBelowTheAlarmIsInverted)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_BATTERY, 0, 20, 0);
    Transmitter.batt_alarm = 4000;
    HEADLESS_SetVoltage(4100);
    start();
    run(2100);
    EXPECT_NE(STYLE_INVERTED, gui_objs.u.mainpage.elem[0].box.desc.style);
    HEADLESS_SetVoltage(3900);
    run(2100);
    EXPECT_EQ(STYLE_INVERTED, gui_objs.u.mainpage.elem[0].box.desc.style);
}

TEST_F(MainPage, TimerBoxTurnsNegativeAtOnceWithinTheSameSecond)
{
    clear_layout();
    Model.timer[0].type = TIMER_PERMANENT;
    TIMER_Init();
    Model.elem[0] = elem(ELEM_BIGBOX, 10, 20, 1);
    TIMER_SetValue(0, 500);
    start();
    struct guiLabel *label = &gui_objs.u.mainpage.elem[0].box;
    EXPECT_EQ(Display.font[BIGBOX_FONT].font, label->desc.font);
    EXPECT_EQ(Display.font[BIGBOX_FONT].style, label->desc.style);
    TIMER_SetValue(0, -500);
    PAGE_Event();
    EXPECT_EQ(Display.font[BIGBOXNEG_FONT].style, label->desc.style);
    EXPECT_EQ(-500, pagemem.main_page.elem[0]);
}

TEST_F(MainPage, TelemetryBoxInvertedUntilValuesArrive)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_SMALLBOX, 10, 20, 4 + TELEMID_DEVO_VOLT1);
    start();
    struct guiLabel *label = &gui_objs.u.mainpage.elem[0].box;
    PAGE_Event();
    EXPECT_EQ(Display.font[SMALLBOXNEG_FONT].style, label->desc.style);
    // A reading of the same value as shown (0) turns the box back all the same.
    TELEMETRY_SetValue(TELEMID_DEVO_VOLT1, 0);
    PAGE_Event();
    EXPECT_EQ(Display.font[SMALLBOX_FONT].style, label->desc.style);
}

TEST_F(MainPage, ModelIconTakesItsOwnSizeClippedAtTheScreen)
{
    // An 80 x 50 16-bit bitmap.
    std::string bmp(54 + 80 * 50 * 2, '\0');
    auto put32 = [&](int at, u32 v) { for (int i = 0; i < 4; i++) bmp[at + i] = (char)(v >> (8 * i)); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, (u32)bmp.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, 80);
    put32(22, 50);
    bmp[26] = 1;
    bmp[28] = 16;
    root.write("modelico/big.bmp", bmp);
    strcpy(Model.icon, "modelico/big.bmp");
    struct LayoutElem e = elem(ELEM_MODELICO, 100, 30, 0);
    u16 x, y, w, h;
    ASSERT_EQ(1, GetWidgetLoc(&e, &x, &y, &w, &h));
    EXPECT_EQ(28, w);
    EXPECT_EQ(34, h);
    Model.icon[0] = 0;
    ASSERT_EQ(1, GetWidgetLoc(&e, &x, &y, &w, &h));
    EXPECT_EQ(52, w) << "the type's icon has the default size";
    struct LayoutElem unknown = elem(12, 10, 10, 0);
    EXPECT_EQ(0, GetWidgetLoc(&unknown, &x, &y, &w, &h));
}

TEST_F(MainPage, ElementGroupsCountBoxesAndTrimsTogether)
{
    clear_layout();
    u8 types[] = {ELEM_BIGBOX, ELEM_VTRIM, ELEM_SMALLBOX, ELEM_HTRIM, ELEM_TOGGLE, ELEM_SMALLBOX};
    for (unsigned i = 0; i < sizeof(types); i++)
        Model.elem[i] = elem(types[i], 10, 10 + i, 1);
    EXPECT_EQ(3, elem_get_count(ELEM_SMALLBOX));
    EXPECT_EQ(2, elem_get_count(ELEM_HTRIM));
    EXPECT_EQ(5, elem_rel_to_abs(ELEM_BIGBOX, 2));
    EXPECT_EQ(-1, elem_rel_to_abs(ELEM_TOGGLE, 1));
    EXPECT_EQ(1, elem_abs_to_rel(3));
    EXPECT_EQ(2, MAINPAGE_FindNextElem(ELEM_SMALLBOX, 1));
    // The first free element ends the layout, whatever follows it.
    Model.elem[7] = elem(ELEM_TOGGLE, 5, 5, 1);
    EXPECT_EQ(-1, MAINPAGE_FindNextElem(ELEM_TOGGLE, 5));
}

TEST_F(MainPage, ToggleIconCodesAcrossTheStrips)
{
    // Strips of 6, 12, 7 and 10 icons.
    EXPECT_EQ(35, get_toggle_icon_count());
    EXPECT_EQ(1, get_next_icon(0));
    EXPECT_EQ(0x40, get_next_icon(5)) << "after strip 0's last icon comes strip 1's first";
    EXPECT_EQ(0xc9, get_next_icon(0xc8));
    EXPECT_EQ(-1, get_next_icon(0xc9));
    struct ImageProps img;
    TGLICO_GetImage(&img, 0x43);
    EXPECT_STREQ("media/toggle1.bmp", img.file);
    EXPECT_EQ(24, img.x_off);
    TGLICO_GetImage(&img, 0x06);    // past strip 0's six icons
    EXPECT_STREQ("media/toggle0.bmp", img.file);
    EXPECT_EQ(0, img.x_off);
}

TEST_F(MainPage, ToggleShowsTheIconOfTheSwitchPosition)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_TOGGLE, 10, 20, INP_FMOD0);
    Model.elem[0].extra[0] = 0;         // position 0: nothing
    Model.elem[0].extra[1] = 0x42;      // position 1: strip 1, icon 2
    start();
    tick();
    struct guiImage *img = &gui_objs.u.mainpage.elem[0].image;
    EXPECT_TRUE(img->header.flags & OBJ_HIDDEN);
    key('z');
    tick();
    EXPECT_FALSE(img->header.flags & OBJ_HIDDEN);
    EXPECT_STREQ("media/toggle1.bmp", img->file);
    EXPECT_EQ(16, img->x_off);
}

// An image clears a pixel around its box when it is drawn: a toggle that changes its icon must not
// leave a gap in the frames of the elements that touch it, before or after it in the layout (the
// bundled layouts put the trim bars one pixel below their toggles).
TEST_F(MainPage, ToggleIconChangeKeepsTheNeighboursWhole)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_HTRIM, 8, 59, 3);            // below the toggle, before it in the layout
    Model.elem[1] = elem(ELEM_TOGGLE, 8, 48, INP_HOLD0);
    Model.elem[1].extra[0] = 1;
    Model.elem[1].extra[1] = 2;
    Model.elem[2] = elem(ELEM_BAR, 16, 30, 1);             // right of the toggle, after it
    Model.trims[2].src = INP_AILERON;
    start();
    tick();
    const int trim_top = ink_count(8, 59, 49, 1), bar_left = ink_count(16, 30, 1, 24);
    ASSERT_EQ(49, trim_top);
    ASSERT_EQ(24, bar_left);
    for (int flip = 0; flip < 2; flip++) {
        SCOPED_TRACE(flip);
        key('x');
        tick();
        EXPECT_EQ(trim_top, ink_count(8, 59, 49, 1)) << "the trim bar's top edge";
        EXPECT_EQ(bar_left, ink_count(16, 30, 1, 24)) << "the bar's left edge";
    }
}

TEST_F(MainPage, AddingABigBoxToAnEmptyLayoutCentresIt)
{
    clear_layout();
    start();
    open_config();
    // Rows: four quick pages, the add row, "Load"; the first quick-page selector is selected.
    for (int i = 0; i < 4; i++)
        press(BUT_DOWN);
    press(BUT_RIGHT);                   // "Small-box" -> "Big-box"
    press(BUT_DOWN);                    // the "Add" button
    press(BUT_ENTER);
    EXPECT_EQ(ELEM_BIGBOX, Model.elem[0].type);
    EXPECT_EQ(40u, Model.elem[0].x);
    EXPECT_EQ(30u, Model.elem[0].y);
    EXPECT_FALSE(ELEM_USED(Model.elem[1]));
    // The add row stays selected: another press adds another.
    press(BUT_ENTER);
    EXPECT_EQ(ELEM_BIGBOX, Model.elem[1].type);
}

TEST_F(MainPage, AFullLayoutAddsNothing)
{
    for (int i = 0; i < NUM_ELEMS; i++)
        Model.elem[i] = elem(ELEM_BATTERY, 1, 1 + i, 0);
    struct Model before = Model;
    start();
    open_config();
    // Skip to the add row: 27 element rows and four quick pages above it.
    for (int i = 0; i < NUM_ELEMS + 4 + 1; i++)
        press(BUT_DOWN);
    press(BUT_ENTER);
    EXPECT_EQ(0, memcmp(&before, &Model, sizeof(Model)));
}

TEST_F(MainPage, DeletingTheOnlyElementLeavesAnEmptyLayout)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_SMALLBOX, 10, 20, 1);
    start();
    open_config();
    press(BUT_LEFT);                    // Timer1 -> None
    press(BUT_LEFT);                    // None -> Delete
    EXPECT_EQ(0xff, Model.elem[0].src);
    press(BUT_ENTER);
    EXPECT_FALSE(ELEM_USED(Model.elem[0]));
    EXPECT_EQ(PAGEID_MAINCFG, PAGE_GetID());
}

TEST_F(MainPage, DeleteGoesBackToNoneOnTheRight)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_BAR, 10, 20, 0);
    start();
    open_config();
    press(BUT_LEFT);
    EXPECT_EQ(0xff, Model.elem[0].src);
    press(BUT_RIGHT);
    EXPECT_EQ(0, Model.elem[0].src);
    press(BUT_RIGHT);
    EXPECT_EQ(1, Model.elem[0].src) << "Ch1";
}

TEST_F(MainPage, BoxSourcesSkipTelemetryTheProtocolDoesNotSend)
{
    clear_layout();
    Model.protocol = PROTOCOL_NONE;             // no telemetry at all
    PROTOCOL_Load();
    Model.elem[0] = elem(ELEM_SMALLBOX, 10, 20, 4);
    start();
    open_config();
    press(BUT_RIGHT);
    EXPECT_EQ(33, Model.elem[0].src) << "Timer4 -> Ch1";
    press(BUT_LEFT);
    EXPECT_EQ(4, Model.elem[0].src);
}

TEST_F(MainPage, QuickPageSelectorNeverOffersMixerOrWelcome)
{
    clear_layout();
    start();
    open_config();
    std::vector<int> seen;
    for (int i = 0; i < 18; i++) {
        press(BUT_RIGHT);
        seen.push_back(Model.quickpage[0]);
    }
    for (int id : seen) {
        EXPECT_NE(PAGEID_MIXER, id);
        EXPECT_NE(PAGEID_SPLASH, id);
    }
    EXPECT_EQ(PAGEID_USB, seen.back()) << "the last page it offers";
    EXPECT_EQ(PAGEID_MODEL, seen[1]) << "from None, Mixer is stepped over";
    for (int i = 0; i < 18; i++)
        press(BUT_LEFT);
    EXPECT_EQ(PAGEID_MENU, Model.quickpage[0]) << "stops at None";
}

TEST_F(MainPage, ToggleIconChooserSetsAndRevertsIcons)
{
    clear_layout();
    Model.elem[0] = elem(ELEM_TOGGLE, 10, 20, INP_HOLD0);
    Model.elem[0].extra[0] = 1;
    start();
    open_config();
    press(BUT_ENTER);                   // the "Toggle1" button
    ASSERT_EQ(1, PAGE_GetModal());
    expect_golden_screen("pages", "toggle_chooser");
    press(BUT_DOWN);                    // edit position 1
    press(BUT_RIGHT);                   // the icon after the first one (code 1)
    press(BUT_RIGHT);                   // code 2
    press(BUT_ENTER);
    EXPECT_EQ(1, Model.elem[0].extra[0]);
    EXPECT_EQ(2, Model.elem[0].extra[1]);
    // Revert: the top selectable object before the grid.
    gui.buttons = 0;
    GUI_SetSelected(&gui_objs.u.tglico.revert.header);
    press(BUT_ENTER);
    EXPECT_EQ(0, Model.elem[0].extra[1]);
    press(BUT_EXIT);
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ(PAGEID_MAINCFG, PAGE_GetID());
}

// The chooser needs a switch to name in its header: a toggle without one, or whose source byte is the
// "Delete" mark (one step left of "None"), keeps the list.
TEST_F(MainPage, ToggleWithoutASourceOpensNoChooser)
{
    for (u8 src : {(u8)0, (u8)0xff}) {
        SCOPED_TRACE(src);
        clear_layout();
        Model.elem[0] = elem(ELEM_TOGGLE, 10, 20, src);
        start();
        open_config();
        press(BUT_ENTER);               // the "Toggle1" button
        EXPECT_EQ(0, PAGE_GetModal());
        EXPECT_EQ(Button, GUI_GetSelected()->Type) << "still the list's Toggle1 button";
        GUI_Reset();
        GUI_HandleButtons(1);
    }
}

TEST_F(MainPage, BundledLayoutFiles)
{
    for (const char *name : {"default", "telem", "timers"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(1, CONFIG_ReadLayout((std::string("layout/") + name + ".ini").c_str()));
        LCD_Clear(0);
        start();
        tick();
        expect_golden_screen("pages", std::string("main_layout_") + name);
        GUI_Reset();
        GUI_HandleButtons(1);
    }
}

} // namespace
