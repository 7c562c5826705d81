// The window's keys reach the button handler even when a press and its release arrive together (the
// host kept the emulator from running while the key was held): the release waits until a main-loop
// scan has seen the press. Driven as the window does it: RECORD_KeyDown/KeyUp from key events, then at
// each main-loop pass RECORD_ButtonScan followed by the scan (BUTTON_Handler).
#include <string>
#include <vector>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/desktop/record.h"
#include "emu/headless/headless.h"
#include "mixer/buttons.h"

namespace {

class RecordKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        BUTTON_Init();
        BUTTON_RegisterCallback(&action, ~0u, BUTTON_PRESS | BUTTON_RELEASE, on_button, &events);
    }
    void TearDown() override
    {
        // Two passes a mixer period apart settle whatever a test left held back.
        pass(0);
        pass();
        BUTTON_Init();
    }

    // A main-loop pass after ms more of the clock (the mixer's period unless said): the power-switch
    // check's scan point, then the button scan.
    static void pass(u32 ms = 5)
    {
        HEADLESS_Advance(ms);
        RECORD_ButtonScan();
        BUTTON_Handler();
    }

    // Each delivered event as "press MASK" / "release MASK".
    static unsigned on_button(u32 button, u8 flags, void *data)
    {
        auto *log = static_cast<std::vector<std::string> *>(data);
        log->push_back(std::string(flags & BUTTON_PRESS ? "press " : "release ") + std::to_string(button));
        return 1;
    }

    static void down(int text, int code, int shift = 0) { RECORD_KeyDown(text, code, shift); }
    static void up(int text, int code, int shift = 0) { RECORD_KeyUp(text, code, shift); }

    buttonAction action{};
    std::vector<std::string> events;
    const std::string enter = std::to_string(BUTTON_MASK(BUT_ENTER));
};

} // namespace

TEST_F(RecordKeys, PressAndReleaseBetweenTwoScansAreBothDelivered)
{
    // Before the fault was fixed the release cleared the button at once and no scan ever saw it.
    down('\r', EMU_KEY_RETURN);
    up('\r', EMU_KEY_RETURN);
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), ScanButtons());   // still down for the next scan
    EXPECT_TRUE(RECORD_KeysPending());                  // a close prompt waits meanwhile
    pass(1);
    EXPECT_EQ(std::vector<std::string>{"press " + enter}, events);
    EXPECT_TRUE(RECORD_KeysPending());
    pass(3);                                            // seen, but down for 4 ms only
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), ScanButtons());
    pass(1);
    EXPECT_EQ((std::vector<std::string>{"press " + enter, "release " + enter}), events);
    EXPECT_EQ(0u, ScanButtons());
    EXPECT_FALSE(RECORD_KeysPending());
}

TEST_F(RecordKeys, RepeatsOfAHeldKeyLeaveNothingPending)
{
    down('\r', EMU_KEY_RETURN);
    pass();
    for (int i = 0; i < 3; i++) {
        down('\r', EMU_KEY_RETURN);                     // the host's key repeat
        EXPECT_FALSE(RECORD_KeysPending());
    }
    up('\r', EMU_KEY_RETURN);
    EXPECT_EQ(0u, ScanButtons());
}

TEST_F(RecordKeys, ReleaseOfAPressAScanSawIsImmediateOnceItLastedAPeriod)
{
    down('\r', EMU_KEY_RETURN);
    pass();
    up('\r', EMU_KEY_RETURN);
    EXPECT_EQ(0u, ScanButtons());
    pass();
    EXPECT_EQ((std::vector<std::string>{"press " + enter, "release " + enter}), events);

    down('\r', EMU_KEY_RETURN);
    pass(1);
    up('\r', EMU_KEY_RETURN);                           // seen, but down for 1 ms
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), ScanButtons());
    pass(3);
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), ScanButtons());
    pass(1);
    EXPECT_EQ(0u, ScanButtons());
}

TEST_F(RecordKeys, APressAgainBeforeTheHeldBackReleaseKeepsTheButtonDown)
{
    down('\r', EMU_KEY_RETURN);
    up('\r', EMU_KEY_RETURN);
    pass();                                             // the first press seen; its release is due
    down('\r', EMU_KEY_RETURN);                         // pressed again before that release applied
    pass();
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), ScanButtons());
    EXPECT_EQ(std::vector<std::string>{"press " + enter}, events);
    up('\r', EMU_KEY_RETURN);
    pass();
    EXPECT_EQ((std::vector<std::string>{"press " + enter, "release " + enter}), events);
}

TEST_F(RecordKeys, OnlyTheTappedButtonWaitsNotAHeldOneReleasedWithIt)
{
    down(0, EMU_KEY_DOWN);
    pass();                                             // Down held and seen
    down('Q', 'q', 1);                                  // a trim tapped while Down is held
    up('q', 'q', 0);                                    // Shift let go first: released under either lookup
    up(0, EMU_KEY_DOWN);                                // Down's press was seen: up at once
    EXPECT_EQ(BUTTON_MASK(BUT_TRIM_LV_POS), ScanButtons());
    pass();
    pass();
    EXPECT_EQ(0u, ScanButtons());
    const std::string d = std::to_string(BUTTON_MASK(BUT_DOWN)), q = std::to_string(BUTTON_MASK(BUT_TRIM_LV_POS));
    EXPECT_EQ((std::vector<std::string>{"press " + d, "press " + q, "release " + d, "release " + q}), events);
}

TEST_F(RecordKeys, RecordingWritesTheHeldBackReleaseWhenItIsApplied)
{
    TempRoot root;
    std::string script = root.root() + "/session.kxr";
    ASSERT_EQ(1, RECORD_Open(script.c_str()));
    RECORD_Start(HEADLESS_Now());
    down('\r', EMU_KEY_RETURN);
    up('\r', EMU_KEY_RETURN);
    pass(1);
    pass(1);                                            // a pass 1 ms later: too short a press yet
    pass(4);
    RECORD_Close();
    // The press lasted from a pass that saw it to a mixer period later: a replay, whose passes come
    // once a period, sees it too.
    std::string text = root.read("session.kxr");
    EXPECT_NE(std::string::npos, text.find("down Enter\nwait 6\nup Enter\n")) << text;
}

// Guards against buttons left held when the window loses the keyboard with keys down (their releases
// go to the other window): every button is let go, a tap no scan has seen yet only after one has.
TEST_F(RecordKeys, LosingTheKeyboardLetsGoOfEveryButtonButAnUnseenTapWaits)
{
    down('E', 'e', 1);                                  // TRIMRV+, held
    down(0, EMU_KEY_UP);
    pass();
    pass();
    down('\r', EMU_KEY_RETURN);                         // not scanned yet
    RECORD_ReleaseAll();
    EXPECT_EQ(BUTTON_MASK(BUT_ENTER), gui.buttons);
    pass();
    pass();
    EXPECT_EQ(0u, gui.buttons);
    EXPECT_FALSE(RECORD_KeysPending());
    const std::string up_trim = std::to_string(BUTTON_MASK(BUT_TRIM_RV_POS) | BUTTON_MASK(BUT_UP));
    EXPECT_EQ((std::vector<std::string>{"press " + up_trim, "press " + enter, "release " + up_trim,
                                        "release " + enter}),
              events);
    up('E', 'e', 1);                                    // the late releases change nothing
    up(0, EMU_KEY_UP);
    EXPECT_EQ(0u, gui.buttons);
}
