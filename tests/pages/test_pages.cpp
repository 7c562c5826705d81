// The page framework, the menus and the welcome page, driven through the navigation buttons in
// virtual time on the bundled theme.
#include <stdlib.h>
#include <string.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "screen/lcd_string.h"
#include "gui/gui.h"
#include "pages/pages.h"

namespace {

void expect_screen(const std::string &name)
{
    expect_golden_screen("pages", name);
}

class Pages : public UiTest {
protected:
    Pages()
    {
        press_ms = 100;
        settle_ms = 100;
    }
    // Starts the pages as start-up does and draws the first screen.
    void start()
    {
        PAGE_Init();
        GUI_DrawScreen();
    }
    // The main loop's page work: the page's periodic work and the screen refresh every 100 ms.
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            GUI_RefreshScreen();
        }
    }
    // Starts on the main page (the welcome page skipped).
    void start_on_main()
    {
        Transmitter.splash_delay = 0;
        start();
        ASSERT_EQ(PAGEID_MAIN, PAGE_GetID());
    }
};

TEST_F(Pages, TableNamesAndQuickPageValidity)
{
    struct { int id; const char *name; int valid; } cases[] = {
        {PAGEID_MAIN, "None", 1}, {PAGEID_MENU, "None", 1}, {PAGEID_MIXER, "Mixer", 0},
        {PAGEID_MODEL, "Model setup", 1}, {PAGEID_SETTIMER, "Set permanent timer", 1},
        {PAGEID_TELEMMON, "Telemetry monitor", 1}, {PAGEID_RANGE, "Range Test", 1},
        {PAGEID_ABOUT, "About Kestrelix", 1}, {PAGEID_SPLASH, "Welcome", 0},
        {17, "None", 1}, {-1, "None", 1}, {255, "None", 1},
    };
    for (auto &c : cases) {
        EXPECT_STREQ(c.name, PAGE_GetName(c.id)) << c.id;
        EXPECT_EQ(c.valid, PAGE_IsValid(c.id)) << c.id;
    }
    EXPECT_EQ(17, PAGE_GetNumPages());
    EXPECT_EQ(1, PAGE_GetStartPage());
}

TEST_F(Pages, ChangesAreRefusedWhileModalOrForUnknownIds)
{
    start_on_main();
    EXPECT_EQ(0, PAGE_SetModal(1));
    PAGE_ChangeByID(PAGEID_ABOUT, -1);
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
    EXPECT_EQ(1, PAGE_SetModal(0));
    EXPECT_EQ(0, PAGE_GetModal());
    for (int id : {-1, 17, 200}) {
        PAGE_ChangeByID(id, 0);
        EXPECT_EQ(PAGEID_MAIN, PAGE_GetID()) << id;
    }
    PAGE_ChangeByID(PAGEID_ABOUT, -1);
    EXPECT_EQ(PAGEID_ABOUT, PAGE_GetID());
}

TEST_F(Pages, ChangeRemovesTheOldPagesObjectsAndZeroesThem)
{
    start_on_main();
    press(BUT_ENTER);
    ASSERT_EQ(PAGEID_MENU, PAGE_GetID());
    ASSERT_NE(0, gui_objs.u.menu.name[3].header.flags);
    // The about page's own objects reuse the start of the union; the menu's row labels lie past them.
    PAGE_ChangeByID(PAGEID_ABOUT, -1);
    EXPECT_EQ(0, gui_objs.u.menu.name[3].header.flags);
    EXPECT_EQ(nullptr, gui_objs.u.menu.name[0].header.next);
}

// Standard mixer mode hides "Mixer" and "Trims"; the rows stay numbered one after the other.
TEST_F(Pages, ModelMenuRowsFollowTheMixerMode)
{
    struct { u32 mode; int rows; const char *golden; } cases[] = {
        {MIXERMODE_STANDARD, 5, "model_menu_standard"},
        {MIXERMODE_ADVANCED, 7, "model_menu_advanced"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.golden);
        Model.mixer_mode = c.mode;
        start_on_main();
        press(BUT_ENTER);
        press(BUT_ENTER);
        expect_screen(c.golden);
        EXPECT_EQ(c.rows, gui_objs.u.menu.scrollable.item_count);
        // The last row opens the last entry, "Main page config", in both modes.
        for (int i = 1; i < c.rows; i++)
            press(BUT_DOWN);
        press(BUT_ENTER);
        EXPECT_EQ(PAGEID_MAINCFG, PAGE_GetID());
    }
}

