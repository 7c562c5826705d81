// The channel monitor, the range test, the USB page and the about page, driven through the buttons in
// virtual time on model 1 of the bundled image (DEVO on the CYRF6936, which has a power amplifier).
#include <string.h>
#include "test_model_fixture.h"
#include "config/tx.h"
#include "mixer/inputs.h"

namespace {

class SmallPages : public PageFixture {
protected:
    struct chantest_obj &chan() { return gui_objs.u.chantest; }
    struct chantest_page &cp() { return pagemem.chantest_page; }
    // The text a label shows now.
    static const char *text_of(struct guiLabel &l)
    {
        return l.strCallback ? l.strCallback(&l.header, l.cb_data) : (const char *)l.cb_data;
    }
    // Templates only on the output indexes listed (0-based), none on the others.
    static void template_only(std::initializer_list<int> outputs)
    {
        memset(Model.templates, MIXERTEMPLATE_NONE, sizeof(Model.templates));
        for (int o : outputs)
            Model.templates[o] = MIXERTEMPLATE_SIMPLE;
    }
};

// ---- Channel monitor ----

// Outputs with a template only (virtual channels included, in output order), two to a row.
TEST_F(SmallPages, ChannelMonitorShowsTheTemplatedOutputsTwoToARow)
{
    template_only({0, 1, 2, 3});
    Channels[0] = 10000;
    Channels[2] = -2599;        // truncated toward zero: -25
    open(PAGEID_CHANMON);
    expect_screen("chanmon_four");
    ASSERT_EQ(4, cp().num_bars);
    EXPECT_EQ(2, chan().scrollable.item_count);
    EXPECT_STREQ("100", text_of(chan().bar[0][0].value));
    EXPECT_STREQ("-25", text_of(chan().bar[1][0].value));

    template_only({15, 16, 25});        // Ch16, Virt1, Virt10
    open(PAGEID_CHANMON);
    ASSERT_EQ(3, cp().num_bars);
    const u8 want[] = {NUM_SOURCE_OUT_START + 15, NUM_SOURCE_VIRT_START, NUM_SOURCE_VIRT_START + 9};
    EXPECT_EQ(0, memcmp(want, cp().source, sizeof(want)));
}

// The refresh follows Channels for outputs and the mixer's source values for virtual channels, and
// redraws only what changed.
TEST_F(SmallPages, ChannelMonitorFollowsTheValues)
{
    template_only({0, 16});
    open(PAGEID_CHANMON);
    run(200);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&chan().bar[0][0].bar.header));
    Channels[0] = 12500;
    MIXER_GetInputs()[NUM_SOURCE_VIRT_START] = -5050;
    run(100);
    EXPECT_STREQ("125", text_of(chan().bar[0][0].value));
    EXPECT_STREQ("-50", text_of(chan().bar[0][1].value));
    expect_screen("chanmon_values");
}

// Right shows the fitted inputs ("<-" in the header), led by the PPM inputs in the "Extend" mode;
// Left goes back to the outputs; Right on the inputs and Left on the outputs do nothing.
TEST_F(SmallPages, ChannelMonitorSwitchesBetweenOutputsAndInputs)
{
    open(PAGEID_CHANMON);
    press(BUT_LEFT);
    EXPECT_EQ(CHANTEST_MIXER_OUTPUT, cp().type);
    press(BUT_RIGHT);
    ASSERT_EQ(CHANTEST_STICK_INPUT, cp().type);
    GUI_DrawScreen();
    expect_screen("chanmon_inputs");
    // hardware.ini fits two three-position switches: all 14 inputs.
    EXPECT_EQ(NUM_INPUTS, cp().num_bars);
    press(BUT_RIGHT);
    EXPECT_EQ(CHANTEST_STICK_INPUT, cp().type);

    Model.ppmin_mode = PPM_IN_SOURCE;
    Model.num_ppmin_channels = 3;
    CHAN_SetSwitchCfg("2x2");           // SW A and SW B with two positions each: 12 inputs
    press(BUT_LEFT);
    press(BUT_RIGHT);
    ASSERT_EQ(3 + 12, cp().num_bars);
    EXPECT_EQ(NUM_SOURCE_PPM_START, cp().source[0]);
    EXPECT_EQ(NUM_SOURCE_PPM_START + 2, cp().source[2]);
    EXPECT_EQ(INP_AILERON, cp().source[3]);
    press(BUT_LEFT);
    EXPECT_EQ(CHANTEST_MIXER_OUTPUT, cp().type);
    // Exit leaves the shared label style with the theme's default font, whatever a page set in it.
    labelDesc.font = Display.font[MICRO_FONT].font;
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    EXPECT_EQ(Display.font[DEFAULT_FONT].font, labelDesc.font);
}

