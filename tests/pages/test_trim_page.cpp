// The "Trims" page and its editor, driven through the buttons on model 1 of the bundled image (four
// trims on the stick trim buttons): the step encoding, what the editor enables, that "Save" commits
// the copy and re-registers the trim buttons while Exit drops it, and that edits are saved.
#include <string.h>
#include "test_model_fixture.h"

namespace {

class TrimPage : public PageFixture {
protected:
    struct trim_obj &objs() { return gui_objs.u.trim; }
    // Opens the editor of trim `row` from the list.
    void edit(int row)
    {
        reopen(PAGEID_TRIM);
        press_n(BUT_DOWN, 2 * row);
        press(BUT_ENTER);
        ASSERT_EQ(1, PAGE_GetModal());
    }
};

TEST_F(TrimPage, ListAndEditorScreens)
{
    Model.trims[1].step = 150;                  // "60"
    Model.trims[2].step = TRIM_SWITCH_3POS;
    open(PAGEID_TRIM);
    expect_screen("trim_page");
    press(BUT_ENTER);
    expect_screen("trim_editor");
}

// Shown steps and the selector's order: "On/Off", "Toggle", "Momentary", "3 Pos", 0.1 .. 9.9, 10 ..
// 100, without wrapping at either end.
TEST_F(TrimPage, StepSelectorOrderAndEnds)
{
    struct Case {
        u8 step;
        int button;
        u8 expect;
        const char *text;
    } cases[] = {
        {1, BUT_LEFT, TRIM_SWITCH_3POS, "3 Pos"},
        {TRIM_SWITCH_3POS, BUT_RIGHT, 1, "0.1"},
        {TRIM_SWITCH_3POS, BUT_LEFT, TRIM_SWITCH_MOMENTARY, "Momentary"},
        {TRIM_SWITCH_TOGGLE, BUT_LEFT, TRIM_SWITCH_ONOFF, "On/Off"},
        {TRIM_SWITCH_ONOFF, BUT_LEFT, TRIM_SWITCH_ONOFF, "On/Off"},
        {TRIM_SWITCH_ONOFF, BUT_RIGHT, TRIM_SWITCH_TOGGLE, "Toggle"},
        {98, BUT_RIGHT, 99, "9.9"},
        {99, BUT_RIGHT, 100, "10"},
        {100, BUT_LEFT, 99, "9.9"},
        {189, BUT_RIGHT, 190, "100"},
        {190, BUT_RIGHT, 190, "100"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        Model.trims[0].step = c.step;
        reopen(PAGEID_TRIM);
        press(BUT_DOWN);
        ASSERT_EQ(&objs().select[0].header, GUI_GetSelected());
        press(c.button);
        EXPECT_EQ(c.expect, Model.trims[0].step);   // the list edits the model at once
        EXPECT_STREQ(c.text, selected_text());
    }
    // The long press steps by five positions.
    Model.trims[0].step = 10;
    reopen(PAGEID_TRIM);
    press(BUT_DOWN);
    HEADLESS_Press(BUT_RIGHT);
    run(520);                                   // the first long-press event, before any repeat
    HEADLESS_Release(BUT_RIGHT);
    run(100);
    EXPECT_EQ(15, Model.trims[0].step);
}

// Toggle and momentary switches use neither "Trim -" nor the trim-set switch; on/off and 3-position
// switches use "Trim -" but no set switch; numeric steps use both.
TEST_F(TrimPage, EditorEnablesWhatTheStepUses)
{
    struct Case {
        u8 step;
        bool neg, sw;
    } cases[] = {
        {10, true, true},
        {TRIM_SWITCH_ONOFF, true, false},
        {TRIM_SWITCH_TOGGLE, false, false},
        {TRIM_SWITCH_MOMENTARY, false, false},
        {TRIM_SWITCH_3POS, true, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE((int)c.step);
        Model.trims[0].step = c.step;
        edit(0);
        EXPECT_EQ(c.neg, GUI_IsTextSelectEnabled(&objs().select[2].header) != 0);
        EXPECT_EQ(c.sw, GUI_IsTextSelectEnabled(&objs().select[4].header) != 0);
    }
    // Stepping the editor's step updates them at once.
    Model.trims[0].step = TRIM_SWITCH_3POS;
    edit(0);
    press(BUT_DOWN);
    press(BUT_LEFT);                            // "Momentary"
    EXPECT_FALSE(GUI_IsTextSelectEnabled(&objs().select[2].header));
    EXPECT_STREQ("None", objs().select[2].ValueCB(&objs().select[2].header, 0, objs().select[2].cb_data));
    EXPECT_EQ(TRIM_SWITCH_3POS, Model.trims[0].step);   // only the copy changed
}

// "Save" stores the copy and the trim answers its new button; Exit leaves the trim as it was.
TEST_F(TrimPage, SaveCommitsAndRegistersExitDiscards)
{
    struct Trim before = Model.trims[0];
    edit(0);
    press_n(BUT_DOWN, 3);                       // "Trim +"
    press(BUT_RIGHT);
    press(BUT_EXIT);
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ(0, memcmp(&before, &Model.trims[0], sizeof(before)));

    MIXER_RegisterTrimButtons();
    edit(0);
    press_n(BUT_DOWN, 3);
    press(BUT_RIGHT);                           // TRIMLV+ -> TRIMRV-
    EXPECT_STREQ("TRIMRV-", selected_text());
    press(BUT_UP);
    press(BUT_RIGHT);                           // "Trim -": TRIMLV- -> TRIMLV+
    press_n(BUT_UP, 3);
    ASSERT_EQ(&objs().save.header, GUI_GetSelected());
    press(BUT_ENTER);
    EXPECT_EQ(0, PAGE_GetModal());
    EXPECT_EQ(BUT_TRIM_RV_NEG, Model.trims[0].pos);
    EXPECT_EQ(BUT_TRIM_LV_POS, Model.trims[0].neg);
    s8 v = Model.trims[0].value[0];
    press(BUT_TRIM_RV_NEG);
    EXPECT_EQ(v + 1, Model.trims[0].value[0]);
    press(BUT_TRIM_LV_POS);
    press(BUT_TRIM_LV_POS);
    EXPECT_EQ(v - 1, Model.trims[0].value[0]);
}

// Buttons the transmitter lacks are stepped over; "None" ends the list.
TEST_F(TrimPage, MissingButtonsCannotBeChosen)
{
    Transmitter.ignore_buttons = (1u << BUT_TRIM_RV_NEG) | (1u << BUT_TRIM_RV_POS);
    edit(0);
    press_n(BUT_DOWN, 3);
    press(BUT_RIGHT);
    EXPECT_STREQ("TRIMLH-", selected_text());
    press_n(BUT_LEFT, 3);
    EXPECT_STREQ("None", selected_text());
    press(BUT_LEFT);
    EXPECT_STREQ("None", selected_text());
}

// Edits from the list and from the editor are in the model file after a save.
TEST_F(TrimPage, EditsAreSavedWithTheModel)
{
    open(PAGEID_TRIM);
    press_n(BUT_DOWN, 3);                       // trim 2's step
    press_n(BUT_RIGHT, 4);                      // 0.1 -> 0.5
    press(BUT_DOWN);
    press(BUT_ENTER);                           // trim 3's editor
    press(BUT_RIGHT);                           // input: the next source after LEFT_H's control
    press_n(BUT_DOWN, 4);
    press(BUT_RIGHT);                           // trim-set switch
    press_n(BUT_UP, 5);
    press(BUT_ENTER);                           // "Save"
    struct Trim t[NUM_TRIMS];
    memcpy(t, Model.trims, sizeof(t));
    EXPECT_EQ(5, t[1].step);
    EXPECT_NE(0, t[2].sw);
    ASSERT_EQ(1, CONFIG_SaveModelIfNeeded());
    CONFIG_ClearModel();
    load_model(1);
    for (int i = 0; i < NUM_TRIMS; i++) {
        EXPECT_EQ(t[i].src, Model.trims[i].src) << i;
        EXPECT_EQ(t[i].step, Model.trims[i].step) << i;
        EXPECT_EQ(t[i].sw, Model.trims[i].sw) << i;
        EXPECT_EQ(t[i].pos, Model.trims[i].pos) << i;
    }
}

}  // namespace
