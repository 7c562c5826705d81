// The "Model setup" page, its sub-screens and the load/save screen, driven through the buttons on a
// copy of the bundled image (model 1: "Trainer Plane", DEVO, the CYRF6936 fitted with an amplifier).
#include <stdio.h>
#include <string.h>
#include <string>
#include <filesystem>
#include "test_model_fixture.h"
#include "config/ini.h"
#include "misc.h"
#include "screen/lcd_string.h"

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
                          "layout/timers.ini", "layout/telem.ini"})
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

// Model lists stop at the first missing number, which is offered as a new model; 200 at most.
TEST_F(ModelPage, ModelListsAndTheirEnds)
{
    std::filesystem::remove(root.root() + "/models/model3.ini");
    write_model(4, "Beyond the gap");
    open(PAGEID_MODEL);
    MODELPage_ShowLoadSave(0, PAGE_ModelInit);
    ASSERT_EQ(3, objs().listbox.item_count);
    EXPECT_STREQ("1: Trainer Plane", entry(0));
    EXPECT_STREQ("2: Heli 120 CCPM", entry(1));
    EXPECT_STREQ("3: NONE", entry(2));
    EXPECT_EQ(0, objs().listbox.selected);      // the current model
    Model.name[0] = 'X';
    EXPECT_STREQ("1: Xrainer Plane (unsaved)", entry(0));
    press(BUT_EXIT);

    for (int n = 3; n <= 201; n++)
        write_model(n, "M" + std::to_string(n));
    MODELPage_ShowLoadSave(1, PAGE_ModelInit);
    ASSERT_EQ(200, objs().listbox.item_count);
    EXPECT_EQ(-1, objs().listbox.selected);     // copy: nothing chosen yet
    EXPECT_STREQ("200: M200", entry(199));
    GUI_ListBoxSelect(&objs().listbox, 199);
    GUI_DrawScreen();
    expect_screen("model_copy_200");
}

// Choosing the current model changes nothing; choosing another saves this one and loads it.
TEST_F(ModelPage, LoadingAModel)
{
    open(PAGEID_MODEL);
    strlcpy(Model.name, "Renamed", sizeof(Model.name));
    press(BUT_ENTER);                           // "Load..."
    press(BUT_ENTER);                           // model 1, the current one
    EXPECT_EQ(PAGEID_MODEL, PAGE_GetID());
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_STREQ("Renamed", Model.name);
    EXPECT_EQ(1, CONFIG_IsModelChanged());
    press(BUT_ENTER);
    press(BUT_DOWN);
    press(BUT_ENTER);                           // model 2
    EXPECT_EQ(2, CONFIG_GetCurrentModel());
    EXPECT_STREQ("Heli 120 CCPM", Model.name);
    EXPECT_EQ(0, CONFIG_IsModelChanged());
    EXPECT_NE(std::string::npos, root.read("models/model1.ini").find("name=Renamed\n"));
}

// A protocol without power amplifier fixes the power at 150mW shown as "Default"; going back
// restores the power chosen before. Protocols without their module carry a "*".
TEST_F(ModelPage, ProtocolChangeAndTransmitPower)
{
    Transmitter.module_enable[MODULE_A7105].port = 0;
    Transmitter.module_poweramp &= ~(1u << MODULE_A7105);
    open(PAGEID_MODEL);
    press_n(BUT_DOWN, 4);
    press_n(BUT_LEFT, 3);                       // 150mW -> 10mW
    EXPECT_EQ((u32)TXPOWER_10mW, Model.tx_power);
    press_n(BUT_DOWN, 2);
    ASSERT_STREQ("DEVO", selected_text());
    press_n(BUT_RIGHT, 8);                      // Flysky: the A7105 is not fitted
    EXPECT_EQ((u32)PROTOCOL_FLYSKY, Model.protocol);
    EXPECT_STREQ("*Flysky", selected_text());
    EXPECT_EQ((u32)TXPOWER_150mW, Model.tx_power);
    EXPECT_EQ(PROTOCOL_DefaultNumChannels(), Model.num_channels);
    struct guiTextSelect &power = *(struct guiTextSelect *)GUI_GetScrollableObj(&objs().scrollable, 4, 0);
    EXPECT_STREQ("Default", power.ValueCB(&power.header, 0, power.cb_data));
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&power.header));
    press_n(BUT_LEFT, 8);
    EXPECT_EQ((u32)PROTOCOL_DEVO, Model.protocol);
    EXPECT_EQ((u32)TXPOWER_10mW, Model.tx_power);
    for (s16 v : Model.proto_opts)
        EXPECT_EQ(0, v);
}

// A name wider than its button ends in ".." and stays inside the button.
TEST_F(ModelPage, LongNamesAreShortened)
{
    struct Case {
        const char *name;
        bool shortened;
    } cases[] = {{"Kite", false}, {"WWWWWWWWWWWWWWWWWWWW", true}, {"Trainer Plane", true}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        strlcpy(Model.name, c.name, sizeof(Model.name));
        reopen(PAGEID_MODEL);
        struct guiButton &b = objs().button[1];
        std::string text = b.strCallback(&b.header, b.cb_data);
        u16 w, h;
        u8 old = LCD_SetFont(b.desc.font);
        LCD_GetStringDimensions(text.c_str(), &w, &h);
        LCD_SetFont(old);
        EXPECT_LE(w, b.header.box.width - 2);
        if (c.shortened)
            EXPECT_EQ("..", text.substr(text.size() - 2)) << text;
        else
            EXPECT_EQ(c.name, text);
    }
}

}  // namespace
