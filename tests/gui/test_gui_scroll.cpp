// Scrollable lists, list boxes and the on-screen keyboard.
#include <string.h>
#include "gui/gui_support.h"

// A list of labelled rows, each with one selectable label, 10 pixels per row.
#define MAX_ROWS 8
struct ListPage {
    struct guiScrollable scrollable;
    struct guiLabel rows[MAX_ROWS];
    struct guiButton after;
    char text[MAX_ROWS][12];
    int created;
};
static ListPage page;

static void row_press(guiObject *, s8, const void *) {}

static int make_row(int absrow, int relrow, int y, void *data)
{
    (void)data;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    d.style = STYLE_LEFT;
    snprintf(page.text[relrow], sizeof(page.text[relrow]), "Row %d", absrow);
    GUI_CreateLabelBox(&page.rows[relrow], 0, y, 60, 9, &d, NULL, row_press, page.text[relrow]);
    page.created++;
    return 1;
}

static guiObject *row_obj(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    return &page.rows[relrow].header;
}

class GuiScroll : public GuiTest {
protected:
    void make(int rows, bool with_button = true)
    {
        memset(&page, 0, sizeof(page));
        GUI_CreateScrollable(&page.scrollable, 0, 10, 128, 40, 10, rows, make_row, row_obj, NULL, NULL);
        if (with_button)
            GUI_CreateButton(&page.after, 45, 49, BUTTON_STD, NULL, NULL, "Done");
    }
    // The text of the selected row, or "" when the selection is not a row.
    std::string selected()
    {
        guiObject *obj = GUI_GetSelected();
        for (int i = 0; i < MAX_ROWS; i++)
            if (obj == &page.rows[i].header && (obj->flags & OBJ_USED))
                return page.text[i];
        return "";
    }
};

TEST_F(GuiScroll, ShortListShowsNoScrollBar)
{
    make(3);
    EXPECT_EQ(3, GUI_ScrollableVisibleRows(&page.scrollable));
    EXPECT_TRUE(page.scrollable.scrollbar.header.flags & OBJ_HIDDEN);
    EXPECT_EQ(124, page.scrollable.header.box.width);
    press(BUT_DOWN);
    EXPECT_EQ("Row 0", selected());
}

TEST_F(GuiScroll, LongListScrollsPastItsEnd)
{
    make(7);
    EXPECT_EQ(4, GUI_ScrollableVisibleRows(&page.scrollable));
    EXPECT_FALSE(page.scrollable.scrollbar.header.flags & OBJ_HIDDEN);
    EXPECT_EQ(0, page.scrollable.scrollbar.cur_pos);
    press(BUT_DOWN);
    EXPECT_EQ("Row 0", selected());
    GUI_RefreshScreen();
    expect_screen("scroll_top");
    for (int i = 1; i < 4; i++)
        press(BUT_DOWN);
    EXPECT_EQ("Row 3", selected());
    EXPECT_EQ(0, GUI_ScrollableCurrentRow(&page.scrollable));
    press(BUT_DOWN);                        // the last visible row: the list moves by one
    EXPECT_EQ("Row 4", selected());
    EXPECT_EQ(1, GUI_ScrollableCurrentRow(&page.scrollable));
    press(BUT_DOWN);
    press(BUT_DOWN);
    EXPECT_EQ("Row 6", selected());
    EXPECT_EQ(3, GUI_ScrollableCurrentRow(&page.scrollable));
    EXPECT_EQ(6, page.scrollable.scrollbar.cur_pos);    // the last row is in view
    GUI_RefreshScreen();
    expect_screen("scroll_end");
    press(BUT_DOWN);                        // past the last row: the selection leaves the list
    EXPECT_EQ(&page.after.header, GUI_GetSelected());
    press(BUT_DOWN);                        // and wraps to the top of the list
    EXPECT_EQ("Row 0", selected());
    EXPECT_EQ(0, GUI_ScrollableCurrentRow(&page.scrollable));
    press(BUT_UP);                          // Up from the top wraps to the button...
    EXPECT_EQ(&page.after.header, GUI_GetSelected());
    press(BUT_UP);                          // ...then enters the list at its end
    EXPECT_EQ("Row 6", selected());
    press(BUT_UP);
    press(BUT_UP);
    press(BUT_UP);
    press(BUT_UP);                          // the first visible row: the list moves up
    EXPECT_EQ("Row 2", selected());
    EXPECT_EQ(2, GUI_ScrollableCurrentRow(&page.scrollable));
}

