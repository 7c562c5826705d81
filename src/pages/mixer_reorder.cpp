// The reorder screen: moves, copies, adds and removes the entries of a list (the channels, or the
// mixers of one channel) and hands the new list to its caller on "Save".
#include <stdint.h>
#include <string.h>
#include "pages/mixer_page.h"
#include "misc.h"
#include "target.h"
#include "config/display.h"
#include "mixer/buttons.h"

// Fills the caller's array with the numbers 1 to count, one for each original position, and lets
// the buttons edit that array in place, so the result tells where an entry came from.
// PAGE_ShowReorderList sets up the state in the page memory and the widgets; the edit buttons
// change the array, the count and the selection and then call list_changed to bring the widgets in
// line. Save and Exit both go through finish, which closes the screen before it reports to the
// caller. Entry 0 means an unused place and NEW_ENTRY one that was added here.
#define NEW_ENTRY 255

static struct mixer_reorder_obj *const robj = &gui_objs.u.mixer.u.reorder;
static struct mixer_page *const mp = &pagemem.mixer_page;
static struct buttonAction reorder_buttons;
// The caller's array, not a copy: it must stay valid until finish has run and hold the larger of
// count and max_count entries. Exit does not undo the edits made in it.
static u8 *cur_list;

static const char *entry_text(u8 entry)
{
    return mp->list_text ? mp->list_text(entry) : "";
}

static const char *list_text_cb(u8 idx, void *data)
{
    (void)data;
    return idx < mp->list_count ? entry_text(cur_list[idx]) : "";
}

static const char *copy_pos_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    mp->list_copy_pos = (u8)GUI_TextSelectHelper(mp->list_copy_pos, 0, mp->list_count - 1, dir, 1, 5, NULL);
    return entry_text(cur_list[mp->list_copy_pos]);
}

static void list_changed(void)
{
    // After a removal the copy position can lie one past the end, where copy_press would write
    // outside the list.
    if (mp->list_copy_pos >= mp->list_count)
        mp->list_copy_pos = (u8)(mp->list_count - 1);
    robj->list.item_count = mp->list_count;
    GUI_ListBoxSelect(&robj->list, mp->list_selected);
    GUI_Redraw(&robj->list.header);
    GUI_Redraw(&robj->copy_pos.header);
}

static void swap(int a, int b)
{
    u8 t = cur_list[a];
    cur_list[a] = cur_list[b];
    cur_list[b] = t;
}

static void up_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (mp->list_selected > 0) {
        swap(mp->list_selected, mp->list_selected - 1);
        mp->list_selected--;
    }
    list_changed();
}

static void down_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (mp->list_selected + 1 < mp->list_count) {
        swap(mp->list_selected, mp->list_selected + 1);
        mp->list_selected++;
    }
    list_changed();
}

static void copy_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // The entry at the copy position is lost and the selected one then stands there twice: 1,2,3
    // with selection 0 and copy position 2 becomes 1,2,1.
    cur_list[mp->list_copy_pos] = cur_list[mp->list_selected];
    list_changed();
}

static void add_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (mp->list_count >= mp->list_max)
        return;
    int sel = mp->list_selected;
    // Opens a gap at the selection, and the selected entry moves down together with its marker:
    // 1,2,3 with sel 1 becomes 1,255,2,3 and list_selected 2. The check against list_max keeps the
    // move inside the array.
    memmove(&cur_list[sel + 1], &cur_list[sel], mp->list_count - sel);
    cur_list[sel] = NEW_ENTRY;
    mp->list_count++;
    mp->list_selected++;
    list_changed();
}

static void remove_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // The last remaining entry cannot be removed, so list_count stays at least 1 and the bounds of
    // list_count - 1 do not go below 0.
    if (mp->list_count < 2)
        return;
    int sel = mp->list_selected;
    memmove(&cur_list[sel], &cur_list[sel + 1], mp->list_count - sel - 1);
    // The freed place becomes 0, the mark for unused: removing sel 1 from 1,2,3 gives 1,3,0 with a
    // count of 2.
    cur_list[--mp->list_count] = 0;
    if (mp->list_selected >= mp->list_count)
        mp->list_selected = (u8)(mp->list_count - 1);
    list_changed();
}

