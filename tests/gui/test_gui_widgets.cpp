// Basic widgets: the label renderer's styles, buttons, rectangles and the stepping rule.
#include <string.h>
#include "gui/gui_support.h"
#include "screen/lcd_gfx.h"

static struct LabelDesc style(enum LabelStyle s)
{
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    d.style = s;
    return d;
}

TEST_F(GuiTest, LabelStylesDrawTheirBoxes)
{
    static struct guiLabel labels[14];
    static const enum LabelStyle styles[11] = {STYLE_NONE, STYLE_CENTER, STYLE_FILL, STYLE_OUTLINE,
                                               STYLE_UNDERLINE, STYLE_SQUAREBOX, STYLE_INVERTED, STYLE_LEFT,
                                               STYLE_RIGHT, STYLE_ROUNDBOX, STYLE_BRACKETS};
    static const char *const names[11] = {"none", "center", "fill", "outline", "under", "square",
                                          "invert", "left", "right", "round", "brack"};
    struct LabelDesc d[11];
    for (int i = 0; i < 11; i++) {
        d[i] = style(styles[i]);
        if (styles[i] == STYLE_FILL)
            d[i].fill_color = 0xFFFF, d[i].font_color = 0;
        GUI_CreateLabelBox(&labels[i], (i % 3) * 43, (i / 3) * 13, 41, 11, &d[i], NULL, NULL, names[i]);
    }
    // Fitted to their text: fill becomes none, underline stays.
    struct LabelDesc fill = style(STYLE_FILL), under = style(STYLE_UNDERLINE), round = style(STYLE_ROUNDBOX);
    GUI_CreateLabelBox(&labels[11], 86, 39, 0, 0, &fill, NULL, NULL, "fit");
    GUI_CreateLabelBox(&labels[12], 104, 39, 0, 0, &under, NULL, NULL, "fit");
    // A selected label draws inverted.
    static int presses;
    GUI_CreateLabelBox(&labels[13], 0, 52, 60, 11, &round, NULL,
                       [](guiObject *, s8, const void *) { presses++; }, "selected");
    EXPECT_EQ(STYLE_NONE, labels[11].desc.style);
    EXPECT_EQ(STYLE_UNDERLINE, labels[12].desc.style);
    EXPECT_TRUE(GUI_IsSelectable(&labels[13].header));
    EXPECT_FALSE(GUI_IsSelectable(&labels[0].header));
    GUI_SetSelected(&labels[13].header);
    GUI_DrawScreen();
    expect_screen("label_styles");
    // Enter on a selectable label presses it (press then release).
    press(BUT_ENTER);
    EXPECT_EQ(2, presses);
}

// A header's underline (a 10-row box, 8-row text from row 1) lies below the descenders, not on them.
TEST_F(GuiTest, UnderlineLiesBelowTheDescenders)
{
    static struct guiLabel label;
    struct LabelDesc d = style(STYLE_UNDERLINE);
    GUI_CreateLabelBox(&label, 0, 0, 40, 10, &d, NULL, NULL, "gpq");
    GUI_DrawScreen();
    EXPECT_EQ(40, ink_count(0, 9, 128, 1));
    int descenders = ink_count(0, 8, 128, 1);
    EXPECT_GT(descenders, 0);
    EXPECT_LT(descenders, 12);
}

TEST_F(GuiTest, FittedLabelFollowsItsText)
{
    static struct guiLabel label;
    static char text[16] = "long text";
    struct LabelDesc d = style(STYLE_NONE);
    GUI_CreateLabel(&label, 10, 10, NULL, d, text);
    GUI_DrawScreen();
    u16 wide = label.header.box.width;
    int wide_ink = ink_count(0, 0, 128, 64);
    EXPECT_GT(wide_ink, 0);
    strcpy(text, "x");
    GUI_Redraw(&label.header);
    GUI_RefreshScreen();
    EXPECT_LT(label.header.box.width, wide);
    // Nothing of the longer text is left beyond the new box.
    EXPECT_EQ(0, ink_count(10 + label.header.box.width, 0, 128 - 10 - label.header.box.width, 64));

    // A zero side follows the text, a given side stays: at creation and at every draw.
    static struct guiLabel wide_label, tall_label;
    GUI_CreateLabelBox(&wide_label, 0, 30, 100, 0, &d, NULL, NULL, text);
    GUI_CreateLabelBox(&tall_label, 0, 45, 0, 15, &d, NULL, NULL, text);
    EXPECT_EQ(100, wide_label.header.box.width);
    EXPECT_EQ(label.header.box.height, wide_label.header.box.height);
    EXPECT_EQ(label.header.box.width, tall_label.header.box.width);
    EXPECT_EQ(15, tall_label.header.box.height);
    strcpy(text, "wider");
    GUI_Redraw(&wide_label.header);
    GUI_Redraw(&tall_label.header);
    GUI_RefreshScreen();
    EXPECT_EQ(100, wide_label.header.box.width);
    EXPECT_EQ(label.header.box.height, wide_label.header.box.height);
    EXPECT_GT(tall_label.header.box.width, label.header.box.width);
    EXPECT_EQ(15, tall_label.header.box.height);

    // The same style with font 0 (the default style's font) is no change.
    struct LabelDesc same = d;
    same.font = 0;
    GUI_SetLabelDesc(&wide_label, &same);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&wide_label.header));
    same.style = STYLE_CENTER;
    GUI_SetLabelDesc(&wide_label, &same);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&wide_label.header));
}