TEST_F(GuiScroll, RowOffsetRestoresThePlace)
{
    make(7);
    press(BUT_DOWN);
    for (int i = 0; i < 4; i++)
        press(BUT_DOWN);
    ASSERT_EQ("Row 4", selected());
    int offset = GUI_ScrollableGetObjRowOffset(&page.scrollable, GUI_GetSelected());
    EXPECT_EQ((1 << 8) | 3, offset);
    // Leaving and coming back to the page: everything is rebuilt from the offset.
    GUI_RemoveAllObjects();
    make(7);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&page.scrollable, offset));
    EXPECT_EQ(1, GUI_ScrollableCurrentRow(&page.scrollable));
    EXPECT_EQ("Row 4", selected());
    // An offset beyond the list shows the last page and its last row.
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&page.scrollable, (40 << 8) | 9));
    EXPECT_EQ(3, GUI_ScrollableCurrentRow(&page.scrollable));
    EXPECT_EQ("Row 6", selected());
    // Showing a row scrolls it into view.
    EXPECT_EQ(&page.rows[0].header, GUI_ShowScrollableRowCol(&page.scrollable, 0, 0));
    EXPECT_EQ(0, GUI_ScrollableCurrentRow(&page.scrollable));
    EXPECT_EQ(nullptr, GUI_GetScrollableObj(&page.scrollable, 5, 0));
}

struct KbState {
    char text[16];
    int result = -1;
    int done = 0;
};
static KbState kb_state;
static void kb_done(guiObject *obj, int *result)
{
    kb_state.done++;
    kb_state.result = *result;
    GUI_RemoveObj(obj);
}

class GuiKeyboard : public GuiTest {
protected:
    void open(u8 layout, s32 max_len, const char *text)
    {
        kb_state = KbState();
        strcpy(kb_state.text, text);
        kb_state.result = 0;
        GUI_CreateKeyboard(&kb, layout, kb_state.text, max_len, kb_done, &kb_state.result);
    }
    // Moves to the key showing c (a letter on the letter layout) and types it with Enter.
    void go(int row, int col)
    {
        while (kb.row != row)
            press(BUT_DOWN);
        while (kb.col != col)
            press(BUT_RIGHT);
    }
    void type(char c)
    {
        static const char *const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "\x09ZXCVBNM\x08"};
        for (int r = 0; r < 3; r++) {
            const char *p = strchr(rows[r], c);
            if (p) {
                go(r, (int)(p - rows[r]));
                press(BUT_ENTER);
                return;
            }
        }
        FAIL() << "no key " << c;
    }
    static struct guiKeyboard kb;
};
struct guiKeyboard GuiKeyboard::kb;

TEST_F(GuiKeyboard, TypesANameUpToItsMaximumLength)
{
    static struct guiLabel under;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    GUI_CreateLabelBox(&under, 0, 0, 128, 10, &d, NULL, NULL, "page beneath");
    open(KEYBOARD_ALPHA, 10, "");
    EXPECT_EQ(&kb.header, GUI_IsModal());
    go(2, 0);                               // CAP
    press(BUT_ENTER);
    type('K');
    go(2, 0);
    press(BUT_ENTER);
    for (const char *p = "ESTRELIXV"; *p; p++)
        type(*p);
    EXPECT_STREQ("Kestrelixv", kb_state.text);
    EXPECT_GT(tones_of(KEY_TONE_HZ), 0);    // every navigation press clicks
    EXPECT_EQ(0, tones_of(MAXLEN_TONE_HZ));
    type('Z');                              // the eleventh: refused with the maximum-length tune
    run(100);
    EXPECT_STREQ("Kestrelixv", kb_state.text);
    EXPECT_EQ(1, tones_of(MAXLEN_TONE_HZ));
    GUI_RefreshScreen();
    expect_screen("keyboard");
    // The page beneath the keyboard is neither redrawn over it nor touched.
    GUI_Redraw(&under.header);
    GUI_RefreshScreen();
    expect_screen("keyboard");
    EXPECT_TRUE(GUI_ObjectNeedsRedraw(&under.header));
    go(2, 8);                               // DEL
    press(BUT_ENTER);
    EXPECT_STREQ("Kestrelix", kb_state.text);
    go(3, 2);                               // DONE
    press(BUT_ENTER);
    EXPECT_EQ(1, kb_state.done);
    EXPECT_EQ(1, kb_state.result);
    EXPECT_EQ(nullptr, GUI_IsModal());
}

