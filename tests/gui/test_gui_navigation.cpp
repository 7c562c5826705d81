// Selection and navigation by the buttons, hiding and removing, and modal dialogs.
#include <string.h>
#include "gui/gui_support.h"

static const char *text_of(guiObject *, const void *data) { return (const char *)data; }
static void noop_press(guiObject *, s8, const void *) {}

// Three selectable labels in a column.
class GuiNav : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        struct LabelDesc d = Display.font[DEFAULT_FONT];
        d.style = STYLE_CENTER;
        for (int i = 0; i < 3; i++)
            GUI_CreateLabelBox(&labels[i], 0, i * 12, 60, 11, &d, text_of, noop_press, names[i]);
    }
    static struct guiLabel labels[3];
    const char *names[3] = {"one", "two", "three"};
};
struct guiLabel GuiNav::labels[3];

TEST_F(GuiNav, DownAndUpWrapAround)
{
    press(BUT_DOWN);
    EXPECT_EQ(&labels[0].header, GUI_GetSelected());
    press(BUT_DOWN);
    press(BUT_DOWN);
    EXPECT_EQ(&labels[2].header, GUI_GetSelected());
    press(BUT_DOWN);                        // last wraps to the first
    EXPECT_EQ(&labels[0].header, GUI_GetSelected());
    press(BUT_UP);                          // first wraps to the last
    EXPECT_EQ(&labels[2].header, GUI_GetSelected());
    press(BUT_EXIT);                        // Exit clears the selection
    EXPECT_EQ(nullptr, GUI_GetSelected());
}

TEST_F(GuiNav, HiddenSelectionStaysAndDownSkipsIt)
{
    GUI_SetSelected(&labels[1].header);
    GUI_SetHidden(&labels[1].header, 1);
    EXPECT_EQ(&labels[1].header, GUI_GetSelected());
    GUI_SetSelected(&labels[0].header);
    press(BUT_DOWN);
    EXPECT_EQ(&labels[2].header, GUI_GetSelected());
    // A hidden object is cleared from the screen at the next refresh.
    GUI_DrawScreen();
    GUI_SetHidden(&labels[2].header, 1);
    GUI_RefreshScreen();
    EXPECT_EQ(0, ink_count(0, 24, 60, 11));
}

TEST_F(GuiNav, RemovingTheSelectedObjectClearsTheSelection)
{
    static int notified;
    notified = 0;
    GUI_SelectionNotify([](guiObject *) { notified++; });
    GUI_SetSelected(&labels[1].header);
    EXPECT_EQ(1, notified);
    GUI_RemoveObj(&labels[1].header);
    EXPECT_EQ(nullptr, GUI_GetSelected());
    press(BUT_DOWN);
    EXPECT_EQ(&labels[0].header, GUI_GetSelected());
    press(BUT_DOWN);
    EXPECT_EQ(&labels[2].header, GUI_GetSelected());
    GUI_RemoveAllObjects();
    EXPECT_TRUE(GUI_IsEmpty());
    EXPECT_EQ(nullptr, GUI_GetSelected());
    GUI_SelectionNotify(NULL);
}

struct DialogResult {
    int calls = 0;
    int result = -1;
};
static DialogResult dialog_result;
static void dialog_closed(u8 result, void *data)
{
    (void)data;
    dialog_result.calls++;
    dialog_result.result = result;
}

struct StepState {
    int value = 5;
    char text[8];
};
static const char *step_value(guiObject *, int dir, void *data)
{
    StepState *s = (StepState *)data;
    s->value = GUI_TextSelectHelper(s->value, 0, 10, dir, 1, 1, NULL);
    snprintf(s->text, sizeof(s->text), "%d", s->value);
    return s->text;
}

class GuiDialog : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        dialog_result = DialogResult();
        state = StepState();
        struct LabelDesc d = Display.font[DEFAULT_FONT];
        d.style = STYLE_CENTER;
        GUI_CreateLabelBox(&title, 0, 0, 128, 10, &d, NULL, NULL, "Dialog test");
        GUI_CreateTextSelectPlate(&sel, 30, 20, 60, 11, &d, NULL, step_value, &state);
        GUI_CreateLabelBox(&footer, 0, 53, 128, 10, &d, NULL, NULL, "footer");
        GUI_SetSelected(&sel.header);
        GUI_DrawScreen();
        memcpy(before, gui.image, sizeof(before));
    }
    void open(enum DialogType buttons)
    {
        GUI_CreateDialog(&dialog, 4, 4, 120, 56, "Title", NULL, dialog_closed, buttons, (void *)"Save the model?");
        GUI_RefreshScreen();
    }
    static struct guiLabel title, footer;
    static struct guiTextSelect sel;
    static struct guiDialog dialog;
    StepState state;
    u8 before[sizeof(gui.image)];
};
struct guiLabel GuiDialog::title, GuiDialog::footer;
struct guiTextSelect GuiDialog::sel;
struct guiDialog GuiDialog::dialog;

