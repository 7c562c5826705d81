// The dialogs over the pages: the safety check that holds the protocol back, the binding progress,
// the warnings and the permanent-timer reset question, opened by the protocol layer's checks on the
// slow tick as the main loop runs them. The protocol is a stand-in that only counts its starts.
#include <string.h>
#include <string>
#include "test_model_fixture.h"
#include "services/timer.h"

namespace {

int starts;                     // PROTO_CMD_INIT calls of the stand-in

intptr_t counting_cmds(enum ProtoCmds cmd)
{
    if (cmd == PROTO_CMD_INIT)
        starts++;
    return 0;
}

class Dialogs : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        PAGE_DialogReset();
        starts = 0;
        PROTOCOL_SetHandler(Model.protocol, counting_cmds);
        memset(Model.safety, 0, sizeof(Model.safety));
        HEADLESS_ClearTones();
    }
    void TearDown() override
    {
        PROTOCOL_SetHandler(Model.protocol, NULL);
        PageFixture::TearDown();
    }
    // The main loop's slow tick: page work, protocol dialogs, then the screen.
    void each_ms() override
    {
        if (HEADLESS_Now() % 100 == 0) {
            PAGE_Event();
            PROTOCOL_CheckDialogs();
            GUI_RefreshScreen();
        }
    }
    static std::string text()
    {
        struct guiDialog &d = gui_objs.dialog.dialog;
        if (!PAGE_DialogVisible())
            return "(none)";
        return d.string_cb ? d.string_cb(&d.header, d.cbData) : (const char *)d.cbData;
    }
    static s32 *raw() { return MIXER_GetInputs(); }
};

// ---- Safety ----

// Two unsafe switches: the lower source is named first with its value and the value it must have;
// "Ok" accepts it as it is and shows the other; when that one moves to safety the dialog closes by
// itself and the protocol starts.
TEST_F(Dialogs, SafetyNamesOneSourceAtATime)
{
    Model.safety[INP_HOLD1] = SAFE_MIN;
    Model.safety[INP_FMOD0] = SAFE_MAX;
    raw()[INP_HOLD1] = 10000;
    raw()[INP_FMOD0] = -10000;
    open(PAGEID_MAIN, 0);
    PROTOCOL_Init(0);
    run(100);
    EXPECT_EQ("HOLD1 is 100%,\nsafe value = -100%", text());
    EXPECT_EQ(0, starts);
    expect_screen("dialog_safety");
    // The text follows the value while open.
    raw()[INP_HOLD1] = 4999;
    run(100);
    EXPECT_EQ("HOLD1 is 49%,\nsafe value = -100%", text());

    press(BUT_ENTER);
    run(100);
    EXPECT_EQ("FMODE0 is -100%,\nsafe value = 100%", text());
    EXPECT_EQ(0, starts);
    raw()[INP_FMOD0] = 10000;
    run(100);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(1, starts);
    EXPECT_EQ(STATE_LOADED | STATE_RUNNING, PROTOCOL_State());
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID());
}

// Every unsafe source moved to safety closes the dialog without a press; a source that is still
// unsafe at the next start is reported again (the acknowledgements are forgotten on confirmation).
TEST_F(Dialogs, SafetyClosesWhenAllIsSafeAndForgetsAcknowledgements)
{
    Model.safety[INP_HOLD1] = SAFE_MIN;
    Model.safety[INP_FMOD1] = SAFE_ZERO;
    raw()[INP_HOLD1] = 10000;
    raw()[INP_FMOD1] = 10000;
    PROTOCOL_Init(0);
    run(100);
    ASSERT_EQ("HOLD1 is 100%,\nsafe value = -100%", text());
    raw()[INP_HOLD1] = -10000;
    raw()[INP_FMOD1] = 0;
    run(100);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(1, starts);

    // Acknowledge HOLD1 ("Ok") while FMODE1 is still unsafe, then move FMODE1 back: the start is
    // confirmed with HOLD1 still up.
    raw()[INP_HOLD1] = 10000;
    raw()[INP_FMOD1] = 10000;
    PROTOCOL_Init(0);
    run(100);
    press(BUT_ENTER);
    run(100);
    ASSERT_EQ("FMODE1 is 100%,\nsafe value = 0%", text());
    press(BUT_ENTER);
    run(100);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(2, starts);
    PROTOCOL_Init(0);
    run(100);
    EXPECT_EQ("HOLD1 is 100%,\nsafe value = -100%", text()) << "reported again at the next start";
}

// The automatic throttle check names the protocol's throttle channel with its value after safety.
TEST_F(Dialogs, SafetyAutoNamesTheThrottleChannel)
{
    Model.safety[0] = SAFE_MIN;
    Channels[2] = 5000;
    raw()[NUM_SOURCE_OUT_START + 2] = 5000;
    PROTOCOL_Init(0);
    run(100);
    s32 v = MIXER_GetChannel(2, APPLY_SAFETY) / 100;    // DEVO carries throttle on channel 3
    ASSERT_GT(v, -98) << "the fixture's throttle must be unsafe";
    EXPECT_EQ("Ch3 is " + std::to_string(v) + "%,\nsafe value = -100%", text());
}

