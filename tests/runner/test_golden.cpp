// Golden screens: the update switch, the changed-pixel report, and update runs of the checks and of
// kestrelix-run's expect-shot (they rewrite only differing images and never end as a pass).
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>
#include <string>
#include "support/fixture.h"
#include "emu/emu.h"
#include "emu/headless/golden.h"
#include "emu/headless/headless.h"
#include "target.h"

namespace {

// Sets the update switch for a scope (nullptr: unset) and puts back what was there.
class UpdateSwitch {
public:
    // The old value is copied because setenv and unsetenv may invalidate the pointer getenv
    // returned. had_ keeps a variable that was unset apart from one that was empty.
    explicit UpdateSwitch(const char *value)
    {
        const char *old = getenv("KESTRELIX_UPDATE_GOLDEN");
        had_ = old != nullptr;
        old_ = old ? old : "";
        set(value);
    }
    // Also runs when a failed ASSERT leaves the test early, so the switch does not leak into later
    // tests.
    ~UpdateSwitch() { set(had_ ? old_.c_str() : nullptr); }
    static void set(const char *value)
    {
        if (value)
            setenv("KESTRELIX_UPDATE_GOLDEN", value, 1);
        else
            unsetenv("KESTRELIX_UPDATE_GOLDEN");
    }
private:
    bool had_;
    std::string old_;
};

// Modification time in whole seconds, or -1 when the file cannot be looked up.
long mtime(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_mtime : -1;
}

// Dates the file to second 1000 of the epoch. A rewrite within the same second would not show in
// mtime, but against this old date any rewrite does.
void age(const std::string &path)
{
    struct utimbuf t = {1000, 1000};
    utime(path.c_str(), &t);
}

struct Outcome {
    GoldenResult result;
    std::string msg;
};

// The buffer starts out empty, so the message is an empty string if the check writes none.
Outcome check(const std::string &path)
{
    char msg[512] = "";
    GoldenResult r = HEADLESS_CheckGolden(path.c_str(), msg, sizeof(msg));
    return {r, msg};
}

// Runs a script with its normal output thrown away and returns its status. *err is replaced by the
// error text of this run, not added to.
int run(const std::string &top, const char *script, std::string *err)
{
    char *ebuf = nullptr;
    size_t elen = 0;
    FILE *out = fopen("/dev/null", "w");
    FILE *errf = open_memstream(&ebuf, &elen);
    int status = HEADLESS_Run(script, top.c_str(), out, errf);
    fclose(out);
    // open_memstream sets ebuf and elen on a flush or close, so the text is read after this line.
    // The buffer then belongs to the caller and has to be freed.
    fclose(errf);
    *err = ebuf ? ebuf : "";
    free(ebuf);
    return status;
}

} // namespace

// The table covers unset, empty and an off word in capitals, and shows that a number other than 0
// counts as on.
TEST(Golden, UpdateSwitchIsOnForAnyValueButTheOffWords)
{
    struct { const char *value; int on; } cases[] = {
        {nullptr, 0}, {"", 0}, {"0", 0}, {"no", 0}, {"OFF", 0}, {"false", 0}, {"1", 1}, {"yes", 1}, {"2", 1},
    };
    for (auto &c : cases) {
        // Lives for one round of the loop, so the previous setting is back before the next value
        // is tried.
        UpdateSwitch sw(c.value);
        EXPECT_EQ(c.on, HEADLESS_GoldenUpdateRun()) << (c.value ? c.value : "(unset)");
    }
}