TEST_F(GuiKeyboard, NumberPadKeepsTheValueInRange)
{
    open(KEYBOARD_NUM, 100, "");
    press(BUT_ENTER);                       // "1"
    go(3, 0);                               // "0"
    press(BUT_ENTER);
    press(BUT_ENTER);
    EXPECT_STREQ("100", kb_state.text);
    go(0, 0);
    press(BUT_ENTER);                       // 1001 is above the maximum: ignored
    EXPECT_STREQ("100", kb_state.text);
    EXPECT_EQ(0, tones_of(MAXLEN_TONE_HZ));
    GUI_RefreshScreen();
    expect_screen("keyboard_numpad");
    go(2, 3);                               // DEL, held: empties the text
    HEADLESS_Press(BUT_ENTER);
    run(600);
    HEADLESS_ReleaseAll();
    run(10);
    EXPECT_STREQ("", kb_state.text);
    press(BUT_EXIT);                        // Exit cancels
    EXPECT_EQ(1, kb_state.done);
    EXPECT_EQ(0, kb_state.result);
}

TEST_F(GuiKeyboard, SymbolsAndBackToLetters)
{
    open(KEYBOARD_ALPHA, 10, "a");
    go(3, 0);                               // ".?12"
    press(BUT_ENTER);
    EXPECT_EQ(KEYBOARD_SPECIAL, kb.layout);
    go(1, 9);                               // the double quote
    press(BUT_ENTER);
    EXPECT_STREQ("a\"", kb_state.text);
    go(3, 0);                               // "ABC"
    press(BUT_ENTER);
    EXPECT_EQ(KEYBOARD_ALPHA, kb.layout);
    press(BUT_LEFT);                        // wraps to the row's last key
    EXPECT_EQ(2, kb.col);
}

// The current key is drawn filled, whatever its colours: DONE, whose theme colours already put it on
// ink, must not turn into a plain box when it becomes current.
TEST_F(GuiKeyboard, CurrentKeyIsFilledDoneToo)
{
    struct Case {
        u8 layout;
        int row, col;
        int x, y, w, h;         // the key's box, drawn one pixel narrower and lower
    } cases[] = {
        {KEYBOARD_ALPHA, 0, 0, 9, 14, 11, 12},      // "Q": ten keys centred
        {KEYBOARD_ALPHA, 2, 0, 0, 38, 23, 12},      // CAP
        {KEYBOARD_ALPHA, 3, 2, 98, 50, 29, 12},     // DONE
        {KEYBOARD_NUM, 3, 1, 98, 50, 29, 12},       // DONE of the number pad
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << (int)c.layout << " key " << c.row << "," << c.col);
        GUI_RemoveAllObjects();
        open(c.layout, 10, "");
        go(c.row, c.col);
        GUI_RefreshScreen();
        int area = (c.w - 1) * (c.h - 1);
        // Filled: most of the box is ink, the text showing through in the background colour.
        EXPECT_GT(ink_count(c.x, c.y, c.w - 1, c.h - 1), area * 2 / 3);
        EXPECT_TRUE(ink(c.x, c.y) && ink(c.x + c.w - 2, c.y + c.h - 2));
    }
}

static const char *lb_text(u8 idx, void *data)
{
    (void)data;
    static char buf[12];
    snprintf(buf, sizeof(buf), "Item %d", idx);
    return buf;
}
static int lb_selected = -1, lb_actions = 0;

