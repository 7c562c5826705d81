// The mixer script tests (tests/scripts/mixer_*.kxr) run again on a copy of the bundled image, and
// the model file their power-off left behind is read back: the edits made through the keys are in
// it, and edits left with Exit are not.
#include <stdio.h>
#include <unistd.h>
#include <limits.h>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/headless/headless.h"
#include "pages/mixer_page.h"

namespace {

const char *const kModel = "models/model1.ini";

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The lines of one section ("[channel2]") up to the next channel section, as one text.
std::string channel_section(const std::string &ini, int ch)
{
    std::string head = "[channel" + std::to_string(ch) + "]\n";
    size_t a = ini.find(head);
    if (a == std::string::npos)
        return "";
    size_t b = ini.find("[channel", a + head.size());
    return ini.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class MixerScripts : public ::testing::Test {
protected:
    // Runs tests/scripts/NAME.kxr from its own directory (its expect-shot paths are relative to it)
    // on the copy; returns the script's exit status.
    int run_script(const std::string &name)
    {
        std::string dir = kx_source_dir() + "/tests/scripts";
        std::string text = read_file(dir + "/" + name + ".kxr");
        EXPECT_FALSE(text.empty()) << name;
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof(cwd)) || chdir(dir.c_str()) != 0)
            return -1;
        int status = HEADLESS_Run(text.c_str(), root.top().c_str(), stdout, stderr);
        EXPECT_EQ(0, chdir(cwd));
        return status;
    }
    void SetUp() override
    {
        // A run in this process after another one: the list starts on its first row, as at power-on.
        MIXPAGE_Reset();
        root.copy_image();
        original = root.read(kModel);
        ASSERT_FALSE(original.empty());
    }
    TempRoot root;
    std::string original;
};

TEST_F(MixerScripts, SourceSavedInTheSimpleEditorReachesTheFile)
{
    ASSERT_EQ(0, run_script("mixer_simple_source"));
    std::string ch1 = channel_section(root.read(kModel), 1);
    EXPECT_NE(std::string::npos, ch1.find("[mixer]\nsrc=THR\ndest=Ch1\n")) << ch1;
    EXPECT_EQ(std::string::npos, ch1.find("src=ELE")) << ch1;
}

TEST_F(MixerScripts, LimitEditsReachTheFileWithoutASave)
{
    ASSERT_EQ(0, run_script("mixer_limits_live"));
    std::string ch2 = channel_section(root.read(kModel), 2);
    EXPECT_NE(std::string::npos, ch2.find("reverse=1\n")) << ch2;
    EXPECT_NE(std::string::npos, ch2.find("min=-110\n")) << ch2;
}

TEST_F(MixerScripts, EditsLeftWithExitLeaveTheFileAsItWas)
{
    ASSERT_EQ(0, run_script("mixer_exit_discards"));
    EXPECT_EQ(original, root.read(kModel));
}

} // namespace
