// Whole-firmware runs on the headless board: start-up branches, power-off, and the script runner itself.
#include <stdio.h>
#include <string>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"

namespace {

struct Result {
    int status;
    std::string out, err;
    u32 end_ms;
};

// Runs a script against a root below `top` (the directory holding filesystem/).
Result run(const std::string &top, const std::string &script)
{
    char *obuf = nullptr, *ebuf = nullptr;
    size_t olen = 0, elen = 0;
    FILE *out = open_memstream(&obuf, &olen);
    FILE *err = open_memstream(&ebuf, &elen);
    Result r;
    r.status = HEADLESS_Run(script.c_str(), top.c_str(), out, err);
    r.end_ms = HEADLESS_Now();
    fclose(out);
    fclose(err);
    r.out = obuf ? obuf : "";
    r.err = ebuf ? ebuf : "";
    free(obuf);
    free(ebuf);
    return r;
}

int ink_pixels()
{
    int n = 0;
    for (size_t i = 0; i < sizeof(gui.image); i += 3)
        n += gui.image[i] == 0;
    return n;
}

} // namespace

TEST(Runner, RejectsBadLinesWithTheirNumber)
{
    TempRoot root;
    struct { const char *script; const char *msg; } cases[] = {
        {"wait 10\nfly 3\n", "line 2: unknown command 'fly'"},
        {"# comment\n\npress Jump\n", "line 3: unknown button 'Jump'"},
        {"wait -5\n", "line 1: usage: wait MS"},
        {"wait 4294967296\n", "line 1: usage: wait MS"},             // would wrap to no wait at all
        {"wait 99999999999999999999\n", "line 1: usage: wait MS"},
        {"press Enter 8589934592\n", "line 1: bad duration"},
        {"expect channel 1 99999999999999999999\n", "line 1: usage: expect channel"},
        {"key nosuchkey\n", "line 1: unknown key 'nosuchkey'"},
        {"expect channel 17 0\n", "line 1: usage: expect channel N VALUE [TOL]"},
        {"shot x.png 0\n", "line 1: bad scale '0'"},
    };
    for (auto &c : cases) {
        Result r = run(root.top(), c.script);
        EXPECT_EQ(1, r.status) << c.script;
        EXPECT_NE(std::string::npos, r.err.find(c.msg)) << r.err;
    }
}

TEST(Runner, FailedExpectStopsWithStatusOne)
{
    TempRoot root;
    Result r = run(root.top(), "wait 200\nexpect input THR 5000\nwait 100000\n");
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("line 2: THR is 0, expected 5000")) << r.err;
    EXPECT_LT(r.end_ms, 1000u);   // the rest of the script did not run
}

TEST(Runner, KeysMoveInputsAndPrintShowsThem)
{
    TempRoot root;
    // Stick mode 2 puts the left stick (input 2) at the bottom; e moves the right stick up 20 % a press.
    Result r = run(root.top(), "wait 200\nkey e e\nexpect input THR 4000\nexpect input ELE -10000\n"
                               "key x\nexpect input HOLD1 10000\nexpect input sw_a0 -10000\nprint inputs\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("THR 4000\n"));
    EXPECT_NE(std::string::npos, r.out.find("HOLD0 -10000\n"));
}

TEST(Runner, EndsAtTheEndOfTheScriptOrAtPowerOff)
{
    TempRoot root;
    Result r = run(root.top(), "wait 1234\n");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(1234u, r.end_ms);
    r = run(root.top(), "wait 300\nkey apostrophe\nwait 100000\n");
    EXPECT_EQ(0, r.status);
    EXPECT_LT(r.end_ms, 400u);
}

TEST(Runner, PowerOffWithShutdownTuneWaits700ms)
{
    TempRoot root;
    root.write("tx.ini", "music_shutdown=1\n");
    Result with = run(root.top(), "wait 300\nkey apostrophe\nwait 100000\n");
    root.write("tx.ini", "music_shutdown=0\n");
    Result without = run(root.top(), "wait 300\nkey apostrophe\nwait 100000\n");
    EXPECT_EQ(0, with.status);
    EXPECT_EQ(0, without.status);
    EXPECT_GE(with.end_ms - without.end_ms, 700u);
    EXPECT_LE(with.end_ms - without.end_ms, 710u);
}

TEST(Runner, ShutdownTuneWaitLastsAcrossTheClockWrapAround)
{
    TempRoot root;
    // The clock wraps 200 ms after the power key: the 700 ms wait ends past the wrap.
    const u32 start = 0u - 500;
    HEADLESS_SetStartTime(start);
    root.write("tx.ini", "music_shutdown=1\n");
    Result with = run(root.top(), "wait 300\nkey apostrophe\nwait 100000\n");
    root.write("tx.ini", "music_shutdown=0\n");
    Result without = run(root.top(), "wait 300\nkey apostrophe\nwait 100000\n");
    HEADLESS_SetStartTime(0);
    EXPECT_EQ(0, with.status);
    EXPECT_EQ(0, without.status);
    EXPECT_LT(without.end_ms - start, 400u);
    EXPECT_GE(with.end_ms - without.end_ms, 700u);
    EXPECT_LE(with.end_ms - without.end_ms, 710u);
}

TEST(Runner, EnterHeldAtStartShowsOnlyTheUsbScreenUntilPowerOff)
{
    TempRoot root;
    Result r = run(root.top(), "down Enter\nwait 3000\nup Enter\nwait 1000\n");
    EXPECT_EQ(0, r.status);
    int logo = ink_pixels();
    EXPECT_GT(logo, 200);           // the logo is there, and it stays
    r = run(root.top(), "down Enter\nwait 500\nup Enter\nwait 500\nkey apostrophe\nwait 100000\n");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(logo, ink_pixels());
    EXPECT_LT(r.end_ms, 1100u);
}

TEST(Runner, MissingRootShowsTheUsbScreen)
{
    TempRoot root;
    std::string top = root.top() + "/empty";
    ASSERT_EQ(0, system(("mkdir -p " + top).c_str()));
    Result r = run(top, "wait 500\nkey backslash\nwait 100000\n");
    EXPECT_EQ(0, r.status);
    EXPECT_GT(ink_pixels(), 200);
    EXPECT_LT(r.end_ms, 600u);
}

TEST(Readouts, ShowPercentWithTwoDecimalsInSixCharacters)
{
    struct { s32 value; const char *text; } cases[] = {
        {4000, " 40.00%"}, {-10000, "-100.00%"}, {10000, "100.00%"}, {0, "  0.00%"}, {-1, " -0.01%"},
    };
    char buf[32];
    for (auto &c : cases) {
        EMU_FormatReadout(buf, sizeof(buf), c.value);
        EXPECT_STREQ(c.text, buf);
    }
}
