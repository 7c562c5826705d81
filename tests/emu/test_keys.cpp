// The window's key map, the stick placement by stick mode and the screen's pixel sink, driven
// through the board's own entry points (what the window and the drawing layer call).
#include <string.h>
#include <vector>
#include "support/fixture.h"
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "config/tx.h"

namespace {

class Keys : public ::testing::Test {
protected:
    void SetUp() override { HEADLESS_Reset(); }

    // A key press and release as the window reports them: text is the first character of the
    // event's text (upper case with Shift), code the key code (lower case for letters).
    static void tap(int text, int code, int shift = 0)
    {
        EMU_KeyDown(text, code, shift);
        EMU_KeyUp(text, code, shift);
    }
    static void tap_times(char key, int n)
    {
        for (int i = 0; i < n; i++)
            tap(key, key);
    }
};

} // namespace

TEST_F(Keys, ShiftedLetterIsATrimButtonPlainLetterMovesTheStick)
{
    for (auto &a : gui.analog)
        a = 5;
    EMU_KeyDown('A', 'a', 1);
    EXPECT_EQ(0x1u, ScanButtons());             // TRIMLV- held
    EXPECT_EQ(5, gui.analog[1]);
    EMU_KeyDown('A', 'a', 1);                   // key repeat sets the same bit again
    EMU_KeyUp('A', 'a', 1);                     // released with Shift still held
    EXPECT_EQ(0u, ScanButtons());
    EMU_KeyDown('a', 'a', 0);
    EXPECT_EQ(0u, ScanButtons());
    EXPECT_EQ(4, gui.analog[1]);                // left stick one step down
    EMU_KeyUp('a', 'a', 0);
    EXPECT_EQ(4, gui.analog[1]);
}

TEST_F(Keys, EveryButtonKeyHoldsItsBitUntilReleased)
{
    struct { int text, code, shift, bit; } cases[] = {
        {'A', 'a', 1, 0}, {'Q', 'q', 1, 1}, {'D', 'd', 1, 2}, {'E', 'e', 1, 3},
        {'S', 's', 1, 4}, {'W', 'w', 1, 5}, {'F', 'f', 1, 6}, {'R', 'r', 1, 7},
        {0, EMU_KEY_LEFT, 0, 8}, {0, EMU_KEY_RIGHT, 0, 9}, {0, EMU_KEY_DOWN, 0, 10},
        {0, EMU_KEY_UP, 0, 11}, {'\r', EMU_KEY_RETURN, 0, 12}, {0x1B, EMU_KEY_ESCAPE, 0, 13},
    };
    for (auto &c : cases) {
        EMU_KeyDown(c.text, c.code, c.shift);
        EXPECT_EQ(1u << c.bit, ScanButtons()) << "bit " << c.bit;
        EMU_KeyUp(c.text, c.code, c.shift);
        EXPECT_EQ(0u, ScanButtons()) << "bit " << c.bit;
    }
    EMU_KeyDown(0, EMU_KEY_UP, 0);
    EMU_KeyDown('\r', EMU_KEY_RETURN, 0);
    EXPECT_EQ(0x1800u, ScanButtons());          // several buttons at once
}

// Regression: Shift let go before the letter left the trim button held for good.
TEST_F(Keys, TrimKeyReleasedAfterShiftReleasesTheButton)
{
    EMU_KeyDown('R', 'r', 1);
    EXPECT_EQ(0x80u, ScanButtons());
    EMU_KeyUp('r', 'r', 0);
    EXPECT_EQ(0u, ScanButtons());
}