TEST_F(GuiDialog, TakesTheButtonsAndSelectsCancelFirst)
{
    open(dtOkCancel);
    expect_screen("dialog");
    EXPECT_EQ(&dialog.header, GUI_IsModal());
    EXPECT_EQ(&dialog.but2.header, GUI_GetSelected());
    press(BUT_RIGHT);                       // the selector beneath does not step
    press(BUT_LEFT);
    EXPECT_EQ(5, state.value);
    press(BUT_EXIT);                        // Exit closes with the default (Cancel) result
    EXPECT_EQ(1, dialog_result.calls);
    EXPECT_EQ(0, dialog_result.result);
    EXPECT_EQ(nullptr, GUI_IsModal());
    EXPECT_EQ(&sel.header, GUI_GetSelected());  // the selection from before comes back
    GUI_RefreshScreen();
    EXPECT_EQ(0, memcmp(before, gui.image, sizeof(before)));  // the screen is whole again
    press(BUT_RIGHT);                       // and the buttons reach the page again
    EXPECT_EQ(6, state.value);
}

TEST_F(GuiDialog, EnterClosesWithTheSelectedButton)
{
    open(dtOkCancel);
    press(BUT_UP);                          // Up moves to OK, inside the dialog only
    EXPECT_EQ(&dialog.but1.header, GUI_GetSelected());
    press(BUT_UP);
    EXPECT_EQ(&dialog.but2.header, GUI_GetSelected());
    press(BUT_DOWN);
    EXPECT_EQ(&dialog.but1.header, GUI_GetSelected());
    press(BUT_ENTER);
    EXPECT_EQ(1, dialog_result.calls);
    EXPECT_EQ(1, dialog_result.result);
    press(BUT_ENTER);                       // closed: no second call
    EXPECT_EQ(1, dialog_result.calls);
}

TEST_F(GuiDialog, OnlyWhatLayUnderTheDialogIsRedrawn)
{
    open(dtOk);
    EXPECT_EQ(&dialog.but1.header, GUI_GetSelected());
    // Objects beneath change while the dialog is open; nothing of them shows through it.
    state.value = 9;
    GUI_Redraw(&sel.header);
    GUI_RefreshScreen();
    expect_screen("dialog_ok");
    press(BUT_ENTER);
    EXPECT_EQ(1, dialog_result.result);
    GUI_RefreshScreen();
    // The selector under the dialog now shows its new value: the same screen as a full redraw.
    u8 after[sizeof(gui.image)];
    memcpy(after, gui.image, sizeof(after));
    EXPECT_NE(0, memcmp(before, after, sizeof(after)));
    GUI_DrawScreen();
    EXPECT_EQ(0, memcmp(after, gui.image, sizeof(after)));
}

// Regression: a dialog whose text is empty draws its frame at every redraw, which used to wipe out
// its buttons until the next full redraw; each redraw must give the screen a full redraw gives.
TEST_F(GuiDialog, RedrawWithAnEmptyTextKeepsTheButtons)
{
    static const char *text;
    guiLabelTextCb text_cb = [](guiObject *, const void *) { return text; };
    for (const char *t : {"", "Binding..."}) {
        SCOPED_TRACE(t);
        text = t;
        GUI_CreateDialog(&dialog, 4, 4, 120, 56, NULL, text_cb, dialog_closed, dtOkCancel, NULL);
        GUI_RefreshScreen();
        for (int i = 0; i < 2; i++) {
            GUI_Redraw(&dialog.header);
            GUI_RefreshScreen();
        }
        u8 incremental[sizeof(gui.image)];
        memcpy(incremental, gui.image, sizeof(incremental));
        GUI_DrawScreen();
        EXPECT_EQ(0, memcmp(incremental, gui.image, sizeof(incremental)));
        DialogClose(&dialog.header, 0);
    }
}

// Regression: Enter on a selected object whose centre lies under an earlier pressable object used to
// leave that object pressed after the release, and every later press was swallowed.
TEST_F(GuiTest, EnterReleaseNeverLeavesAnObjectPressed)
{
    static struct guiLabel cover;
    static struct guiButton button;
    static int cover_calls, button_calls;
    cover_calls = button_calls = 0;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    GUI_CreateLabelBox(&cover, 0, 0, 60, 20, &d, NULL, [](guiObject *, s8, const void *) { cover_calls++; }, "cover");
    GUI_CreateButton(&button, 0, 0, BUTTON_STD, NULL, [](guiObject *, const void *) { button_calls++; }, "Btn");
    GUI_SetSelected(&button.header);
    press(BUT_ENTER);
    EXPECT_EQ(2, cover_calls);              // pressed and released
    press(BUT_DOWN);                        // navigation still works afterwards
    EXPECT_EQ(&cover.header, GUI_GetSelected());
}