// With more rows than fit, Down and Up move the rows by one, stopping at either end; values of rows
// that come into view are the current ones.
TEST_F(SmallPages, ChannelMonitorScrollsWithUpAndDown)
{
    template_only({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    open(PAGEID_CHANMON);
    struct guiScrollable &sc = chan().scrollable;
    ASSERT_EQ(8, sc.item_count);
    int shown = GUI_ScrollableVisibleRows(&sc);
    ASSERT_EQ(4, shown);
    Channels[15] = 3300;
    run(100);
    for (int i = 0; i < 6; i++)
        press(BUT_DOWN);
    EXPECT_EQ(8 - shown, GUI_ScrollableCurrentRow(&sc));
    EXPECT_STREQ("33", text_of(chan().bar[shown - 1][1].value));
    expect_screen("chanmon_scrolled");
    press(BUT_UP);
    EXPECT_EQ(8 - shown - 1, GUI_ScrollableCurrentRow(&sc));
    for (int i = 0; i < 6; i++)
        press(BUT_UP);
    EXPECT_EQ(0, GUI_ScrollableCurrentRow(&sc));
    EXPECT_EQ(PAGEID_CHANMON, PAGE_GetID());
}

// ---- Range test ----

TEST_F(SmallPages, RangeTestLowersAndRestoresThePower)
{
    Model.tx_power = TXPOWER_100mW;
    open(PAGEID_RANGE, 0);
    expect_screen("range_ready");
    press(BUT_ENTER);
    EXPECT_EQ((u32)TXPOWER_100uW, Model.tx_power);
    expect_screen("range_testing");
    press(BUT_ENTER);
    EXPECT_EQ((u32)TXPOWER_100mW, Model.tx_power);
    expect_screen("range_ready");

    // Leaving the page, and the power-off / low-battery hook, end a running test.
    press(BUT_ENTER);
    ASSERT_EQ((u32)TXPOWER_100uW, Model.tx_power);
    PAGE_Test();
    EXPECT_EQ((u32)TXPOWER_100mW, Model.tx_power);
    EXPECT_EQ(PAGEID_RANGE, PAGE_GetID());
    press(BUT_ENTER);
    ASSERT_EQ((u32)TXPOWER_100uW, Model.tx_power);
    press(BUT_EXIT);
    EXPECT_EQ((u32)TXPOWER_100mW, Model.tx_power);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    EXPECT_EQ(4, gui_objs.u.menu.scrollable.item_count) << "the main menu";

    // RANGE_test only acts on a change: a second start must not save the lowered power.
    open(PAGEID_RANGE, 0);
    RANGE_test(1);
    RANGE_test(1);
    RANGE_test(0);
    EXPECT_EQ((u32)TXPOWER_100mW, Model.tx_power);
}

// Without a power amplifier, or already at the lowest power, there is nothing to lower.
TEST_F(SmallPages, RangeTestRefusedWithoutAmplifierOrAtLowestPower)
{
    struct Case {
        u8 poweramp;
        u32 power;
    } cases[] = {{0, TXPOWER_150mW}, {0xFF, TXPOWER_100uW}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.power);
        Transmitter.module_poweramp = c.poweramp;
        Model.tx_power = c.power;
        open(PAGEID_RANGE, 0);
        expect_screen("range_impossible");
        press(BUT_ENTER);
        EXPECT_EQ(c.power, Model.tx_power);
        expect_screen("range_impossible");
    }
}

// ---- About ----

TEST_F(SmallPages, AboutPageShowsTheVersionAndReturnsOnExit)
{
    PAGE_ChangeByID(PAGEID_MENU, 0);
    open(PAGEID_ABOUT);
    expect_screen("about");
    EXPECT_STREQ(KestrelixVersion, text_of(gui_objs.u.about.version));
    press(BUT_ENTER);
    press(BUT_DOWN);
    EXPECT_EQ(PAGEID_ABOUT, PAGE_GetID());
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
}

// ---- Whole firmware: the USB page and the range test seen in the radio capture ----

class SmallPagesFirmware : public ::testing::Test {
protected:
    void SetUp() override { root.copy_image(); }
    int run(const std::string &script) { return kx_run(root, script, &output, &errors); }
    static std::string golden(const std::string &name)
    {
        return kx_source_dir() + "/tests/pages/golden/" + name + ".png";
    }
    TempRoot root;
    std::string output, errors;
};

// The scripts below mark the end of each stretch with "print usb" (no USB joystick here: "usb none").
std::vector<std::string> stretches(const std::string &out)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = out.find("usb none\n"); at != std::string::npos; at = out.find("usb none\n", from)) {
        parts.push_back(out.substr(from, at - from));
        from = at + 9;
    }
    return parts;
}

