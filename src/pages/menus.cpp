// The menus: the main menu and the model and transmitter sub-menus, one table filtered by the model's
// mixer mode, each menu remembering its selected row.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"

// A menu is a filtered view of one constant table: row numbers are turned into table indexes by
// counting the entries that pass entry_shown. One flag byte says which menu is open, and both the
// filter and the Exit button work from it. PAGE_MenuInit sets the flag, builds the list and points
// the page at the remembered row of that menu; PAGE_MenuExit writes the selection back through the
// same pointer. That pointer lets entry_press change the flag before the old menu is closed.
#define MIXER_FILTER_ALWAYS 2
#define NUM_SUB_MENUS 2

struct menu_entry {
    s32 page;
    char name[17];              // "": the target page's name (no pointer: constant data in any build)
    u8 level;                   // 0 main menu, 1 a sub-menu
    u8 sub_menu;                // for level 1: 0 model menu, 1 transmitter menu
    s32 mixer_mode;             // 2 always, else shown only in that mixer mode
    // Passed to the target page's init as a signed byte. For PAGEID_MENU it is the new menu flag:
    // 1 is level 1 of sub-menu 0, and 17 (0x11) is level 1 of sub-menu 1.
    s32 init_arg;
};

// The first two entries must stay the sub-menus in sub_menu order, because PAGE_MenuInit uses the
// sub-menu number as a table index to find the title. Within a menu, the rows appear in table
// order.
static const struct menu_entry menus[] = {
    {PAGEID_MENU, "Model menu", 0, 0, MIXER_FILTER_ALWAYS, 1},
    {PAGEID_MENU, "Transmitter menu", 0, 1, MIXER_FILTER_ALWAYS, 17},
    {PAGEID_USB, "", 0, 0, MIXER_FILTER_ALWAYS, 0},
    {PAGEID_ABOUT, "", 0, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_MODEL, "", 1, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_MIXER, "", 1, 0, MIXERMODE_ADVANCED, 0},
    {PAGEID_TIMER, "", 1, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_TELEMCFG, "", 1, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_TRIM, "", 1, 0, MIXERMODE_ADVANCED, -1},
    {PAGEID_DATALOG, "", 1, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_MAINCFG, "", 1, 0, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_TXCFG, "", 1, 1, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_CHANMON, "", 1, 1, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_TELEMMON, "", 1, 1, MIXER_FILTER_ALWAYS, -1},
    {PAGEID_RANGE, "", 1, 1, MIXER_FILTER_ALWAYS, -1},
    {0, "", 0, 0, 0, 0},
};
// The closing all-zero entry is left out of the count, so it does not turn up as a row.
#define NUM_MENU_ENTRIES (int)(sizeof(menus) / sizeof(menus[0]) - 1)

// The low four bits hold the level and the high four the sub-menu. It outlives the page, so
// returning with argument -1 reopens the same menu.
static u8 menu_type_flag;
// Slot 0 belongs to the main menu and slot 1 + n to sub-menu n.
static u16 current_selected[1 + NUM_SUB_MENUS];

static struct menu_obj *const objs = &gui_objs.u.menu;
static struct menu_page *const mp = &pagemem.menu_page;

static int menu_level(void)
{
    return menu_type_flag & 0x0f;
}

static int menu_sub(void)
{
    return menu_type_flag >> 4;
}

static int entry_shown(const struct menu_entry *m)
{
    if (m->level != menu_level())
        return 0;
    // The sub-menu is compared on level 1 only. On level 0 the field does not filter, so the
    // transmitter menu entry is shown although its value is 1.
    if (m->level == 1 && m->sub_menu != menu_sub())
        return 0;
    return m->mixer_mode == MIXER_FILTER_ALWAYS || m->mixer_mode == (s32)Model.mixer_mode;
}

// Table index of shown row n, or -1 past the last one.
static int entry_of_row(int row)
{
    for (int i = 0; i < NUM_MENU_ENTRIES; i++) {
        // The row counts down only on shown entries, because the right side of the test is skipped
        // for the others. In the transmitter menu, row 0 therefore gives table index 11, the first
        // entry of that menu.
        if (entry_shown(&menus[i]) && row-- == 0)
            return i;
    }
    return -1;
}