// Each row's entry is as high as the row and level with its number, so the highlight covers the row.
TEST_F(Pages, MenuRowsAreLineHighAndLevel)
{
    start_on_main();
    press(BUT_ENTER);
    int rows = gui_objs.u.menu.scrollable.item_count;
    ASSERT_EQ(4, rows);
    for (int r = 0; r < rows; r++) {
        const struct guiObject &idx = gui_objs.u.menu.idx[r].header, &name = gui_objs.u.menu.name[r].header;
        EXPECT_EQ(idx.box.y, name.box.y) << r;
        EXPECT_EQ(Display.metrics.line_height, name.box.height) << r;
        EXPECT_EQ(idx.box.height, name.box.height) << r;
    }
}

// The model menu remembered on its seventh row, then the model switched to standard mode (five rows).
TEST_F(Pages, RememberedRowBeyondAShorterMenuStillSelectsARow)
{
    start_on_main();
    press(BUT_ENTER);
    press(BUT_ENTER);
    for (int i = 0; i < 6; i++)
        press(BUT_DOWN);
    press(BUT_EXIT);
    Model.mixer_mode = MIXERMODE_STANDARD;
    press(BUT_ENTER);
    ASSERT_EQ(PAGEID_MENU, PAGE_GetID());
    EXPECT_EQ(5, gui_objs.u.menu.scrollable.item_count);
    ASSERT_NE(nullptr, GUI_GetSelected());
    press(BUT_ENTER);
    EXPECT_NE(PAGEID_MENU, PAGE_GetID());
}

// A menu flag naming a sub-menu that does not exist shows the main menu.
TEST_F(Pages, UnknownSubMenuFallsBackToTheMainMenu)
{
    start_on_main();
    PAGE_ChangeByID(PAGEID_MENU, 0x21);
    EXPECT_EQ(4, gui_objs.u.menu.scrollable.item_count);
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
}

TEST_F(Pages, ExitFromASubMenuPageReturnsToThatSubMenuAndRow)
{
    start_on_main();
    press(BUT_ENTER);
    press(BUT_DOWN);
    press(BUT_ENTER);            // transmitter menu
    press(BUT_DOWN);
    press(BUT_ENTER);            // "Channel monitor"
    ASSERT_EQ(PAGEID_CHANMON, PAGE_GetID());
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    press(BUT_ENTER);
    EXPECT_EQ(PAGEID_CHANMON, PAGE_GetID());
    press(BUT_EXIT);
    press(BUT_EXIT);             // to the main menu, on "Transmitter menu"
    press(BUT_ENTER);
    press(BUT_ENTER);
    EXPECT_EQ(PAGEID_CHANMON, PAGE_GetID());
}

TEST_F(Pages, RangeAndUsbPagesReturnToTheMainMenu)
{
    start_on_main();
    press(BUT_ENTER);
    press(BUT_DOWN);
    press(BUT_ENTER);
    for (int i = 0; i < 3; i++)
        press(BUT_DOWN);
    press(BUT_ENTER);
    ASSERT_EQ(PAGEID_RANGE, PAGE_GetID());
    press(BUT_EXIT);
    ASSERT_EQ(PAGEID_MENU, PAGE_GetID());
    press(BUT_EXIT);             // a sub-menu would go to the main menu, the main menu to the main page
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
}

// Quick pages by long press of Up (forward) and Down (backward) from the main page.
TEST_F(Pages, QuickPagesWalkTheFilledSlots)
{
    struct Case {
        u8 slots[NUM_QUICKPAGES];
        int button;
        int expect[3];          // page after each of three long presses
    } cases[] = {
        {{0, 0, 0, 0}, BUT_UP, {PAGEID_MAIN, PAGEID_MAIN, PAGEID_MAIN}},
        {{PAGEID_TIMER, 0, PAGEID_CHANMON, 0}, BUT_DOWN, {PAGEID_CHANMON, PAGEID_TIMER, PAGEID_MAIN}},
        {{PAGEID_TIMER, 0, PAGEID_CHANMON, 0}, BUT_UP, {PAGEID_TIMER, PAGEID_CHANMON, PAGEID_MAIN}},
        // The menu and ids beyond the table (a damaged model) count as empty.
        {{PAGEID_MENU, 250, 0, PAGEID_ABOUT}, BUT_UP, {PAGEID_ABOUT, PAGEID_MAIN, PAGEID_ABOUT}},
    };
    for (auto &c : cases) {
        start_on_main();
        memcpy(Model.quickpage, c.slots, sizeof(c.slots));
        for (int i = 0; i < 3; i++) {
            press(c.button, 600);
            EXPECT_EQ(c.expect[i], PAGE_GetID()) << "case slot0=" << (int)c.slots[0] << " step " << i;
        }
    }
}