// Key sequences as the window reports them, with the buttons held and the left stick's vertical
// position after each event. Guards three faults: Shift turned a navigation key into no key at all
// (so a release with Shift held left the button down and swallowed its next press), and Caps Lock
// (upper-case text without Shift) made the stick letters trim buttons.
TEST_F(Keys, SequencesWithShiftAndCapsLock)
{
    enum { DOWN, UP };
    struct Step { int dir, text, code, shift; u32 buttons; s32 stick; };
    struct { const char *name; std::vector<Step> steps; } cases[] = {
        {"Shift+Left presses Left", {{DOWN, 0, EMU_KEY_LEFT, 1, 0x100, 5}, {UP, 0, EMU_KEY_LEFT, 1, 0, 5}}},
        {"Shift+Return and Shift+Escape",
         {{DOWN, '\r', EMU_KEY_RETURN, 1, 0x1000, 5}, {DOWN, 0x1B, EMU_KEY_ESCAPE, 1, 0x3000, 5},
          {UP, '\r', EMU_KEY_RETURN, 1, 0x2000, 5}, {UP, 0x1B, EMU_KEY_ESCAPE, 1, 0, 5}}},
        {"Down released with Shift held, then pressed again",
         {{DOWN, 0, EMU_KEY_DOWN, 0, 0x400, 5}, {UP, 0, EMU_KEY_DOWN, 1, 0, 5},
          {DOWN, 0, EMU_KEY_DOWN, 0, 0x400, 5}, {UP, 0, EMU_KEY_DOWN, 0, 0, 5}}},
        {"Up pressed with Shift, released without",
         {{DOWN, 0, EMU_KEY_UP, 1, 0x800, 5}, {UP, 0, EMU_KEY_UP, 0, 0, 5}}},
        {"Caps Lock: a plain letter moves its stick",
         {{DOWN, 'A', 'a', 0, 0, 4}, {UP, 'A', 'a', 0, 0, 4}, {DOWN, 'Q', 'q', 0, 0, 5}, {UP, 'Q', 'q', 0, 0, 5}}},
        {"Caps Lock: Shift+letter is the trim button",
         {{DOWN, 'a', 'a', 1, 0x1, 5}, {UP, 'a', 'a', 1, 0, 5}, {DOWN, 'q', 'q', 1, 0x2, 5}, {UP, 'q', 'q', 1, 0, 5}}},
        {"Caps Lock: trim released after Shift",
         {{DOWN, 'a', 'a', 1, 0x1, 5}, {UP, 'A', 'a', 0, 0, 5}}},
        {"Shift pressed while a stick letter is held",
         {{DOWN, 'a', 'a', 0, 0, 4}, {UP, 'A', 'a', 1, 0, 4}}},
    };
    for (auto &c : cases) {
        HEADLESS_Reset();
        for (auto &a : gui.analog)
            a = 5;
        int n = 0;
        for (auto &st : c.steps) {
            if (st.dir == DOWN)
                EMU_KeyDown(st.text, st.code, st.shift);
            else
                EMU_KeyUp(st.text, st.code, st.shift);
            EXPECT_EQ(st.buttons, ScanButtons()) << c.name << ", step " << n;
            EXPECT_EQ(st.stick, gui.analog[1]) << c.name << ", step " << n;
            n++;
        }
    }
}

TEST_F(Keys, AnalogKeysStepOneAxisAndClamp)
{
    struct { char key; int axis, step; } cases[] = {
        {'q', 1, 1}, {'a', 1, -1}, {'w', 3, 1}, {'s', 3, -1}, {'e', 2, 1}, {'d', 2, -1},
        {'r', 0, 1}, {'f', 0, -1}, {'o', 4, 1}, {'l', 4, -1}, {'p', 5, 1}, {';', 5, -1},
        {'t', 6, 1}, {'g', 6, -1}, {'y', 7, 1}, {'h', 7, -1}, {'u', 8, 1}, {'j', 8, -1},
        {'i', 9, 1}, {'k', 9, -1},
    };
    for (auto &c : cases) {
        for (auto &a : gui.analog)
            a = 5;
        tap(c.key, c.key);
        for (int axis = 0; axis < EMU_NUM_ANALOG; axis++)
            EXPECT_EQ(axis == c.axis ? 5 + c.step : 5, gui.analog[axis]) << c.key << " axis " << axis;
        tap_times(c.key, 10);
        EXPECT_EQ(c.step > 0 ? 10 : 0, gui.analog[c.axis]) << c.key;
    }
    EXPECT_EQ(0u, ScanButtons());
}

TEST_F(Keys, ElevenEFromTheBottomStopAt10AndDAt0StaysThere)
{
    Transmitter.mode = 1;
    EMU_SetStickPositions();
    ASSERT_EQ(0, EMU_ReadAnalog(2));            // mode 1: right stick vertical at the bottom
    tap_times('d', 1);
    EXPECT_EQ(0, EMU_ReadAnalog(2));
    tap_times('e', 11);
    EXPECT_EQ(10, EMU_ReadAnalog(2));
}

TEST_F(Keys, SwitchKeysAdvanceTheirCountersModulo6)
{
    struct { char key; int counter; } cases[] = {
        {'x', EMU_SW_HOLD}, {'z', EMU_SW_FMODE}, {'c', EMU_SW_A}, {'v', EMU_SW_B},
        {'b', 5}, {'n', 6}, {'m', 7}, {',', 8},
    };
    for (auto &c : cases) {
        HEADLESS_Reset();
        tap_times(c.key, 1);
        EXPECT_EQ(1, gui.switches[c.counter]) << c.key;
        tap_times(c.key, 4);
        EXPECT_EQ(5, gui.switches[c.counter]) << c.key;
        tap_times(c.key, 1);
        EXPECT_EQ(0, gui.switches[c.counter]) << c.key;   // six presses: back at the start
        for (int i = 0; i < EMU_NUM_SWITCH_COUNTERS; i++) {
            if (i != c.counter && !(c.key == 'v' && i == EMU_SW_SPARE0)) {
                EXPECT_EQ(0, gui.switches[i]) << c.key << " moved counter " << i;
            }
        }
    }
    HEADLESS_Reset();
    tap('x', 'x');
    EXPECT_EQ(1, EMU_ReadSwitchCounter(EMU_SW_HOLD) & 1);     // HOLD0 -> HOLD1
}