TEST(Golden, ReportsTheChangedPixelsAndUpdatesOnlyADifferingImage)
{
    TempRoot root;
    // A failed check leaves the screen it saw beside the golden image, with ".actual" before the
    // extension.
    const std::string golden = root.root() + "/g.png", actual = root.root() + "/g.actual.png";
    HEADLESS_Reset();
    LCD_Clear(0);
    LCD_DrawPixelXY(1, 1, 1);
    ASSERT_EQ(1, HEADLESS_WriteScreenPng(golden.c_str(), 1));
    {
        UpdateSwitch sw("0");
        EXPECT_EQ(GOLDEN_SAME, check(golden).result);
        LCD_DrawPixelXY(1, 1, 0);               // one ink pixel gone, two new ones: the box spans all three
        LCD_DrawPixelXY(20, 30, 1);
        LCD_DrawPixelXY(127, 9, 1);
        Outcome o = check(golden);
        EXPECT_EQ(GOLDEN_DIFFERENT, o.result);
        EXPECT_NE(std::string::npos, o.msg.find("3 pixels changed in x 1..127, y 1..30")) << o.msg;
        EXPECT_TRUE(root.exists("g.actual.png"));
        EXPECT_NE(std::string::npos, o.msg.find(actual)) << o.msg;
        // Outside an update run a missing golden image is an error and not a difference, since
        // there is nothing to compare with.
        EXPECT_EQ(GOLDEN_ERROR, check(root.root() + "/missing.png").result);
    }
    {
        UpdateSwitch sw("1");
        // The screen has not changed since the failed check, so the report must give the same
        // pixels while the image is now replaced.
        Outcome o = check(golden);
        EXPECT_EQ(GOLDEN_UPDATED, o.result);
        EXPECT_NE(std::string::npos, o.msg.find("3 pixels changed in x 1..127, y 1..30")) << o.msg;
        // The update also removes the picture that the failed check left behind.
        EXPECT_FALSE(root.exists("g.actual.png"));
        // Aged after the update has written it, so that the next check shows whether an equal
        // image is left alone.
        age(golden);
        EXPECT_EQ(GOLDEN_SAME, check(golden).result);   // equal now, and not written again
        EXPECT_EQ(1000, mtime(golden));
        Outcome fresh = check(root.root() + "/new.png");
        EXPECT_EQ(GOLDEN_UPDATED, fresh.result);
        EXPECT_NE(std::string::npos, fresh.msg.find("new image")) << fresh.msg;
    }
    UpdateSwitch off(nullptr);
    EXPECT_EQ(GOLDEN_SAME, check(root.root() + "/new.png").result);
}

// The runner once treated any value of the switch, "0" included, as an update run that passed.
TEST(Golden, ScriptUpdateRunRewritesOnlyDifferingShotsAndFails)
{
    TempRoot root;
    const char *script = "wait 300\nexpect-shot a.png\nwait 3000\nexpect-shot b.png\n";
    std::string err;
    {
        UpdateSwitch sw("1");
        // Neither image exists yet. Both are written, and the status is still 1 because an update
        // run must not count as a pass.
        EXPECT_EQ(1, run(root.top(), script, &err));
        EXPECT_NE(std::string::npos, err.find("a.png (new image)")) << err;
        EXPECT_NE(std::string::npos, err.find("b.png (new image)")) << err;
    }
    {
        UpdateSwitch sw(nullptr);
        // The same script now passes against the images it has just made.
        EXPECT_EQ(0, run(root.top(), script, &err)) << err;
    }
    const std::string a = root.root() + "/a.png", b = root.root() + "/b.png";
    HEADLESS_Reset();
    LCD_Clear(0);
    // Makes b.png differ from the script's screen while a.png stays right. The pixel lies in
    // column 0, so the changed box starts at x 0, as the update message must say.
    LCD_DrawPixelXY(0, 63, 1);
    ASSERT_EQ(1, HEADLESS_WriteScreenPng(b.c_str(), 1));
    // The file's raw bytes, kept to tell whether a later run rewrote it.
    std::string blank = root.read("b.png");
    age(a);
    {
        UpdateSwitch sw("0");
        // With "0" the run must fail at the differing shot and leave b.png untouched.
        EXPECT_EQ(1, run(root.top(), script, &err));
        EXPECT_NE(std::string::npos, err.find("line 4: screen differs from " + b + ": ")) << err;
        EXPECT_EQ(blank, root.read("b.png"));
    }
    {
        UpdateSwitch sw("1");
        EXPECT_EQ(1, run(root.top(), script, &err));
        // The matching first shot must be neither reported nor rewritten, which its old date
        // confirms below.
        EXPECT_EQ(std::string::npos, err.find("a.png")) << err;
        EXPECT_NE(std::string::npos, err.find("line 4: updated golden image " + b + " (")) << err;
        EXPECT_NE(std::string::npos, err.find("pixels changed in x 0..")) << err;
        EXPECT_EQ(1000, mtime(a));
        EXPECT_NE(blank, root.read("b.png"));
    }
    UpdateSwitch off(nullptr);
    // A normal run passes again, so the update stored the screen the script really produces.
    EXPECT_EQ(0, run(root.top(), script, &err)) << err;
}
