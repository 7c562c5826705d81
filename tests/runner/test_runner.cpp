// Whole-firmware runs on the headless board: start-up branches, power-off, and the script runner itself.
#include <stdio.h>
#include <string>
#include <vector>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "emu/headless/runner.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "protocol/protocol.h"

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
        // Beyond the 32-bit values of channels and inputs: the comparison would overflow.
        {"expect channel 1 -9223372036854775808\n", "line 1: usage: expect channel"},
        {"expect channel 1 2147483648\n", "line 1: usage: expect channel"},
        {"expect channel 1 0 -1\n", "line 1: usage: expect channel"},
        {"expect input THR -2147483649\n", "line 1: usage: expect input"},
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
    EXPECT_NE(std::string::npos, r.err.find("line 2: THR is -10000, expected 5000")) << r.err;
    EXPECT_LT(r.end_ms, 1000u);   // the rest of the script did not run
}

// Inputs 1-4 are stick axes, named by position; the control functions follow the stick mode.
// The throttle stick rests at the bottom (-10000), the others at the centre; e moves the right stick
// up and r right, 20 % (2000) a press.
TEST(Runner, InputsByStickPositionAndFunctionsByStickMode)
{
    struct { int mode; int right_v; const char *at_right_v, *at_left_v, *at_right_h, *at_left_h; } cases[] = {
        {1, -6000, "THR", "ELE", "AIL", "RUD"},
        {2, 4000, "ELE", "THR", "AIL", "RUD"},
        {3, -6000, "THR", "ELE", "RUD", "AIL"},
        {4, 4000, "ELE", "THR", "RUD", "AIL"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.mode);
        TempRoot root;
        root.write("tx.ini", "mode=" + std::to_string(c.mode) + "\n");
        int left_v = c.right_v == 4000 ? -10000 : 0;
        std::string rv = std::to_string(c.right_v), lv = std::to_string(left_v);
        Result r = run(root.top(), "wait 200\nkey e e r\nexpect input RIGHT_V " + rv + "\nexpect input " +
                                       c.at_right_v + " " + rv + "\nexpect input left_v " + lv +
                                       "\nexpect input " + c.at_left_v + " " + lv + "\nexpect input " +
                                       c.at_right_h + " 2000\nexpect input " + c.at_left_h +
                                       " 0\nkey x\nexpect input HOLD1 10000\nexpect input sw_a0 -10000\n"
                                       "print inputs\n");
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(0u, r.out.find("RIGHT_H 2000\nLEFT_V " + lv + "\nRIGHT_V " + rv + "\nLEFT_H 0\n")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("HOLD0 -10000\n"));
    }
}

// Two presses one after the other are two presses: Enter, Enter opens the model menu.
TEST(Runner, PressesInARowAreEachSeen)
{
    TempRoot root;
    root.copy_image();
    Result r = run(root.top(), "wait 4000\npress Enter\npress Enter\nwait 200\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(PAGEID_MENU, PAGE_GetID());
    EXPECT_EQ(7, gui_objs.u.menu.scrollable.item_count);
}

// The power key as the last line: the firmware saves and plays its tune to the end, then the run ends 0.
TEST(Runner, PowerKeyAsTheLastLineRunsThePowerOff)
{
    TempRoot root;
    root.copy_image();
    root.write("tx.ini", root.read("tx.ini") + "music_shutdown=1\n");
    std::string before = root.read("models/model1.ini");
    Result r = run(root.top(), "wait 4000\npress TRIMLV+\nkey apostrophe\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_GE(r.end_ms, 4100u + 700u);
    EXPECT_NE(before, root.read("models/model1.ini"));
}

// Scripts from files: a NUL byte is a bad line; a directory is no script.
TEST(Runner, ScriptFilesWithANulByteOrADirectoryAreErrors)
{
    TempRoot root;
    std::string path = root.top() + "/nul.kxr";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fwrite("wait 10\nwait\0 10\nwait 5\n", 1, 25, f);
    fclose(f);
    struct { std::string path; const char *msg; } cases[] = {
        {path, "line 2: NUL byte"},
        {root.top(), "is a directory"},
        {root.top() + "/absent.kxr", "cannot read script"},
    };
    for (auto &c : cases) {
        FILE *out = fopen("/dev/null", "w");
        char *ebuf = nullptr;
        size_t elen = 0;
        FILE *err = open_memstream(&ebuf, &elen);
        int status = RUNNER_RunFile(c.path.c_str(), root.top().c_str(), out, err);
        fclose(out);
        fclose(err);
        std::string msg = ebuf ? ebuf : "";
        free(ebuf);
        EXPECT_EQ(1, status) << c.path;
        EXPECT_NE(std::string::npos, msg.find(c.msg)) << msg;
    }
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

// A stick put somewhere before power-on (a script's first lines, a joystick held so) stays there: the
// start-up parking of the sticks is for the keys' positions alone, so a throttle held up at power-on
// meets the model's throttle safety and holds the radio back until it comes down.
TEST(Runner, StickPlacedBeforePowerOnMeetsTheThrottleSafety)
{
    TempRoot root;
    root.copy_image();
    std::string model = root.read("models/model1.ini");
    size_t at = model.find("[safety]\n");
    ASSERT_NE(std::string::npos, at);
    root.write("models/model1.ini", model.insert(at + 9, "THR=min\n"));
    Result r = run(root.top(), "stick LEFT_V 6000\nwait 2000\nexpect input THR 6000\nprint packets\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(PROTOCOL_WaitingForSafe());
    EXPECT_EQ("", r.out);
    r = run(root.top(), "stick LEFT_V 6000\nwait 2000\nstick LEFT_V -10000\nwait 1000\nprint packets\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_FALSE(PROTOCOL_WaitingForSafe());
    EXPECT_NE(std::string::npos, r.out.find("CYRF6936"));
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

TEST(Runner, SticksRestBeforeTheProtocolStarts)
{
    // Start-up starts the protocol before the first loop pass: the sticks must already rest at their
    // places, or the bind compares against sticks at -100 % and ends at once as if they had moved.
    // WK2601 without a fixed ID binds with three packets (bytes 2, 3 and 5: 4, 8, 12; byte 9: 0x32).
    TempRoot root;
    root.copy_image();
    std::string model = root.read("models/model1.ini");
    size_t at = model.find("protocol=DEVO");
    ASSERT_NE(std::string::npos, at);
    root.write("models/model1.ini", model.replace(at, 13, "protocol=WK2601"));
    Result r = run(root.top(), "wait 1000\nprint packets\n");
    EXPECT_EQ(0, r.status) << r.err;
    std::vector<std::string> payloads;
    size_t from = 0;
    while (payloads.size() < 4) {
        size_t nl = r.out.find('\n', from);
        if (nl == std::string::npos)
            break;
        std::string line = r.out.substr(from, nl - from);
        payloads.push_back(line.substr(line.rfind(' ') + 1));
        from = nl + 1;
    }
    ASSERT_EQ(4u, payloads.size()) << r.out;
    for (int n = 0; n < 4; n++) {
        bool bind = payloads[n].substr(4, 4) == "0408" && payloads[n].substr(10, 2) == "0C" &&
                    payloads[n].substr(18, 2) == "32";
        EXPECT_EQ(n < 3, bind) << "packet " << n << ": " << payloads[n];
    }
}