TEST_F(Keys, SwBIsCopiedToTheSpareCounter)
{
    tap_times('v', 2);
    EXPECT_EQ(2, gui.switches[EMU_SW_B]);
    EXPECT_EQ(2, gui.switches[EMU_SW_SPARE0]);
    tap_times('b', 1);                          // the next spare key has a counter of its own
    EXPECT_EQ(2, gui.switches[EMU_SW_SPARE0]);
    EXPECT_EQ(1, gui.switches[EMU_SW_SPARE0 + 1]);
}

TEST_F(Keys, PowerKeysAndUnmappedKeys)
{
    struct EmuGui before;
    for (int key : {int('1'), int('='), 0xffbe /* F1 */, 0xffe1 /* Shift itself */}) {
        memcpy(&before, &gui, sizeof(gui));
        EMU_KeyDown(key < 0x100 ? key : 0, key, 0);
        EMU_KeyUp(key < 0x100 ? key : 0, key, 0);
        EXPECT_EQ(0, memcmp(&before, &gui, sizeof(gui))) << std::hex << key;
    }
    tap('\'', '\'');
    EXPECT_EQ(1, PWR_CheckPowerSwitch());
    HEADLESS_Reset();
    tap('\\', '\\');
    EXPECT_EQ(1, PWR_CheckPowerSwitch());
    tap('x', 'x');                              // the power switch stays off
    EXPECT_EQ(1, PWR_CheckPowerSwitch());
}

TEST(StickPositions, ThrottleAtTheBottomByStickMode)
{
    struct { u32 mode; s32 axes[4]; } cases[] = {
        {1, {5, 5, 0, 5}}, {3, {5, 5, 0, 5}},   // input 3 (RIGHT_V) is the throttle
        {2, {5, 0, 5, 5}}, {4, {5, 0, 5, 5}},   // input 2 (LEFT_V) is the throttle
        {0, {5, 5, 5, 5}}, {5, {5, 5, 5, 5}},
    };
    u32 saved = Transmitter.mode;
    for (auto &c : cases) {
        HEADLESS_Reset();
        for (auto &a : gui.analog)
            a = 9;
        Transmitter.mode = c.mode;
        EMU_SetStickPositions();
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(c.axes[i], EMU_ReadAnalog(i)) << "mode " << c.mode << " input " << i + 1;
        for (int i = 4; i < EMU_NUM_ANALOG; i++)
            EXPECT_EQ(5, EMU_ReadAnalog(i)) << "mode " << c.mode << " aux " << i - 3;
    }
    Transmitter.mode = saved;
}

TEST(StickPositions, PlacedOnceByTheFirstWatchdogResetAfterTheScreenExists)
{
    HEADLESS_Reset();
    u32 saved = Transmitter.mode;
    Transmitter.mode = 2;
    CLOCK_ResetWatchdog();                      // no screen yet: nothing placed
    EXPECT_EQ(0, EMU_ReadAnalog(0));
    LCD_Init();
    CLOCK_ResetWatchdog();
    EXPECT_EQ(0, EMU_ReadAnalog(1));
    EXPECT_EQ(5, EMU_ReadAnalog(2));
    gui.analog[1] = 7;
    CLOCK_ResetWatchdog();                      // later resets leave the sticks alone
    EXPECT_EQ(7, EMU_ReadAnalog(1));
    Transmitter.mode = saved;
}

TEST(StickNames, ByInput)
{
    EXPECT_STREQ("RIGHT_H", EMU_StickName(1));
    EXPECT_STREQ("LEFT_V", EMU_StickName(2));
    EXPECT_STREQ("RIGHT_V", EMU_StickName(3));
    EXPECT_STREQ("LEFT_H", EMU_StickName(4));
    EXPECT_STREQ("", EMU_StickName(5));
    EXPECT_STREQ("", EMU_StickName(0));
}

// ---- Pixel sink ----

