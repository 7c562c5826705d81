// List boxes: text rows from a callback with one selected row, stepped by the buttons.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

// Shows a window of rows onto a longer list, asks a callback for the text of each row in view, and
// marks one row as selected. The window starts at top and holds visible rows; moving the selection
// shifts it just far enough to keep the selected row in view. Buttons and touches both move the
// selection through GUI_ListBoxSelect and then tell the page through notify_select, while a page
// that calls GUI_ListBoxSelect itself gets no callback. A scrollbar belongs to the list and is
// hidden while the rows fit.
#define SCROLLBAR_WIDTH 4

static unsigned press_cb(u32 button, u8 flags, void *data);

// Leaves the right edge to the scrollbar when there are more rows than fit: a list 100 wide then
// has rows of 96. Drawing the rows must stay within this width, or it would paint over the bar.
static int row_width(struct guiListbox *listbox)
{
    int w = listbox->header.box.width;
    if (listbox->item_count > listbox->visible && w > SCROLLBAR_WIDTH)
        w -= SCROLLBAR_WIDTH;
    return w;
}

struct guiObject *GUI_CreateListBoxPlateText(struct guiListbox *listbox, u16 x, u16 y, u16 width, u16 height,
                                             u8 item_count, s16 selected, const struct LabelDesc *desc, u8 kind,
                                             guiListboxTextCb string_cb, guiListboxSelectCb select_cb,
                                             guiListboxSelectCb longpress_cb, void *data)
{
    struct guiObject *obj = &listbox->header;
    gui_init_object(obj, Listbox, OBJ_SELECTABLE, x, y, width, height);
    listbox->desc = *desc;
    if (listbox->desc.font == 0)
        listbox->desc.font = Display.font[0].font;
    u16 w, h;
    u8 old = LCD_SetFont(listbox->desc.font);
    gui_text_size("A", &w, &h);
    LCD_SetFont(old);
    // At least 1, because the height is divided by it here and in the touch handler.
    listbox->entry_height = h ? h : 1;
    // Only whole rows count: a height of 50 with rows of 8 shows 6 and leaves 2 pixels empty.
    int visible = height / listbox->entry_height;
    listbox->visible = (u8)(visible > 255 ? 255 : visible);
    listbox->item_count = item_count;
    // A row past the end becomes the last one. A negative value stays and means no selection,
    // which is also what an empty list ends up with (0 - 1 = -1).
    listbox->selected = selected < item_count ? selected : (s16)(item_count - 1);
    listbox->kind = kind;
    listbox->string_cb = string_cb;
    listbox->select_cb = select_cb;
    listbox->longpress_cb = longpress_cb;
    listbox->cb_data = data;
    listbox->top = 0;
    if (item_count > listbox->visible) {
        // The selected row starts near the middle, but the window does not run past the end. With
        // 20 rows and 6 in view, last_page is 14: row 10 gives top 10 - 3 = 7, row 2 gives 0 and
        // row 15 gives 14.
        int last_page = item_count - listbox->visible;
        if (listbox->selected < 0)
            listbox->top = 0;
        else if (listbox->selected > last_page)
            listbox->top = (u8)last_page;
        else
            listbox->top = (u8)(listbox->selected - listbox->visible / 2 > 0 ? listbox->selected - listbox->visible / 2 : 0);
    }
    connect_object(obj);
    GUI_CreateScrollbar(&listbox->scrollbar, x + width - SCROLLBAR_WIDTH, y, height, item_count, listbox, NULL,
                        NULL);
    // The bar is created even when all rows fit; drawing shows or hides it again from the current
    // item_count.
    GUI_SetHidden(&listbox->scrollbar.header, item_count <= listbox->visible);
    // Registers just the arrows of the list's own direction, so the other pair is left to other
    // callbacks.
    u32 mask = (kind == LISTBOX_HORIZONTAL ? (GUI_BUT_LEFT | GUI_BUT_RIGHT) : (GUI_BUT_UP | GUI_BUT_DOWN)) |
               GUI_BUT_ENTER;
    BUTTON_RegisterCallback(&listbox->action, mask, BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, press_cb,
                            listbox);
    return obj;
}

void GUI_ListBoxSelect(struct guiListbox *listbox, u16 selected)
{
    if (listbox->item_count == 0)
        return;
    if (selected >= listbox->item_count)
        selected = listbox->item_count - 1;
    // Selecting the same row again neither scrolls nor redraws.
    if (listbox->selected == (s16)selected)
        return;
    listbox->selected = selected;
    // Scrolls by the least amount: with 6 rows in view from top 0, row 6 gives top 6 - 6 + 1 = 1,
    // and a row above the window becomes its first.
    if (selected < listbox->top)
        listbox->top = (u8)selected;
    else if (listbox->visible && selected >= listbox->top + listbox->visible)
        listbox->top = (u8)(selected - listbox->visible + 1);
    GUI_Redraw(&listbox->header);
}