static const char *entry_name(int idx)
{
    return menus[idx].name[0] ? menus[idx].name : PAGE_GetName(menus[idx].page);
}

static const char *number_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d.", (int)(intptr_t)data);
    return tempstring;
}

static const char *name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return entry_name((int)(intptr_t)data);
}

static void entry_press(struct guiObject *obj, s8 press_type, const void *data)
{
    (void)obj;
    if (press_type != -1)
        return;
    const struct menu_entry *m = &menus[(intptr_t)data];
    // Records the menu this entry belongs to before leaving it. If the target is itself a menu,
    // its init argument then replaces the flag.
    menu_type_flag = (u8)((m->sub_menu << 4) | m->level);
    PAGE_ChangeByID(m->page, (s8)m->init_arg);
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    int idx = entry_of_row(absrow);
    // Returning 0 creates nothing, both past the last shown entry and when the screen row has no
    // object slot.
    if (idx < 0 || relrow >= MENU_MAX_ROWS)
        return 0;
    struct LabelDesc desc = labelDesc;
    desc.style = STYLE_LEFT;
    GUI_CreateLabelBox(&objs->idx[relrow], 0, y, 16, Display.metrics.line_height, &Display.font[DEFAULT_FONT],
                       number_cb, NULL, (const void *)(intptr_t)(absrow + 1));
    // Only the name can be pressed, and it carries the table index; the number beside it carries
    // the row counted from one.
    GUI_CreateLabelBox(&objs->name[relrow], 17, y, 0, Display.metrics.line_height, &desc, name_cb, entry_press,
                       (const void *)(intptr_t)idx);
    return 1;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    return relrow >= 0 && relrow < MENU_MAX_ROWS ? &objs->name[relrow].header : NULL;
}

static unsigned menu_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    // Button releases are reported as handled and do nothing.
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        // Masking with 0xf0 clears the level but keeps the sub-menu bits: 0x11 becomes 0x10, which
        // opens the main menu. From there, Exit leads to the main page.
        if (menu_level())
            PAGE_ChangeByID(PAGEID_MENU, (s8)(menu_type_flag & 0xf0));
        else
            PAGE_ChangeByID(PAGEID_MAIN, 0);
        return 1;
    }
    return 0;
}

void PAGE_MenuInit(int page)
{
    PAGE_SetModal(0);
    PAGE_SetActionCB(menu_action);
    PAGE_RemoveAllObjects();
    if (page != -1)
        menu_type_flag = (u8)page;
    // Only two sub-menus exist; any other flag falls back to the main menu rather than reading past
    // the remembered rows.
    if (menu_level() > 1 || (menu_level() == 1 && menu_sub() >= NUM_SUB_MENUS))
        menu_type_flag = 0;
    if (menu_level() == 0) {
        PAGE_ShowHeader("Main menu");
        mp->current_selected = &current_selected[0];
    } else {
        // Works because the table index of each sub-menu entry equals its sub-menu number.
        PAGE_ShowHeader(entry_name(menu_sub()));
        mp->current_selected = &current_selected[1 + menu_sub()];
    }
    // The filter depends on the model's mixer mode, so the rows are counted anew each time a menu
    // opens.
    int count = 0;
    while (entry_of_row(count) >= 0)
        count++;
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         (u8)count, row_cb, getobj_cb, NULL, NULL);
    // Restores the saved position; the row may yield no object, in which case nothing is selected.
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, *mp->current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_MenuExit(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // With nothing selected, the remembered row is kept. The saved value is the one
    // GUI_ShowScrollableRowOffset takes back on the next entry.
    if (mp->current_selected && obj)
        *mp->current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}

void PAGE_MenuReset(void)
{
    // Forgets both the open menu and all remembered rows, so the next visit with -1 starts at the
    // top of the main menu.
    menu_type_flag = 0;
    for (u16 &slot : current_selected)
        slot = 0;
}