namespace {

bool lit(int x, int y)
{
    const u8 *p = &gui.image[(y * LCD_WIDTH + x) * 3];
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

bool grey(int x, int y)
{
    const u8 *p = &gui.image[(y * LCD_WIDTH + x) * 3];
    return p[0] == EMU_GREY && p[1] == EMU_GREY && p[2] == EMU_GREY;
}

int lit_count()
{
    int n = 0;
    for (int y = 0; y < LCD_HEIGHT; y++)
        for (int x = 0; x < LCD_WIDTH; x++)
            n += lit(x, y);
    return n;
}

class PixelSink : public ::testing::Test {
protected:
    void SetUp() override
    {
        HEADLESS_Reset();
        LCD_Clear(0);
    }
};

} // namespace

TEST_F(PixelSink, ClearedScreenIsGrey)
{
    for (size_t i = 0; i < sizeof(gui.image); i++)
        ASSERT_EQ(EMU_GREY, gui.image[i]) << i;
}

TEST_F(PixelSink, DirectionOneFillsTheBottomRowFirst)
{
    LCD_DrawStart(10, 20, 13, 21, 1);
    for (int i = 0; i < 4; i++)
        LCD_DrawPixel(1);
    for (int x = 10; x <= 13; x++) {
        EXPECT_TRUE(lit(x, 21)) << x;
        EXPECT_TRUE(grey(x, 20)) << x;
    }
    EXPECT_EQ(4, lit_count());
    LCD_DrawPixel(0);                           // the fifth pixel starts the row above, dark
    LCD_DrawPixel(1);
    EXPECT_TRUE(grey(10, 20));
    EXPECT_TRUE(lit(11, 20));
    EXPECT_EQ(5, lit_count());
}

TEST_F(PixelSink, DirectionZeroFillsTheTopRowFirst)
{
    LCD_DrawStart(0, 5, 1, 6, 0);
    LCD_DrawPixel(1);
    LCD_DrawPixel(1);
    LCD_DrawPixel(1);
    EXPECT_TRUE(lit(0, 5));
    EXPECT_TRUE(lit(1, 5));
    EXPECT_TRUE(lit(0, 6));
    EXPECT_TRUE(grey(1, 6));
}

TEST_F(PixelSink, OtherDirectionKeepsRowAndDirection)
{
    LCD_DrawStart(0, 5, 3, 5, 0);
    LCD_DrawStart(2, 40, 3, 41, 7);
    EXPECT_EQ(2, gui.xpos);
    EXPECT_EQ(5, gui.ypos);
    EXPECT_EQ(1, gui.dir);
    LCD_DrawPixel(1);
    EXPECT_TRUE(lit(2, 5));
}

TEST_F(PixelSink, PixelsOutsideTheScreenAreDroppedButAdvance)
{
    // Right edge: columns 128 and 129 must not wrap into the next row.
    LCD_DrawStart(126, 0, 129, 1, 0);
    for (int i = 0; i < 5; i++)
        LCD_DrawPixel(1);
    EXPECT_TRUE(lit(126, 0));
    EXPECT_TRUE(lit(127, 0));
    EXPECT_TRUE(grey(0, 1));
    EXPECT_TRUE(grey(1, 1));
    EXPECT_TRUE(lit(126, 1));                   // the fifth pixel: the window's next row
    EXPECT_EQ(3, lit_count());

    // Bottom edge: rows 64 and 65 must not run past the screen memory.
    LCD_Clear(0);
    gui.first_tick = 0x5A;                      // the byte right after the screen memory
    LCD_DrawStart(0, 62, 1, 65, 0);
    for (int i = 0; i < 8; i++)
        LCD_DrawPixel(1);
    EXPECT_EQ(4, lit_count());
    EXPECT_EQ(0x5A, gui.first_tick);

    // Upwards past the top row.
    LCD_Clear(0);
    LCD_DrawStart(0, 0, 0, 1, 1);
    for (int i = 0; i < 4; i++)
        LCD_DrawPixel(1);
    EXPECT_TRUE(lit(0, 0));
    EXPECT_TRUE(lit(0, 1));
    EXPECT_EQ(2, lit_count());
}

TEST_F(PixelSink, SinglePixelsAndTheChangedFlag)
{
    LCD_DrawPixelXY(127, 63, 1);
    LCD_DrawPixelXY(5, 6, 1);
    LCD_DrawPixelXY(200, 6, 1);                 // off screen: dropped
    EXPECT_TRUE(lit(127, 63));
    EXPECT_TRUE(lit(5, 6));
    EXPECT_EQ(2, lit_count());
    LCD_DrawPixelXY(5, 6, 0);
    EXPECT_TRUE(grey(5, 6));

    EXPECT_EQ(0, changed);
    LCD_DrawStop();
    EXPECT_EQ(1, changed);
    LCD_ForceUpdate();
    EXPECT_EQ(0, changed);
}