// A long press that changed the page must not go on stepping through the ring while held.
TEST_F(Pages, LongPressHeldAcrossAPageChangeDoesNotRepeat)
{
    start_on_main();
    Model.quickpage[0] = PAGEID_TIMER;
    Model.quickpage[1] = PAGEID_CHANMON;
    press(BUT_UP, 2000);
    EXPECT_EQ(PAGEID_TIMER, PAGE_GetID());
}

// Exit held in a sub-menu goes up one level only: the page its press opened gets no long presses
// of that press.
TEST_F(Pages, ExitHeldInASubMenuGoesUpOneLevel)
{
    start_on_main();
    press(BUT_ENTER);
    press(BUT_ENTER);            // model menu
    ASSERT_EQ(7, gui_objs.u.menu.scrollable.item_count);
    press(BUT_EXIT, 600);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    EXPECT_EQ(4, gui_objs.u.menu.scrollable.item_count);
}

TEST_F(Pages, LongPressesAreNoQuickPagesAfterTheMenu)
{
    start_on_main();
    Model.quickpage[0] = PAGEID_TIMER;
    press(BUT_ENTER);
    press(BUT_UP, 700);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    PAGE_ChangeByID(PAGEID_CHANMON, -1);     // as the menu opens its pages
    press(BUT_UP, 700);
    EXPECT_EQ(PAGEID_CHANMON, PAGE_GetID());
}

TEST_F(Pages, WelcomePageLastsTheSplashDelay)
{
    Transmitter.splash_delay = 20;
    start();
    EXPECT_EQ(PAGEID_SPLASH, PAGE_GetID());
    expect_screen("welcome");
    run(2000);                   // the delay counts from the first periodic call, at 100 ms
    EXPECT_EQ(PAGEID_SPLASH, PAGE_GetID());
    run(200);
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
}

TEST_F(Pages, WelcomePageSkippedWithoutDelayAndLeftByAnyButton)
{
    Transmitter.splash_delay = 0;
    start();
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());

    for (int code : {BUT_LEFT, BUT_ENTER, BUT_EXIT}) {
        Transmitter.splash_delay = 50;
        start();
        run(300);
        press(code);
        EXPECT_EQ(PAGEID_MAIN, PAGE_GetID()) << code;
    }
}

TEST_F(Pages, WelcomePageWaitsBehindADialog)
{
    Transmitter.splash_delay = 5;
    start();
    GUI_CreateDialog(&gui_objs.dialog.dialog, 2, 5, 124, 54, NULL, NULL, NULL, dtOk, (void *)"Safety");
    run(2000);
    EXPECT_EQ(PAGEID_SPLASH, PAGE_GetID());
    DialogClose(&gui_objs.dialog.dialog.header, 1);
    run(800);
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
}

// An image as wide as the screen leaves no border and is not shown; the version text still is.
// A model file that could not be read is reported once over the welcome page; Enter closes the
// report and the pages go on.
TEST_F(Pages, UnreadableModelFileIsReportedOnce)
{
    CONFIG_SetReadFault("models/model1.ini");
    CONFIG_ReadModel(1);
    CONFIG_SetReadFault(NULL);
    Transmitter.splash_delay = 5;
    start();
    ASSERT_TRUE(GUI_IsModal());
    expect_screen("unreadable_model");
    press(BUT_ENTER);
    EXPECT_FALSE(GUI_IsModal());
    run(800);
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
    EXPECT_FALSE(GUI_IsModal());
    CONFIG_ReadModel(1);        // readable again: later starts show no report
    EXPECT_FALSE(CONFIG_ModelUnreadable());
}

