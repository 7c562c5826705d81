// A whole session on the model pages through keys only, run by the script runner on a copy of the
// bundled image: the model files and tx.ini afterwards are what the keys did.
#include <stdio.h>
#include <string>
#include <filesystem>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "emu/headless/headless.h"

namespace {

std::string repeat(const std::string &line, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += line;
    return s;
}

// The value of `key` in the top-level part or a section of an INI text ("" when absent).
std::string ini_value(const std::string &text, const std::string &key)
{
    size_t pos = text.find("\n" + key + "=");
    if (text.compare(0, key.size() + 1, key + "=") == 0)
        pos = 0;
    else if (pos == std::string::npos)
        return "";
    else
        pos++;
    size_t start = pos + key.size() + 1;
    return text.substr(start, text.find('\n', start) - start);
}

TEST(ModelScript, TemplateRenameProtocolCopyAndLoad)
{
    TempRoot root;
    root.copy_image();
    // One template of its own (so that its place in the directory listing does not matter): one
    // mixer on channel 8.
    namespace fs = std::filesystem;
    fs::remove_all(root.root() + "/template");
    root.write("template/glider.ini", "template=Glider\n[channel8]\ntemplate=simple\n[mixer]\nsrc=AIL\n"
                                      "dest=Ch8\nscalar=42\n");
    std::string model2 = root.read("models/model2.ini");
    std::string script =
        "wait 4000\n"

        "press Enter\npress Enter\npress Enter\n"         // main menu, model menu, "Model setup"
        // File: "Template..", the plane template.
        "press Right\npress Right\npress Enter\nwait 200\npress Enter\nwait 200\n"
        // Model name: clear it (long press on DEL) and type "kite", then DONE.
        "press Down\npress Enter\nwait 200\n"
        "press Down\npress Down\npress Left\npress Enter 700\n"
        "press Up\npress Left\npress Enter\n"             // k
        "press Up\npress Enter\n"                         // i
        + repeat("press Left\n", 3) + "press Enter\n"     // t
        + repeat("press Left\n", 2) + "press Enter\n"     // e
        + repeat("press Down\n", 3) + "press Enter\nwait 200\n"   // DONE
        // Protocol: four steps from DEVO to DSM2, then its bind button; DSM2 binds until the sticks
        // move or the binding dialog's button (Enter) ends it.
        + repeat("press Down\n", 5) + repeat("press Right\n", 4) + "press Down\npress Enter\nwait 500\n"
        "press Enter\nwait 200\n"
        // File: "Copy To...", the new number 4.
        + repeat("press Up\n", 7) + "press Right\npress Enter\nwait 200\n" + repeat("press Down\n", 4) +
        "press Enter\nwait 200\n"
        // File: "Load...", model 2, and back to model 4.
        "press Enter\nwait 200\npress Up\npress Up\npress Enter\nwait 200\n"
        "press Enter\nwait 200\npress Down\npress Down\npress Enter\nwait 200\n"
        "key apostrophe\n";
    FILE *out = tmpfile(), *err = tmpfile();
    ASSERT_EQ(0, HEADLESS_Run(script.c_str(), root.top().c_str(), out, err));
    fclose(out);
    fclose(err);

    std::string model1 = root.read("models/model1.ini"), model4 = root.read("models/model4.ini");
    // Model 1: the template and the name (saved when the keyboard closed); the protocol was changed
    // after that and only went with the copy.
    EXPECT_EQ("kite", ini_value(model1, "name"));
    EXPECT_EQ("DEVO", ini_value(model1, "protocol"));
    EXPECT_NE(std::string::npos, model1.find("[channel8]"));
    EXPECT_NE(std::string::npos, model1.find("scalar=42"));
    EXPECT_EQ(std::string::npos, model1.find("dest=Ch1\n"));
    // Model 4: a copy of all of it, with the new protocol.
    EXPECT_EQ("kite", ini_value(model4, "name"));
    EXPECT_EQ("DSM2", ini_value(model4, "protocol"));
    // Model 2 was loaded and left unchanged; model 4 is the current model.
    EXPECT_EQ(model2, root.read("models/model2.ini"));
    EXPECT_EQ("4", ini_value(root.read("tx.ini"), "current_model"));
    EXPECT_FALSE(root.exists("models/model5.ini"));
}

}  // namespace
