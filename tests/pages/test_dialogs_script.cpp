// The safety check through the whole firmware, driven by a kestrelix-run script: a model whose
// throttle must be at its minimum, started (loaded) with the throttle stick up. At power-on the
// emulated board puts the throttle stick at the bottom at the first main-loop pass, so the model is
// started from the model page's "Load..." instead.
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/headless/headless.h"

namespace {

class SafetyScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.copy_image();
        std::string model = root.read("models/model2.ini");
        size_t at = model.find("[safety]\n");
        ASSERT_NE(std::string::npos, at);
        model.insert(at + 9, "Auto=min\n");
        root.write("models/model2.ini", model);
    }
    int run(const std::string &script) { return kx_run(root, script, &output, &errors); }
    static std::string golden(const std::string &dir, const std::string &name)
    {
        return kx_source_dir() + "/tests/" + dir + "/golden/" + name + ".png";
    }
    // The packets printed between the n-th and the next "usb none" mark (the script's separators).
    std::string stretch(int n) const
    {
        size_t from = 0;
        for (int i = 0; i < n; i++)
            from = output.find("usb none\n", from) + 9;
        return output.substr(from, output.find("usb none\n", from) - from);
    }
    TempRoot root;
    std::string output, errors;
};

// Stick mode 2: the throttle is the left stick; ten presses of q take it from the bottom to the top,
// a takes it down again. From the model page's "Load..." list, Down and Enter load model 2.
const char kLoadWithThrottleUp[] =
    "wait 4000\nkey q q q q q q q q q q\n"
    "press Enter\npress Enter\npress Enter\nwait 200\npress Enter\nwait 200\npress Down\npress Enter\nwait 300\n"
    "print packets\nprint usb\nwait 500\nprint packets\nprint usb\n";

// Held back behind the dialog, the protocol sends nothing; with the throttle down the dialog goes by
// itself and the protocol starts.
TEST_F(SafetyScript, DialogUntilTheThrottleComesDown)
{
    ASSERT_EQ(0, run(std::string(kLoadWithThrottleUp) + "expect-shot " + golden("pages", "dialog_safety_loaded") +
                     "\nkey a a a a a\nwait 300\nexpect-shot " + golden("pages", "dialog_safety_loaded_0") + "\n"
                     "key a a a a a\nwait 300\nexpect-shot " + golden("pages", "dialog_safety_gone") + "\n"
                     "print packets\nprint usb\n"))
        << errors;
    EXPECT_EQ("", stretch(1)) << "nothing sent behind the dialog";
    EXPECT_NE(std::string::npos, stretch(2).find("CYRF6936")) << "the protocol started";
}

// "Ok" accepts the throttle where it is: the protocol starts with it up.
TEST_F(SafetyScript, OkStartsWithTheThrottleUp)
{
    ASSERT_EQ(0, run(std::string(kLoadWithThrottleUp) + "press Enter\nwait 300\nexpect-shot " +
                     golden("pages", "dialog_safety_gone") + "\nprint packets\nprint usb\n"))
        << errors;
    EXPECT_EQ("", stretch(1));
    EXPECT_NE(std::string::npos, stretch(2).find("CYRF6936"));
}

} // namespace