// ---- Binding ----

// A timed binding counts its whole seconds down, and at its end the dialog closes with the
// done-binding tune; the model name is cut to 9 characters.
TEST_F(Dialogs, BindingProgressToItsEnd)
{
    PROTOCOL_Init(1);
    open(PAGEID_MAIN, 0);
    PROTOCOL_SetBindState(2500);
    run(100);
    EXPECT_EQ("Binding Trainer P...\nPress ENT to stop\n2 seconds left", text());
    expect_screen("dialog_binding");
    run(1000);
    EXPECT_EQ("Binding Trainer P...\nPress ENT to stop\n1 seconds left", text());
    HEADLESS_ClearTones();
    run(1500);
    EXPECT_EQ("Binding Trainer P...\nPress ENT to stop\n0 seconds left", text()) << "until the protocol ends it";
    PROTOCOL_SetBindState(0);   // as a protocol does once its bind packets are out
    run(100);
    EXPECT_EQ("(none)", text());
    EXPECT_GT(HEADLESS_ToneCount(), 0) << "the done-binding tune";
    EXPECT_EQ(0, PROTOCOL_State() & STATE_BIND_DIALOG);
    // Pages change again once it is closed.
    press(BUT_ENTER);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
}

// Without a time limit there is no seconds line; ENT ("Ok") stops the binding.
TEST_F(Dialogs, EndlessBindingStopsOnEnter)
{
    PROTOCOL_Init(1);
    open(PAGEID_MAIN, 0);
    PROTOCOL_SetBindState(0xFFFFFFFF);
    run(100);
    EXPECT_EQ("Binding Trainer P...\nPress ENT to stop", text());
    expect_screen("dialog_binding_endless");
    run(5000);
    ASSERT_EQ(-1, PROTOCOL_Binding());
    press(BUT_ENTER);
    EXPECT_EQ(0, PROTOCOL_Binding());
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(PAGEID_MAIN, PAGE_GetID()) << "the press went to the dialog only";
}

// ---- Warnings ----

TEST_F(Dialogs, LowBatteryWarningOverAnyPage)
{
    open(PAGEID_ABOUT);
    PAGE_ShowLowBattDialog();
    EXPECT_EQ("Battery too low,\ncan't save!", text());
    run(100);
    expect_screen("dialog_low_battery");
    // While it is open no page change happens, and another warning is ignored.
    PAGE_ChangeByID(PAGEID_MAIN, 0);
    PAGE_ShowWarning("other");
    EXPECT_EQ(PAGEID_ABOUT, PAGE_GetID());
    EXPECT_EQ("Battery too low,\ncan't save!", text());
    press(BUT_EXIT);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(PAGEID_ABOUT, PAGE_GetID()) << "Exit closed the dialog, not the page";
    press(BUT_EXIT);
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
}

TEST_F(Dialogs, WarningTextIsCutTo63Characters)
{
    std::string long_text(100, 'x');
    PAGE_ShowWarning(long_text.c_str());
    EXPECT_EQ(std::string(63, 'x'), text());
}

TEST_F(Dialogs, MissingModuleTexts)
{
    struct Case {
        const char *names[NUM_TX_MODULES];
        const char *text;
    } cases[] = {
        {{NULL, "A7105", NULL, NULL, NULL}, "Missing Modules:\n A7105"},
        {{NULL, "A7105", NULL, "NRF24L01", NULL}, "Missing Modules:\n A7105 ..."},
        {{"CYRF6936", NULL, NULL, NULL, "MultiMod"}, "Missing Modules:\nMultiMod"},
    };
    for (auto &c : cases) {
        PAGE_ShowModuleDialog(c.names);
        EXPECT_EQ(c.text, text());
        if (c.names[3]) {
            run(100);
            expect_screen("dialog_modules");
        }
        press(BUT_ENTER);
        ASSERT_EQ("(none)", text());
    }
}

// ---- Permanent timer ----

// "Cancel", where the selection starts, keeps the timer; "Ok" (Up, then ENT) zeroes it and restarts
// the timers.
TEST_F(Dialogs, ResetPermanentTimerAsksFirst)
{
    Model.timer[1].type = TIMER_PERMANENT;
    Model.timer[1].val = 3600000;
    TIMER_Init();
    open(PAGEID_MAIN, 0);
    PAGE_ShowResetPermTimerDialog(NULL, 1);
    EXPECT_EQ("Do you really want\nto reset the\n permanent timer 2?", text());
    run(100);
    expect_screen("dialog_reset_permanent");
    press(BUT_ENTER);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(3600000, Model.timer[1].val);
    EXPECT_EQ(3600000, TIMER_GetValue(1));

    PAGE_ShowResetPermTimerDialog(NULL, 1);
    press(BUT_UP);
    press(BUT_ENTER);
    EXPECT_EQ("(none)", text());
    EXPECT_EQ(0, Model.timer[1].val);
    EXPECT_EQ(0, TIMER_GetValue(1));

    for (int bad : {-1, (int)NUM_TIMERS})
        PAGE_ShowResetPermTimerDialog(NULL, bad);
    EXPECT_EQ("(none)", text()) << "timers outside 0..3 are not asked about";
}

} // namespace