TEST(GuiTextSelectHelper, StepsClampsAndRounds)
{
    struct Case {
        int value, min, max, dir, step, bigstep, result, changed;
    } cases[] = {
        {7, 0, 100, 1, 5, 10, 10, 1},       // 12 rounded to the nearest multiple of 5
        {100, 0, 100, 1, 5, 10, 100, 0},    // already at max
        {0, 0, 100, -1, 1, 10, 0, 0},       // already at min
        {95, 0, 100, 2, 1, 10, 100, 1},     // big step clamped to max
        {5, 0, 100, -2, 1, 10, 0, 1},       // big step clamped to min
        {50, 0, 100, 0, 1, 10, 50, 0},      // no direction
        {50, 0, 100, 3, 1, 10, 60, 1},      // +2 or more is the big step
        {-12, -100, 100, 1, 5, 10, -5, 1},  // -7 rounds to the nearest multiple, -5
        {-3, -100, 100, -1, 5, 10, -10, 1}, // -8 rounds to -10
        {0, 0, 120, 1, 5, 10, 5, 1},        // the dimmer time's range
        {97, 0, 98, -1, 5, 10, 90, 1},      // 92 rounds to 90
        {96, 0, 98, 1, 5, 10, 98, 1},       // 101 is clamped, not rounded
    };
    for (const Case &c : cases) {
        int changed = -1;
        int r = GUI_TextSelectHelper(c.value, c.min, c.max, c.dir, c.step, c.bigstep, &changed);
        EXPECT_EQ(c.result, r) << c.value << " dir " << c.dir << " step " << c.step;
        EXPECT_EQ(c.changed, changed) << c.value << " dir " << c.dir;
        EXPECT_GE(r, c.min);
        EXPECT_LE(r, c.max);
    }
}

struct SelectorState {
    int value = 50;
    int pressed = 0;
    char text[8];
};

static const char *selector_value(guiObject *obj, int dir, void *data)
{
    (void)obj;
    SelectorState *s = (SelectorState *)data;
    s->value = GUI_TextSelectHelper(s->value, 0, 100, dir, 1, 10, NULL);
    snprintf(s->text, sizeof(s->text), "%d", s->value);
    return s->text;
}

static void selector_press(guiObject *obj, void *data)
{
    (void)obj;
    ((SelectorState *)data)->pressed++;
}

TEST_F(GuiTest, TextSelectStepsWithPressAndLongPress)
{
    static struct guiTextSelect sel;
    static struct guiLabel label;
    static SelectorState state;
    state = SelectorState();
    struct LabelDesc d = style(STYLE_CENTER);
    GUI_CreateLabel(&label, 0, 0, NULL, d, "Value");
    GUI_CreateTextSelectPlate(&sel, 40, 0, 60, 11, &d, selector_press, selector_value, &state);
    press(BUT_DOWN);
    ASSERT_EQ(&sel.header, GUI_GetSelected());

    press(BUT_RIGHT);                       // a short press steps by 1 on release
    EXPECT_EQ(51, state.value);
    press(BUT_LEFT);
    press(BUT_LEFT);
    EXPECT_EQ(49, state.value);
    press(BUT_RIGHT, 800);                  // long presses at 500, 600, 700 ms: three big steps
    EXPECT_EQ(79, state.value);
    press(BUT_LEFT, 550);                   // one big step down, nothing more on release
    EXPECT_EQ(69, state.value);
    EXPECT_EQ(0, state.pressed);
    press(BUT_ENTER);                       // Enter fires the press callback on release, once
    EXPECT_EQ(1, state.pressed);
    EXPECT_EQ(69, state.value);

    GUI_TextSelectEnable(&sel, 0);          // disabled: no arrows, no stepping, still pressable
    press(BUT_RIGHT);
    EXPECT_EQ(69, state.value);
    GUI_TextSelectEnable(&sel, 1);
    GUI_RefreshScreen();
    expect_screen("textsel");

    // Already pressable, but made so again: the round box it now has is drawn.
    EXPECT_EQ(STYLE_CENTER, sel.desc.style);
    GUI_TextSelectEnablePress(&sel, 1);
    EXPECT_EQ(STYLE_ROUNDBOX, sel.desc.style);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&sel.header));
}