// The distinct power settings (for the CYRF6936: TX_CFG bits 0-2) of the packets of a stretch, in
// order, and how many packets it holds.
std::string powers(const std::string &part, int *count)
{
    std::string seen;
    *count = 0;
    for (size_t at = part.find(" pwr="); at != std::string::npos; at = part.find(" pwr=", at + 1)) {
        std::string p = part.substr(at + 5, part.find(' ', at + 1) - at - 5);
        if (seen.empty() || seen.substr(seen.rfind(' ') + 1) != p)
            seen += (seen.empty() ? "" : " ") + p;
        ++*count;
    }
    return seen;
}

// Model 1 transmits at 150mW (power setting 7); during the test every packet goes at 100uW (0), and
// once the page is left at 150mW again.
TEST_F(SmallPagesFirmware, RangeTestShowsInTheCapture)
{
    // To the transmitter menu's fourth row ("Range Test"); start the test, then end it by leaving.
    ASSERT_EQ(0, run("wait 4000\npress Enter\npress Down\npress Enter\n"
                     "press Down\npress Down\npress Down\npress Enter\nwait 200\nprint packets\nprint usb\n"
                     "press Enter\nwait 20\nprint packets\nprint usb\n"
                     "wait 1000\nprint packets\nprint usb\n"
                     "press Exit\nwait 20\nprint packets\nprint usb\n"
                     "wait 1000\nprint packets\nprint usb\n"))
        << errors;
    std::vector<std::string> parts = stretches(output);
    ASSERT_EQ(5u, parts.size()) << output.substr(0, 400);
    int n;
    EXPECT_EQ("7", powers(parts[0], &n));
    EXPECT_GT(n, 100);
    EXPECT_EQ("0", powers(parts[2], &n)) << "during the test";
    EXPECT_GT(n, 100);
    EXPECT_EQ("7", powers(parts[4], &n)) << "after it";
    EXPECT_GT(n, 100);
}

// Enter turns the drive on (the screen offers "Off" at once, while the firmware waits for the next
// press of Enter) and the next press and release turn it off; Exit returns to the main menu.
TEST_F(SmallPagesFirmware, UsbPageTurnsTheDriveOnUntilEnterAgain)
{
    ASSERT_EQ(0, run("wait 4000\npress Enter\npress Down\npress Down\npress Enter\nwait 200\n"
                     "expect-shot " + golden("usb_drive_off") + "\n"
                     "press Enter\nwait 500\nexpect-shot " + golden("usb_drive_on") + "\n"
                     // While the drive is on, no other button does anything.
                     "press Exit\nwait 200\nexpect-shot " + golden("usb_drive_on") + "\n"
                     "press Enter\nwait 200\nexpect-shot " + golden("usb_drive_off") + "\n"
                     "press Exit\nwait 200\nexpect-shot " + golden("main_menu_row3") + "\n"))
        << errors;
}

} // namespace