static void finish(int save)
{
    // Fetched before done runs, since the callback may open another screen that uses this page
    // memory; the second call must still reach the same function.
    void (*done)(const u8 *list) = mp->list_done;
    BUTTON_UnregisterCallback(&reorder_buttons);
    PAGE_RemoveAllObjects();
    if (!done)
        return;
    if (save)
        done(cur_list);
    done(NULL);
}

static void save_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    finish(1);
}

static unsigned reorder_button_cb(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        if (flags & BUTTON_PRESS)
            finish(0);
        return 1;
    }
    if ((buttons == BUTTON_MASK(BUT_LEFT) || buttons == BUTTON_MASK(BUT_RIGHT)) &&
        GUI_GetSelected() == &robj->copy_pos.header) {
        int dir = buttons == BUTTON_MASK(BUT_LEFT) ? 1 : -1;
        if (flags & BUTTON_LONGPRESS)
            dir *= 2;
        copy_pos_cb(&robj->copy_pos.header, dir, NULL);
        GUI_Redraw(&robj->copy_pos.header);
        return 1;
    }
    return 0;
}

void PAGE_ShowReorderList(u8 *list, u8 count, u8 selected, u8 max_count, const char *(*text)(u8 entry),
                          void (*done)(const u8 *list))
{
    GUI_SelectionNotify(NULL);
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(NULL);
    if (count > NUM_CHANNELS)
        count = NUM_CHANNELS;
    if (max_count > NUM_CHANNELS)
        max_count = NUM_CHANNELS;
    if (count == 0)
        count = 1;
    cur_list = list;
    int size = count > max_count ? count : max_count;
    // Whatever the array held is replaced: count 3 and max_count 5 give 1,2,3,0,0.
    for (int i = 0; i < size; i++)
        list[i] = i < count ? (u8)(i + 1) : 0;
    mp->list_count = count;
    mp->list_max = max_count;
    mp->list_selected = selected < count ? selected : (u8)(count - 1);
    mp->list_copy_pos = 0;
    mp->list_text = text;
    mp->list_done = done;

    u8 h = Display.metrics.line_height;
    const struct LabelDesc *but = &Display.font[BUTTON_FONT];
    GUI_CreateButtonPlateText(&robj->up, 0, 0, 25, h, but, NULL, up_press, "Up");
    GUI_CreateButtonPlateText(&robj->down, 27, 0, 25, h, but, NULL, down_press, "Dn");
    GUI_CreateTextSelectPlate(&robj->copy_pos, 0, h, 55, h, &Display.font[TEXTSEL_FONT], NULL, copy_pos_cb, NULL);
    GUI_CreateButtonPlateText(&robj->copy, 0, 2 * h, 55, h, but, NULL, copy_press, "Copy To");
    int y = 3 * h;
    if (max_count) {
        GUI_CreateButtonPlateText(&robj->add, 0, y, 25, h, but, NULL, add_press, "+");
        GUI_CreateButtonPlateText(&robj->remove, 27, y, 25, h, but, NULL, remove_press, "-");
        y += h;
    }
    GUI_CreateButtonPlateText(&robj->save, 0, y, 55, h, but, NULL, save_press, "Save");
    struct LabelDesc desc = labelDesc;
    desc.font = Display.listbox.font;
    GUI_CreateListBoxPlateText(&robj->list, 58, 0, 69, LCD_HEIGHT, count, mp->list_selected, &desc,
                               LISTBOX_VERTICAL, list_text_cb, NULL, NULL, NULL);
    // The list only shows the order: the navigation buttons belong to the buttons beside it.
    BUTTON_UnregisterCallback(&robj->list.action);
    GUI_SetSelectable(&robj->list.header, 0);
    BUTTON_RegisterCallback(&reorder_buttons, BUTTON_MASK(BUT_LEFT) | BUTTON_MASK(BUT_RIGHT) | BUTTON_MASK(BUT_EXIT),
                            BUTTON_PRESS | BUTTON_LONGPRESS | BUTTON_PRIORITY, reorder_button_cb, NULL);
    GUI_SetSelected(&robj->up.header);
}