TEST_F(GuiTest, ButtonsAndRects)
{
    static struct guiButton but1, but2;
    static struct guiRect r1, r2;
    static int fired;
    fired = 0;
    struct LabelDesc fill = style(STYLE_FILL), outline = style(STYLE_OUTLINE);
    fill.fill_color = 0xFFFF;
    fill.outline_color = 0xFFFF;
    outline.outline_color = 0xFFFF;
    GUI_CreateRect(&r1, 2, 2, 20, 10, &fill);
    GUI_CreateRect(&r2, 26, 2, 20, 10, &outline);
    GUI_CreateButton(&but1, 4, 20, BUTTON_STD, NULL, [](guiObject *, const void *) { fired++; }, "Press");
    GUI_CreateButton(&but2, 50, 20, BUTTON_STD, NULL, NULL, "Off");
    GUI_ButtonEnable(&but2.header, 0);
    EXPECT_EQ(37, GUI_ButtonWidth(BUTTON_STD));
    EXPECT_EQ(15, GUI_ButtonHeight(BUTTON_STD));
    EXPECT_EQ(37, but1.header.box.width);
    press(BUT_DOWN);
    ASSERT_EQ(&but1.header, GUI_GetSelected());
    // Enter presses the button; its callback runs once, on release.
    HEADLESS_Press(BUT_ENTER);
    run(50);
    EXPECT_EQ(0, fired);
    HEADLESS_ReleaseAll();
    run(10);
    EXPECT_EQ(1, fired);
    GUI_DrawScreen();
    expect_screen("buttons_rects");
}

TEST_F(GuiTest, ImageChangesOnlyWhenItsFileOrWindowChanges)
{
    static struct guiImage image;
    static char file[32] = "media/toggle0.bmp";
    u16 w = 0, h = 0;
    ASSERT_TRUE(LCD_ImageDimensions(file, &w, &h));
    GUI_CreateImage(&image, 10, 10, w, h < 8 ? h : 8, file);
    GUI_DrawScreen();
    EXPECT_GT(ink_count(10, 10, w, h < 8 ? h : 8), 0);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&image.header));
    GUI_ChangeImage(&image, file, 0, 0);            // same name, same window: nothing to do
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&image.header));
    static char copy[32] = "media/toggle0.bmp";    // the same name text in another buffer
    GUI_ChangeImage(&image, copy, 0, 0);
    EXPECT_FALSE(GUI_ObjectNeedsRedraw(&image.header));
    GUI_ChangeImage(&image, file, 0, 0);
    strcpy(file, "media/toggle1.bmp");              // same buffer, new name: the checksum sees it
    GUI_ChangeImage(&image, file, 0, 0);
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&image.header));
    GUI_RefreshScreen();
    GUI_ChangeImage(&image, file, 0, 1);            // a new window
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&image.header));
}

// Topmost row with ink in a rectangle, or -1.
static int first_ink_row(int x, int y, int w, int h)
{
    for (int j = y; j < y + h; j++)
        if (ink_count(x, j, w, 1))
            return j;
    return -1;
}

TEST_F(GuiTest, ButtonTextSitsOneBelowTheCentre)
{
    static struct guiButton exact, taller;
    struct LabelDesc d = style(STYLE_NONE);
    u16 tw, th;
    LCD_SetFont(d.font);
    LCD_GetStringDimensions("H", &tw, &th);
    // A box as high as the text is not "taller": the text goes one row down like in any box.
    GUI_CreateButtonPlateText(&exact, 0, 0, 20, th, &d, NULL, NULL, "H");
    GUI_CreateButtonPlateText(&taller, 30, 20, 20, th + 2, &d, NULL, NULL, "H");
    GUI_ButtonEnable(&exact.header, 0);
    GUI_ButtonEnable(&taller.header, 0);
    GUI_DrawScreen();
    int a = first_ink_row(0, 0, 20, th + 2), b = first_ink_row(30, 20, 20, th + 4);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(1, (b - 20) - a);
}