TEST_F(GuiTest, ListBoxStepsAndScrolls)
{
    static struct guiListbox lb;
    lb_selected = -1;
    lb_actions = 0;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    GUI_CreateListBoxPlateText(&lb, 0, 0, 128, 40, 12, 0, &d, LISTBOX_VERTICAL, lb_text,
                               [](guiObject *, u16 sel, void *) { lb_selected = sel; },
                               [](guiObject *, u16, void *) { lb_actions++; }, NULL);
    ASSERT_GT(lb.visible, 0);
    EXPECT_LT(lb.visible, 12);
    for (int i = 0; i < lb.visible; i++)
        press(BUT_DOWN);
    EXPECT_EQ(lb.visible, lb_selected);
    EXPECT_EQ(1, lb.top);
    press(BUT_UP);
    EXPECT_EQ(lb.visible - 1, lb_selected);
    press(BUT_ENTER);                       // Enter acts only on the selected list box
    EXPECT_EQ(0, lb_actions);
    GUI_SetSelected(&lb.header);
    press(BUT_ENTER);
    EXPECT_EQ(1, lb_actions);
    GUI_DrawScreen();
    expect_screen("listbox");
    // A touch on a row selects it and tells the page, on the selected row too; a long press on the
    // selected row is the action.
    struct touch row2 = {10, (u16)(2 * lb.entry_height + 1)};
    lb_selected = -1;
    for (int i = 0; i < 2; i++) {
        GUI_CheckTouch(&row2, 0);
        GUI_TouchRelease();
        EXPECT_EQ(lb.top + 2, lb_selected);
        lb_selected = -1;
    }
    GUI_CheckTouch(&row2, 1);
    GUI_TouchRelease();
    EXPECT_EQ(2, lb_actions);
}

// Rows of 6 pixels in a 15-pixel box: three rows count as a page, but the third ends past the cut-off
// below the box, so only two are made. Down must still reach every row.
static struct guiLabel short_rows[4];
static char short_text[4][8];
static int make_short_row(int absrow, int relrow, int y, void *data)
{
    (void)data;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    snprintf(short_text[relrow], sizeof(short_text[relrow]), "%d", absrow);
    GUI_CreateLabelBox(&short_rows[relrow], 0, y, 20, 6, &d, NULL, row_press, short_text[relrow]);
    return 1;
}

TEST_F(GuiTest, ShortRowsCutBelowTheBoxStillScroll)
{
    static struct guiScrollable list;
    GUI_CreateScrollable(&list, 0, 0, 40, 15, 6, 5, make_short_row, NULL, NULL, NULL);
    ASSERT_EQ(2, GUI_ScrollableVisibleRows(&list));
    press(BUT_DOWN);
    for (int row = 1; row < 5; row++) {
        press(BUT_DOWN);
        guiObject *sel = GUI_GetSelected();
        ASSERT_NE(nullptr, sel);
        ASSERT_TRUE(sel->flags & OBJ_SCROLLABLE) << "left the list before row " << row;
        EXPECT_EQ(row, atoi((const char *)((struct guiLabel *)sel)->cb_data));
    }
}

TEST_F(GuiTest, EnterOnAButtonBesideAListBoxPressesTheButton)
{
    static struct guiListbox lb;
    static struct guiButton save;
    static int saved;
    saved = 0;
    lb_actions = 0;
    struct LabelDesc d = Display.font[DEFAULT_FONT];
    GUI_CreateButton(&save, 0, 0, BUTTON_STD, NULL, [](guiObject *, const void *) { saved++; }, "Save");
    GUI_CreateListBoxPlateText(&lb, 58, 0, 69, 60, 12, 0, &d, LISTBOX_VERTICAL, lb_text,
                               [](guiObject *, u16 sel, void *) { lb_selected = sel; },
                               [](guiObject *, u16, void *) { lb_actions++; }, NULL);
    GUI_SetSelectable(&lb.header, 0);
    GUI_SetSelected(&save.header);
    press(BUT_ENTER);
    EXPECT_EQ(1, saved);
    EXPECT_EQ(0, lb_actions);
    // A touch in the strip below the last row in view selects nothing.
    ASSERT_GT(60, lb.visible * lb.entry_height);
    struct touch below = {80, (u16)(lb.visible * lb.entry_height)};
    lb_selected = -1;
    GUI_CheckTouch(&below, 0);
    GUI_TouchRelease();
    EXPECT_EQ(-1, lb_selected);
    EXPECT_EQ(0, lb.selected);
}