void GUI_DrawListbox(struct guiObject *obj, u8 redraw_all)
{
    (void)redraw_all;
    struct guiListbox *listbox = (struct guiListbox *)obj;
    struct guiBox *box = &obj->box;
    int w = row_width(listbox);
    GUI_DrawBackground(box->x, box->y, w, box->height);
    u8 all_fit = listbox->item_count <= listbox->visible;
    GUI_SetHidden(&listbox->scrollbar.header, all_fit);
    // The bar follows the selected row, not top, and stands at 0 while nothing is selected.
    if (!all_fit)
        GUI_SetScrollbar(&listbox->scrollbar, (u8)(listbox->selected < 0 ? 0 : listbox->selected));
    u8 focused = obj == GUI_GetSelected();
    LCD_SetFont(listbox->desc.font);
    // Stops at the end of the window or of the list, whichever comes first, so the text callback
    // is not asked for a row that does not exist.
    for (int i = 0; i < listbox->visible && listbox->top + i < listbox->item_count; i++) {
        int idx = listbox->top + i;
        int y = box->y + i * listbox->entry_height;
        u16 color = GUI_INK;
        if (idx == listbox->selected) {
            // The selected row is filled while the list has the focus and outlined otherwise. The
            // mark is one pixel taller than the row because the text is printed one pixel down.
            if (focused) {
                LCD_FillRect(box->x, y, w, listbox->entry_height + 1, GUI_INK);
                color = 0;
            } else {
                LCD_DrawRect(box->x, y, w, listbox->entry_height + 1, GUI_INK);
            }
        }
        const char *str = listbox->string_cb ? listbox->string_cb((u8)idx, listbox->cb_data) : "";
        LCD_SetFontColor(color);
        gui_print(box->x + 1, y + 1, str ? str : "");
    }
}

static void notify_select(struct guiListbox *listbox)
{
    if (listbox->select_cb && listbox->selected >= 0)
        listbox->select_cb(&listbox->header, (u16)listbox->selected, listbox->cb_data);
}

static unsigned press_cb(u32 button, u8 flags, void *data)
{
    (void)flags;
    struct guiListbox *listbox = (struct guiListbox *)data;
    // Returning 0 leaves the button to other callbacks, so a hidden list does not swallow keys.
    if (listbox->header.flags & OBJ_HIDDEN)
        return 0;
    u32 next_mask = listbox->kind == LISTBOX_HORIZONTAL ? GUI_BUT_RIGHT : GUI_BUT_DOWN;
    u32 prev_mask = listbox->kind == LISTBOX_HORIZONTAL ? GUI_BUT_LEFT : GUI_BUT_UP;
    if (button & GUI_BUT_ENTER) {
        // Enter belongs to the selected object: another one (a page's button) gets it.
        if (GUI_GetSelected() != &listbox->header)
            return 0;
        if (listbox->selected < 0)
            return 1;
        // Enter goes to the long-press callback when there is one, even on a short press;
        // otherwise it reports the selected row again.
        if (listbox->longpress_cb)
            listbox->longpress_cb(&listbox->header, (u16)listbox->selected, listbox->cb_data);
        else
            notify_select(listbox);
        return 1;
    }
    if (listbox->item_count == 0)
        return 1;
    if (button & next_mask) {
        // There is no wrap at the ends: the button is still consumed, but no callback runs. With
        // no selection (-1) the first step picks row 0.
        if (listbox->selected < listbox->item_count - 1) {
            GUI_ListBoxSelect(listbox, (u16)(listbox->selected + 1));
            notify_select(listbox);
        }
        return 1;
    }
    if (button & prev_mask) {
        if (listbox->selected > 0) {
            GUI_ListBoxSelect(listbox, (u16)(listbox->selected - 1));
            notify_select(listbox);
        }
        return 1;
    }
    return 0;
}

void GUI_TouchListbox(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    struct guiListbox *listbox = (struct guiListbox *)obj;
    if (!coords || press_type < 0 || listbox->entry_height == 0)
        return;
    // With the box at y 10 and rows of 8, a touch at y 25 gives rel 15 / 8 = 1, which is row 4
    // when top is 3.
    int rel = (coords->y - obj->box.y) / listbox->entry_height;
    int idx = listbox->top + rel;
    if (rel >= listbox->visible || idx >= listbox->item_count)
        return;                 // below the last row in view
    // Holding a row that is already selected calls the long-press callback and returns even
    // without one, so a held touch does not report the selection again. Holding a different row
    // selects it below.
    if (press_type > 0 && idx == listbox->selected) {
        if (listbox->longpress_cb)
            listbox->longpress_cb(obj, (u16)idx, listbox->cb_data);
        return;
    }
    // A touch selects the row and tells the page, the already selected row too.
    GUI_ListBoxSelect(listbox, (u16)idx);
    notify_select(listbox);
}
