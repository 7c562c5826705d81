// The mixer pages driven through the navigation buttons on the bundled image's first model (a
// DEVO plane: Ch1..Ch5 ELE, AIL, THR, RUD, FMODE1 with "Simple" templates): screens, what each
// editor stores in the model and when, and what leaving without saving keeps.
#include <string.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "support/screen.h"
#include "support/ui.h"
#include "emu/headless/controls.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"
#include "screen/lcd_string.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "pages/mixer_page.h"

namespace {

class MixerPages : public UiTest {
public:
    MixerPages()
    {
        press_ms = 100;
        settle_ms = 100;
    }
    void SetUp() override
    {
        UiTest::SetUp();
        CONFIG_ReadModel(1);
        MIXER_Init();
        MIXPAGE_Reset();
        Transmitter.splash_delay = 0;
        PAGE_Init();
    }
    void TearDown() override
    {
        PAGE_SetModal(0);
        UiTest::TearDown();
    }
    // Opens the mixer page and draws it.
    void open()
    {
        PAGE_ChangeByID(PAGEID_MIXER, 0);
        ASSERT_EQ(PAGEID_MIXER, PAGE_GetID());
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
    using UiTest::press;
    using UiTest::run;
    void presses(int code, int n)
    {
        for (int i = 0; i < n; i++)
            press(code);
    }
    void hold(int code) { press(code, 700); }
    // The text the selected object shows.
    static std::string selected_text()
    {
        struct guiObject *obj = GUI_GetSelected();
        if (!obj)
            return "(none)";
        if (obj->Type == TextSelect) {
            auto *s = (struct guiTextSelect *)obj;
            return s->ValueCB(obj, 0, s->cb_data);
        }
        if (obj->Type == Button) {
            auto *b = (struct guiButton *)obj;
            return b->strCallback ? b->strCallback(obj, b->cb_data) : (const char *)b->cb_data;
        }
        return "(other)";
    }
    // From the list on channel 1's name: opens channel 1's template editor (on the template selector).
    void open_ch1_template()
    {
        open();
        press(BUT_DOWN);
        ASSERT_EQ("Simple", selected_text());
        press(BUT_ENTER);
        ASSERT_EQ("Simple", selected_text());
    }
    // In the template editor: from the template selector past "Save" to the body's first row.
    void to_body() { presses(BUT_DOWN, 2); }
    int mixers_of(int ch, struct Mixer *out)
    {
        return MIXER_GetMixers(ch, out, MIXER_PAGE_MAX_MIXERS);
    }
};

void expect_screen(const std::string &name)
{
    expect_golden_screen("pages", name);
}

TEST_F(MixerPages, ChannelListScreen)
{
    open();
    expect_screen("mixer_list");
    EXPECT_EQ(6 + NUM_VIRT_CHANNELS, gui_objs.u.mixer.u.list.scrollable.item_count);
    // Past the sixth output channel come the virtual channels, each a rename button.
    presses(BUT_DOWN, 12);
    EXPECT_EQ("Virt1", selected_text());
    expect_screen("mixer_list_virtual");
}

// Each editor's screen, reached by keys from the list.
TEST_F(MixerPages, EditorScreens)
{
    struct Case {
        const char *golden;
        void (*keys)(MixerPages *t);
    } cases[] = {
        {"mixer_limits", [](MixerPages *t) { t->open(); t->press(BUT_ENTER); }},
        {"mixer_simple", [](MixerPages *t) { t->open_ch1_template(); }},
        {"mixer_expo_dr", [](MixerPages *t) { t->open_ch1_template(); t->press(BUT_RIGHT); }},
        {"mixer_complex", [](MixerPages *t) { t->open_ch1_template(); t->presses(BUT_RIGHT, 2); }},
        {"mixer_curve_expo", [](MixerPages *t) {
             t->open_ch1_template();
             t->to_body();
             t->press(BUT_DOWN);                       // Curve
             t->presses(BUT_RIGHT, CURVE_EXPO);
             t->press(BUT_ENTER);
             t->presses(BUT_DOWN, 1);                  // Pos/Neg -> Value
             t->presses(BUT_RIGHT, 30);
         }},
        {"mixer_curve_points", [](MixerPages *t) {
             t->open_ch1_template();
             t->to_body();
             t->press(BUT_DOWN);
             t->presses(BUT_RIGHT, CURVE_5POINT);
             t->press(BUT_ENTER);
             t->presses(BUT_DOWN, 2);                  // Smooth, Point -> Value
             t->presses(BUT_RIGHT, 40);
         }},
        {"mixer_reorder_channels", [](MixerPages *t) { t->open(); t->hold(BUT_RIGHT); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.golden);
        SetUp();
        c.keys(this);
        expect_screen(c.golden);
        TearDown();
    }
}

TEST_F(MixerPages, ChannelNames)
{
    struct { u32 protocol; u32 type; unsigned ch; u8 reverse; u8 cyclic; const char *name; } cases[] = {
        {PROTOCOL_DEVO, MODELTYPE_PLANE, 0, 0, 0, "1-ELE"},
        {PROTOCOL_DEVO, MODELTYPE_PLANE, 4, 0, 0, "5-HOLD"},
        {PROTOCOL_DEVO, MODELTYPE_PLANE, 1, 1, 0, "!2-AIL"},
        {PROTOCOL_DEVO, MODELTYPE_PLANE, 5, 1, 0, "!Ch6"},
        {PROTOCOL_NONE, MODELTYPE_PLANE, 0, 0, 0, "Ch1"},
        {PROTOCOL_NONE, MODELTYPE_PLANE, 7, 0, 0, "Ch8"},
        {PROTOCOL_NONE, MODELTYPE_PLANE, 16, 0, 0, "Virt1"},
        {PROTOCOL_NONE, MODELTYPE_HELI, 16, 0, 1, "CYC-AIL"},
        {PROTOCOL_NONE, MODELTYPE_HELI, 18, 0, 1, "CYC-COL"},
        {PROTOCOL_NONE, MODELTYPE_HELI, 19, 0, 1, "Virt4"},
        {PROTOCOL_NONE, MODELTYPE_PLANE, 16, 0, 1, "Virt1"},     // only a heli shows the swash inputs
    };
    char buf[16];
    for (auto &c : cases) {
        Model.protocol = c.protocol;
        Model.type = c.type;
        Model.limits[c.ch < NUM_OUT_CHANNELS ? c.ch : 0].flags = c.reverse ? CH_REVERSE : 0;
        Model.templates[5] = c.cyclic ? MIXERTEMPLATE_CYC1 : MIXERTEMPLATE_NONE;
        EXPECT_STREQ(c.name, MIXPAGE_ChanName(buf, c.ch)) << c.ch;
    }
}

// The list of an 8-channel model without a fixed channel order: Ch1..Ch8, then Virt1..Virt10.
TEST_F(MixerPages, EightChannelModelListsItsChannelsThenTheVirtualOnes)
{
    Model.protocol = PROTOCOL_NONE;
    Model.num_channels = 8;
    open();
    ASSERT_EQ(18, gui_objs.u.mixer.u.list.scrollable.item_count);
    std::string names;
    for (int r = 0; r < 18; r++) {
        names += selected_text() + " ";
        press(BUT_DOWN);
        if (r < 17)
            press(BUT_DOWN);
    }
    EXPECT_EQ("Ch1 Ch2 Ch3 Ch4 Ch5 Ch6 Ch7 Ch8 Virt1 Virt2 Virt3 Virt4 Virt5 Virt6 Virt7 Virt8 Virt9 Virt10 ",
              names);
}

// The limits editor: each edit reaches the model on the next tick, "Revert" puts the opening state
// back, and the rows show their values as the pilot reads them.
TEST_F(MixerPages, LimitsAreAppliedLiveAndRevertRestores)
{
    Model.limits[0].min = 100;
    Model.limits[0].subtrim = -5;
    Model.limits[0].scalar = 80;
    struct Limit before = Model.limits[0];
    open();
    press(BUT_ENTER);
    EXPECT_EQ("Normal", selected_text());
    press(BUT_RIGHT);
    EXPECT_EQ("Reversed", selected_text());
    EXPECT_TRUE(Model.limits[0].flags & CH_REVERSE);           // applied by the tick within the press
    presses(BUT_DOWN, 4);
    EXPECT_EQ("-100", selected_text());                        // min limit: the stored magnitude negated
    presses(BUT_LEFT, 2);
    EXPECT_EQ(102, Model.limits[0].min);
    presses(BUT_DOWN, 2);
    EXPECT_EQ("80", selected_text());                          // negative scale 0 shows the positive one
    press(BUT_RIGHT);
    EXPECT_EQ("81", selected_text());
    EXPECT_EQ(81, Model.limits[0].scalar_neg);
    press(BUT_LEFT);                                           // back to the positive scale: stored as 0
    EXPECT_EQ("80", selected_text());
    EXPECT_EQ(0, Model.limits[0].scalar_neg);
    presses(BUT_DOWN, 2);
    EXPECT_EQ("-0.5", selected_text());                        // sub-trim of minus five tenths
    // "Revert" is the header's button, above the list.
    struct guiObject *revert = &gui_objs.u.mixer.u.limits.revert.header;
    GUI_SetSelected(revert);
    press(BUT_ENTER);
    EXPECT_EQ(0, memcmp(&before, &Model.limits[0], sizeof(before)));
    press(BUT_EXIT);
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ("1-ELE", selected_text());
}

// Safety value is 0 and fixed while no safety source is set; the fail-safe value needs its flag.
TEST_F(MixerPages, LimitsRowsThatDependOnAnother)
{
    open();
    press(BUT_ENTER);
    press(BUT_DOWN);
    EXPECT_EQ("Off", selected_text());
    press(BUT_RIGHT);
    EXPECT_EQ("Off", selected_text());
    press(BUT_ENTER);
    EXPECT_EQ("0", selected_text());
    press(BUT_RIGHT);
    EXPECT_EQ(1, Model.limits[0].failsafe);
    EXPECT_TRUE(Model.limits[0].flags & CH_FAILSAFE_EN);
    press(BUT_DOWN);
    press(BUT_DOWN);
    EXPECT_EQ("0", selected_text());
    press(BUT_RIGHT);
    EXPECT_EQ(0, Model.limits[0].safetyval);
    press(BUT_UP);
    press(BUT_RIGHT);                                          // safety: AIL
    EXPECT_EQ("AIL", selected_text());
    press(BUT_DOWN);
    hold(BUT_RIGHT);                                           // long press: steps of 5
    EXPECT_EQ(0, Model.limits[0].safetyval % 5);
    EXPECT_GT(Model.limits[0].safetyval, 0);
    press(BUT_UP);
    press(BUT_LEFT);                                           // no safety source again
    press(BUT_DOWN);
    EXPECT_EQ("0", selected_text());
    EXPECT_EQ(0, Model.limits[0].safetyval);
}

// An edit made less than a tick before Exit still reaches the model.
TEST_F(MixerPages, LimitEditJustBeforeExitIsKept)
{
    open();
    press(BUT_ENTER);
    HEADLESS_Press(BUT_RIGHT);
    run(20);
    HEADLESS_Release(BUT_RIGHT);
    run(20);
    HEADLESS_Press(BUT_EXIT);
    run(20);
    EXPECT_TRUE(Model.limits[0].flags & CH_REVERSE);
    HEADLESS_Release(BUT_EXIT);
    run(100);
}

// Template, source, scale and curve edits reach the model only by "Save"; Exit drops them.
TEST_F(MixerPages, TemplateEditsAreStoredOnlyBySave)
{
    u32 sum = CONFIG_ModelChecksum();
    open_ch1_template();
    to_body();
    press(BUT_RIGHT);                                          // Src ELE -> THR
    EXPECT_EQ("THR", selected_text());
    press(BUT_EXIT);
    EXPECT_EQ(sum, CONFIG_ModelChecksum());
    EXPECT_EQ(0, PAGE_GetModal());

    press(BUT_ENTER);                                          // the list kept its row: Ch1's template
    to_body();
    press(BUT_RIGHT);
    presses(BUT_DOWN, 2);
    press(BUT_LEFT);                                           // Scale 100 -> 99
    GUI_SetSelected(&gui_objs.u.mixer.u.tmpl.save.header);
    press(BUT_ENTER);
    EXPECT_EQ(0, PAGE_GetModal());
    struct Mixer m[MIXER_PAGE_MAX_MIXERS];
    ASSERT_EQ(1, mixers_of(0, m));
    EXPECT_EQ(INP_THROTTLE, m[0].src);
    EXPECT_EQ(99, m[0].scalar);
    EXPECT_NE(sum, CONFIG_ModelChecksum());
}

// A long press of Enter stores the copy and stays in the editor, on the same object.
TEST_F(MixerPages, LongEnterCommitsAndStays)
{
    open_ch1_template();
    to_body();
    press(BUT_ENTER);                                          // "!ELE"
    EXPECT_EQ("!ELE", selected_text());
    hold(BUT_ENTER);
    EXPECT_EQ("!ELE", selected_text());                        // the release did not toggle it back
    EXPECT_EQ(1, PAGE_GetModal());
    struct Mixer m[MIXER_PAGE_MAX_MIXERS];
    ASSERT_EQ(1, mixers_of(0, m));
    EXPECT_EQ(INP_ELEVATOR | SRC_INV_MASK, m[0].src);
}

// "Expo&DR" with Switch1 set and both rates linked stores two mixers with the high rate's curve;
// a low rate without a mid rate is stored too.
TEST_F(MixerPages, ExpoDrStoresTheRatesWhoseSwitchesAreSet)
{
    struct Case { int switch_row; int mixers; } cases[] = {{3, 2}, {6, 2}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.switch_row);
        SetUp();
        open_ch1_template();
        press(BUT_RIGHT);                                      // Expo&DR
        to_body();
        press(BUT_DOWN);                                       // High-Rate
        presses(BUT_RIGHT, CURVE_EXPO);
        press(BUT_ENTER);                                      // curve editor: Pos/Neg is Symmetric
        press(BUT_DOWN);
        presses(BUT_RIGHT, 20);
        GUI_SetSelected(&gui_objs.u.mixer.u.curve.save.header);
        press(BUT_ENTER);
        // Down through Scale to the switch row wanted (the mid-rate rows have two objects each).
        presses(BUT_DOWN, c.switch_row == 3 ? 2 : 6);
        press(BUT_RIGHT);                                      // Switch: AIL
        EXPECT_EQ("AIL", selected_text());
        GUI_SetSelected(&gui_objs.u.mixer.u.tmpl.save.header);
        press(BUT_ENTER);
        struct Mixer m[MIXER_PAGE_MAX_MIXERS];
        ASSERT_EQ(c.mixers, mixers_of(0, m));
        EXPECT_EQ(CURVE_EXPO, m[0].curve.type);
        EXPECT_EQ(20, m[0].curve.points[0]);
        EXPECT_EQ(20, m[0].curve.points[1]);
        EXPECT_EQ(0, memcmp(&m[0].curve, &m[1].curve, sizeof(m[0].curve)));
        EXPECT_EQ(INP_AILERON, m[1].sw);
        EXPECT_EQ(m[0].src, m[1].src);
        EXPECT_EQ(MIXERTEMPLATE_EXPO_DR, Model.templates[0]);
        TearDown();
    }
}

// Exit from the curve editor drops the curve edit; the template editor keeps its own copy.
TEST_F(MixerPages, CurveEditorExitDiscards)
{
    open_ch1_template();
    to_body();
    press(BUT_DOWN);
    presses(BUT_RIGHT, CURVE_3POINT);
    press(BUT_ENTER);
    presses(BUT_DOWN, 2);
    presses(BUT_RIGHT, 5);
    EXPECT_EQ("5", selected_text());
    press(BUT_EXIT);
    EXPECT_EQ("3 Point", selected_text());
    press(BUT_ENTER);
    presses(BUT_DOWN, 2);
    EXPECT_EQ("0", selected_text());
}

// A plane offers the four plain templates, a helicopter the cyclic ones too.
TEST_F(MixerPages, TemplateChoicesFollowTheModelType)
{
    struct { u32 type; const char *last; } cases[] = {{MODELTYPE_PLANE, "Complex"}, {MODELTYPE_HELI, "Cyclic3"}};
    for (auto &c : cases) {
        SetUp();
        Model.type = c.type;
        open_ch1_template();
        presses(BUT_RIGHT, 8);
        EXPECT_EQ(c.last, selected_text());
        TearDown();
    }
}

// The complex screen: raising the count adds an active mixer; "Page" opens the mixer reorder, where
// "+" adds a new mixer and "Up" moves it first.
TEST_F(MixerPages, ComplexMixersCountAndReorder)
{
    open_ch1_template();
    presses(BUT_RIGHT, 2);
    to_body();
    press(BUT_RIGHT);                                          // Mixers 1 -> 2
    EXPECT_EQ("2", selected_text());
    press(BUT_DOWN);
    press(BUT_RIGHT);                                          // Page 2
    presses(BUT_DOWN, 3);                                      // Switch, Mux, Src of mixer 2
    EXPECT_EQ("AIL", selected_text());                         // the new mixer's source 1
    presses(BUT_UP, 3);
    EXPECT_EQ("2", selected_text());
    press(BUT_ENTER);                                          // reorder the mixers
    auto *r = &gui_objs.u.mixer.u.reorder;
    EXPECT_EQ(2, r->list.item_count);
    expect_screen("mixer_reorder_mixers");
    GUI_SetSelected(&r->add.header);
    press(BUT_ENTER);                                          // New before mixer 2, mixer 2 still selected
    GUI_SetSelected(&r->up.header);
    presses(BUT_ENTER, 2);                                     // mixer 2 first
    GUI_SetSelected(&r->save.header);
    press(BUT_ENTER);
    EXPECT_EQ(3, pagemem.mixer_page.num_complex_mixers);
    EXPECT_EQ(0, pagemem.mixer_page.cur_mixer);                // follows mixer 2
    EXPECT_EQ(INP_AILERON, pagemem.mixer_page.mixer[0].src);
    EXPECT_EQ(INP_ELEVATOR, pagemem.mixer_page.mixer[1].src);
    EXPECT_EQ(INP_AILERON, pagemem.mixer_page.mixer[2].src);   // "New": source 1
    GUI_SetSelected(&gui_objs.u.mixer.u.tmpl.save.header);
    press(BUT_ENTER);
    struct Mixer m[MIXER_PAGE_MAX_MIXERS];
    ASSERT_EQ(3, mixers_of(0, m));
    EXPECT_EQ(INP_ELEVATOR, m[1].src);
    EXPECT_EQ(MIXERTEMPLATE_COMPLEX, Model.templates[0]);
}

// A mixer dropped by lowering the count and taken back by raising it starts again from source 1,
// not from the source it had before.
TEST_F(MixerPages, ComplexCountRaisedAgainStartsFromTheFirstSource)
{
    open_ch1_template();
    presses(BUT_RIGHT, 2);
    to_body();
    press(BUT_RIGHT);                                          // Mixers 2
    press(BUT_DOWN);
    press(BUT_RIGHT);                                          // Page 2
    presses(BUT_DOWN, 3);
    press(BUT_RIGHT);                                          // its Src AIL -> ELE
    ASSERT_EQ("ELE", selected_text());
    presses(BUT_UP, 3);
    press(BUT_LEFT);                                           // Page 1
    press(BUT_UP);
    press(BUT_LEFT);                                           // Mixers 1
    press(BUT_RIGHT);                                          // Mixers 2 again
    EXPECT_EQ("2", selected_text());
    EXPECT_EQ(INP_AILERON, pagemem.mixer_page.mixer[1].src);
    EXPECT_EQ(0, pagemem.mixer_page.mixer[1].dest);
}

// Channel reorder: moving channel 1 down one place swaps its mixers, limit and template with
// channel 2's; Exit from the reorder screen changes nothing.
TEST_F(MixerPages, ChannelReorderMovesEverythingOfTheChannel)
{
    Model.limits[0].max = 120;
    Model.templates[1] = MIXERTEMPLATE_COMPLEX;
    u32 sum = CONFIG_ModelChecksum();
    open();
    hold(BUT_RIGHT);
    press(BUT_EXIT);
    EXPECT_EQ(sum, CONFIG_ModelChecksum());
    EXPECT_EQ(0, PAGE_GetModal());

    hold(BUT_RIGHT);
    auto *r = &gui_objs.u.mixer.u.reorder;
    GUI_SetSelected(&r->down.header);
    press(BUT_ENTER);
    GUI_SetSelected(&r->save.header);
    press(BUT_ENTER);
    EXPECT_EQ(0, PAGE_GetModal());
    struct Mixer m[MIXER_PAGE_MAX_MIXERS];
    ASSERT_EQ(1, mixers_of(0, m));
    EXPECT_EQ(INP_AILERON, m[0].src);
    ASSERT_EQ(1, mixers_of(1, m));
    EXPECT_EQ(INP_ELEVATOR, m[0].src);
    EXPECT_EQ(120, Model.limits[1].max);
    EXPECT_EQ(MIXERTEMPLATE_COMPLEX, Model.templates[0]);
    EXPECT_EQ(MIXERTEMPLATE_SIMPLE, Model.templates[1]);
}

// "Copy To" puts a channel at a second place: its mixers then feed both.
TEST_F(MixerPages, ChannelCopyDuplicatesItsMixers)
{
    open();
    hold(BUT_RIGHT);
    auto *r = &gui_objs.u.mixer.u.reorder;
    GUI_SetSelected(&r->copy_pos.header);
    press(BUT_LEFT);                                           // Left steps the position up: 2
    EXPECT_EQ("2-AIL", selected_text());
    GUI_SetSelected(&r->copy.header);
    press(BUT_ENTER);
    GUI_SetSelected(&r->save.header);
    press(BUT_ENTER);
    struct Mixer m[MIXER_PAGE_MAX_MIXERS];
    ASSERT_EQ(1, mixers_of(1, m));
    EXPECT_EQ(INP_ELEVATOR, m[0].src);
    ASSERT_EQ(1, mixers_of(0, m));
}

// A virtual channel renamed with the keyboard's DONE keeps the name; Exit keeps the old one.
TEST_F(MixerPages, VirtualChannelRename)
{
    open();
    presses(BUT_DOWN, 12);
    ASSERT_EQ("Virt1", selected_text());
    press(BUT_ENTER);
    ASSERT_EQ(1, PAGE_GetModal());
    press(BUT_EXIT);
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ(0, Model.virtname[0][0]);
    press(BUT_ENTER);
    press(BUT_ENTER);                                          // types "q" after "Virt1"
    presses(BUT_DOWN, 3);
    presses(BUT_RIGHT, 2);                                     // DONE
    press(BUT_ENTER);
    EXPECT_STREQ("Virt1q", Model.virtname[0]);
    EXPECT_EQ("Virt1q", selected_text());
    expect_screen("mixer_list_renamed");
}

} // namespace
