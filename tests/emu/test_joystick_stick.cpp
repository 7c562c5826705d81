// Sticks at full resolution: any value of the channel scale held by an axis (what a joystick sets), the
// 20 % key steps from such a value, and kestrelix-run's stick command that replays a joystick's moves.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include "support/fixture.h"
#include "target.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "mixer/inputs.h"

TEST(StickValues, AnyValueReachesTheInputAndStepsStayCompatible)
{
    HEADLESS_Reset();
    // value set, input read, step position kept in gui.analog (EMU_STICK_FINE between steps), nearest step
    struct { s32 set, read, analog, nearest; } cases[] = {
        {0, 0, 5, 5},
        {1234, 1234, EMU_STICK_FINE, 6},
        {-10000, -10000, 0, 0},
        {10000, 10000, 10, 10},
        {-10001, -10000, 0, 0},         // clamped
        {25000, 10000, 10, 10},
        {-9999, -9999, EMU_STICK_FINE, 0},
        {-1001, -1001, EMU_STICK_FINE, 4},
        {-999, -999, EMU_STICK_FINE, 5},
        {6000, 6000, 8, 8},
    };
    for (auto &c : cases) {
        EMU_SetStick(2, c.set);
        EXPECT_EQ(c.read, CHAN_ReadInput(3)) << c.set;
        EXPECT_EQ(c.read, EMU_ReadStick(2)) << c.set;
        EXPECT_EQ(c.analog, gui.analog[2]) << c.set;
        EXPECT_EQ(c.nearest, EMU_ReadAnalog(2)) << c.set;
    }
    // Code that sets a step directly (tests, the headless controls) overrides a finer value.
    EMU_SetStick(0, 777);
    gui.analog[0] = 7;
    EXPECT_EQ(4000, CHAN_ReadInput(1));
    EXPECT_EQ(0, EMU_ReadStick(10));
    EMU_SetStick(-1, 5);                // outside the board: nothing
}

TEST(StickValues, KeysMoveAFineValueToTheNextStepInTheirDirection)
{
    // e / d move input 3 (RIGHT_V) up / down.
    struct { s32 from; char key; s32 to; } cases[] = {
        {3700, 'e', 4000}, {3700, 'd', 2000}, {-9999, 'd', -10000}, {9999, 'e', 10000},
        {-1, 'e', 0}, {1, 'd', 0}, {10000, 'e', 10000}, {-10000, 'd', -10000}, {2000, 'e', 4000},
    };
    for (auto &c : cases) {
        HEADLESS_Reset();
        EMU_SetStick(2, c.from);
        EMU_KeyDown(c.key, c.key, 0);
        EMU_KeyUp(c.key, c.key, 0);
        EXPECT_EQ(c.to, CHAN_ReadInput(3)) << c.from << " " << c.key;
        EXPECT_NE(EMU_STICK_FINE, gui.analog[2]) << c.from << " " << c.key;
    }
}

namespace {

int run(const std::string &top, const std::string &script, std::string *out, std::string *err)
{
    char *obuf = nullptr, *ebuf = nullptr;
    size_t olen = 0, elen = 0;
    FILE *o = open_memstream(&obuf, &olen), *e = open_memstream(&ebuf, &elen);
    int status = HEADLESS_Run(script.c_str(), top.c_str(), o, e);
    fclose(o);
    fclose(e);
    *out = obuf ? obuf : "";
    *err = ebuf ? ebuf : "";
    free(obuf);
    free(ebuf);
    return status;
}

} // namespace

TEST(StickCommand, SetsAnAxisByItsWindowNameAndRejectsBadLines)
{
    TempRoot root;
    std::string out, err;
    // A stick moved by a value, then by keys from there.
    int status = run(root.top(), "wait 200\nstick RIGHT_V 1234\nstick left_h -10000\nstick RIGHT_H 9999\n"
                                 "expect input RIGHT_V 1234\nkey e\nexpect input RIGHT_V 2000\nprint inputs\n",
                     &out, &err);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ(0u, out.find("RIGHT_H 9999\nLEFT_V -10000\nRIGHT_V 2000\nLEFT_H -10000\n")) << out;

    const char *bad[] = {"stick RIGHT_V 10001\n", "stick RIGHT_V -10001\n", "stick RIGHT_V\n",
                         "stick AIL 0\n", "stick RIGHT_V 1 2\n", "stick HOLD0 0\n", "stick RIGHT_V 1.5\n"};
    for (const char *b : bad) {
        EXPECT_EQ(1, run(root.top(), std::string("wait 10\n") + b, &out, &err)) << b;
        EXPECT_NE(std::string::npos, err.find("line 2: usage: stick AXIS VALUE")) << b << err;
    }
}
