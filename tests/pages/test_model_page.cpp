// The "Model setup" page, its sub-screens and the load/save screen, driven through the buttons on a
// copy of the bundled image (model 1: "Trainer Plane", DEVO, the CYRF6936 fitted with an amplifier).
#include <stdio.h>
#include <string.h>
#include <string>
#include <filesystem>
#include "test_model_fixture.h"
#include "config/ini.h"

namespace {

class ModelPage : public PageFixture {
protected:
    struct model_obj &objs() { return gui_objs.u.model; }
    // Text of list-box entry i of the load/save screen.
    const char *entry(int i) { return objs().listbox.string_cb((u8)i, objs().listbox.cb_data); }
    void write_model(int n, const std::string &name)
    {
        root.write("models/model" + std::to_string(n) + ".ini", "name=" + name + "\n");
    }
};

TEST_F(ModelPage, Screens)
{
    Model.fixed_id = 123456;
    open(PAGEID_MODEL);
    expect_screen("model_page");
    press_n(BUT_DOWN, 9);
    expect_screen("model_page_bottom");

    struct Case {
        const char *golden;
        void (*show)(void);
    } subs[] = {
        {"model_helicopter", MODELPAGE_Config},
        {"model_options_devo", MODELPROTO_Config},
        {"model_trainer_stick", MODELTRAIN_Config},
    };
    Model.ppmin_mode = PPM_IN_TRAIN2;
    for (int i = 0; i < NUM_PPM_IN; i++)
        Model.ppm_map[i] = i < 4 ? (s8)(i + 1) : -1;
    Model.train_sw = INP_HOLD1;
    for (auto &c : subs) {
        SCOPED_TRACE(c.golden);
        reopen(PAGEID_MODEL);
        c.show();
        GUI_DrawScreen();
        expect_screen(c.golden);
        press(BUT_EXIT);
        EXPECT_EQ(0, PAGE_GetModal());
    }
}

// Directories are listed in their own order, which the host chooses: one template and one layout
// file keep the pictures the same on every machine.
TEST_F(ModelPage, LoadSaveScreens)
{
    namespace fs = std::filesystem;
    for (const char *f : {"template/heli120.ini", "template/heli_fbl.ini", "template/multi.ini",
                          "layout/timers.ini", "layout/telemetry.ini"})
        fs::remove(root.root() + "/" + f);
    struct Case {
        int mode;
        const char *golden;
    } cases[] = {
        {0, "model_load"}, {1, "model_copy"}, {2, "model_template"}, {3, "model_icon"}, {4, "model_layout"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.golden);
        reopen(PAGEID_MODEL);
        MODELPage_ShowLoadSave(c.mode, PAGE_ModelInit);
        GUI_DrawScreen();
        expect_screen(c.golden);
        press(BUT_EXIT);
        EXPECT_EQ(0, PAGE_GetModal());
        EXPECT_EQ(PAGEID_MODEL, PAGE_GetID());
    }
}

}  // namespace