TEST_F(Pages, WelcomeImageTooLargeIsLeftOut)
{
    std::string bmp(70 + 128 * 2 * 20, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    auto put32 = [&](size_t at, u32 v) { for (int i = 0; i < 4; i++) bmp[at + i] = (char)(v >> (8 * i)); };
    put32(2, (u32)bmp.size());
    put32(10, 70);
    put32(14, 56);
    put32(18, 128);
    put32(22, 20);
    bmp[26] = 1;
    bmp[28] = 16;
    for (size_t i = 70; i < bmp.size(); i++)
        bmp[i] = (char)0xff;
    root.write("media/splash.bmp", bmp);
    Transmitter.splash_delay = 10;
    start();
    expect_screen("welcome_no_image");
}

TEST_F(Pages, TelemetryStateWithoutSupport)
{
    char buf[40] = "untouched";
    EXPECT_EQ(0, PAGE_TelemStateCheck(buf, sizeof(buf)));
    EXPECT_STREQ("Telemetry\nis not supported", buf);
    char small[12];
    PAGE_TelemStateCheck(small, sizeof(small));
    EXPECT_STREQ("Telemetry\ni", small);
}

TEST_F(Pages, SaveMixerSetupCommitsTheChannelAndPlaysSaving)
{
    start_on_main();
    struct mixer_page *mp = &pagemem.mixer_page;
    memset(mp, 0, sizeof(*mp));
    mp->channel = 2;
    mp->num_mixers = 1;
    mp->cur_template = 1;
    mp->mixer[0].src = 1;
    mp->mixer[0].dest = 2;
    mp->mixer[0].scalar = 75;
    mp->limit.max = 120;
    mp->limit.min = 110;
    mp->limit.scalar = 100;
    HEADLESS_ClearTones();
    PAGE_SaveMixerSetup(mp);
    EXPECT_EQ(1u, MIXER_GetTemplate(2));
    struct Limit limit;
    MIXER_GetLimit(2, &limit);
    EXPECT_EQ(120, limit.max);
    EXPECT_EQ(110, limit.min);
    struct Mixer mixers[4];
    ASSERT_EQ(1, MIXER_GetMixers(2, mixers, 4));
    EXPECT_EQ(75, mixers[0].scalar);
    EXPECT_GT(HEADLESS_ToneCount(), 0);
}

TEST_F(Pages, TestRestartsOnlyTheRangePage)
{
    start_on_main();
    PAGE_Test();
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
    PAGE_ChangeByID(PAGEID_RANGE, 0);
    PAGE_Test();
    EXPECT_EQ(PAGEID_RANGE, PAGE_GetID());
}

// The whole firmware on a copy of the bundled image whose first model is edited: the menus and the
// quick pages follow what the model file says.
class PagesFirmware : public ::testing::Test {
protected:
    void SetUp() override { root.copy_image(); }
    // Rewrites models/model1.ini with every `from` replaced by `to`.
    void edit_model(const std::string &from, const std::string &to)
    {
        std::string text = root.read("models/model1.ini");
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        root.write("models/model1.ini", text);
    }
    // Runs a script from start-up; returns the exit status and keeps the error text.
    int run(const std::string &script)
    {
        std::string out;
        return kx_run(root, script, &out, &errors);
    }
    TempRoot root;
    std::string errors;
};

TEST_F(PagesFirmware, StandardMixerModeModelMenuHasFiveRows)
{
    edit_model("mixermode=Advanced", "mixermode=Standard");
    std::string golden = kx_source_dir() + "/tests/pages/golden/model_menu_standard.png";
    EXPECT_EQ(0, run("wait 4000\npress Enter\nwait 200\npress Enter\nwait 200\nexpect-shot " + golden + "\n"))
        << errors;
}

TEST_F(PagesFirmware, EmptyQuickPageSlotsReenterTheMainPage)
{
    edit_model("quickpage", "; quickpage");
    std::string golden = kx_source_dir() + "/tests/scripts/golden/main_page.png";
    EXPECT_EQ(0, run("wait 4000\npress Up 700\nwait 200\nexpect-shot " + golden + "\npress Down 700\nwait 200\n"
                     "expect-shot " + golden + "\n"))
        << errors;
}

} // namespace
