// The graphical layout editor: every element of the layout as a numbered frame at its place; ENT picks
// the selected one up, the arrows move it (a long press by ten pixels), Exit puts it down and, once
// more, goes back to the "Main page config" list. The selected element's position shows at the top.
#include <stdint.h>
#include <string.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "screen/lcd_gfx.h"

// Shows one label per placed element and writes x and y straight into the model as the arrows move
// it. In layout_action, selected_for_move decides the meaning of a button: it is negative while
// the selection can wander and holds the element's index during a move. Selection changes reach
// notify_cb, which refreshes the numbers at the top. Labels and elements share the same index, so
// elem_of_label leads from an object back to the model. After a move the labels are recreated,
// because they take their place from the model at creation.
#define MARKER_X 41
#define MARKER_Y 1
#define MARKER_W 9
#define MARKER_H 5
#define LONG_STEP 10

enum { DESC_MODEL, DESC_TRIM, DESC_BOX, DESC_BAR, DESC_TOGGLE, NUM_DESCS };

static struct mainlayout_obj *const objs = &gui_objs.u.mainlayout;
static struct mainlayout_page *const mp = &pagemem.mainlayout_page;
static struct LabelDesc descs[NUM_DESCS];

// The four-way arrow of the move marker, one byte per column, bit r the pixel of row r.
static const u8 marker_bits[MARKER_W] = {4, 14, 0, 10, 27, 10, 0, 14, 4};

static u8 marker_draw_cb(s16 *x, s16 *y, u8 pos, void *data)
{
    (void)x;
    (void)y;
    (void)pos;
    (void)data;
    // Column 0 holds 4, which is bit 2, so its one pixel lies in row 2, at screen point (41, 3).
    // The pixels go straight to the screen; the graph object makes the marker something that can
    // be hidden.
    for (int c = 0; c < MARKER_W; c++)
        for (int r = 0; r < MARKER_H; r++)
            if (marker_bits[c] & (1 << r))
                LCD_DrawPixelXY(MARKER_X + c, MARKER_Y + r, 0xffff);
    return 0;
}

static int desc_of(unsigned type)
{
    switch (type) {
    case ELEM_MODELICO: return DESC_MODEL;
    case ELEM_VTRIM:
    case ELEM_HTRIM: return DESC_TRIM;
    case ELEM_BAR: return DESC_BAR;
    case ELEM_TOGGLE: return DESC_TOGGLE;
    default: return DESC_BOX;
    }
}

static int elem_of_label(struct guiObject *obj)
{
    // Compares addresses, so an object that is not an element label, such as a position number,
    // gives -1.
    for (int i = 0; i < NUM_ELEMS; i++)
        if (obj == &objs->elem[i].header)
            return i;
    return -1;
}

static const char *elem_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    int i = (int)(intptr_t)data;
    int n = elem_abs_to_rel(i) + 1;
    switch (Model.elem[i].type) {
    case ELEM_MODELICO: return "Model";
    case ELEM_BATTERY: tfp_snprintf(tempstring, sizeof(tempstring), "B: %d", n); break;
    case ELEM_TXPOWER: tfp_snprintf(tempstring, sizeof(tempstring), "P: %d", n); break;
    default: tfp_snprintf(tempstring, sizeof(tempstring), "%d", n); break;
    }
    return tempstring;
}

static const char *pos_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    // One callback serves both numbers: a null data pointer picks x, any other picks y.
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", data ? (int)mp->selected_y : (int)mp->selected_x);
    return tempstring;
}

static void elem_press_cb(struct guiObject *obj, s8 press_type, const void *data)
{
    (void)obj;
    if (press_type == 0)
        mp->selected_for_move = (s8)(intptr_t)data;
}

static void notify_cb(struct guiObject *obj)
{
    int i = obj ? elem_of_label(obj) : -1;
    if (i < 0)
        return;
    // Updates the place in mp before the redraws, because pos_text_cb reads it from there.
    GetWidgetLoc(&Model.elem[i], &mp->selected_x, &mp->selected_y, &mp->selected_w, &mp->selected_h);
    GUI_Redraw(&objs->xlbl.header);
    GUI_Redraw(&objs->ylbl.header);
    GUI_Redraw(&objs->x.header);
    GUI_Redraw(&objs->y.header);
}

static void create_elem_labels(void)
{
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.elem[i]); i++) {
        u16 x, y, w, h;
        // An element without a place leaves its slot zeroed; the missing used flag makes the
        // removing and selecting loops pass over it.
        if (!GetWidgetLoc(&Model.elem[i], &x, &y, &w, &h))
            continue;
        GUI_CreateLabelBox(&objs->elem[i], x, y, w, h, &descs[desc_of(Model.elem[i].type)], elem_text_cb,
                           elem_press_cb, (const void *)(intptr_t)i);
    }
}

static void remove_elem_labels(void)
{
    for (int i = 0; i < NUM_ELEMS; i++)
        if (objs->elem[i].header.flags & OBJ_USED)
            GUI_RemoveObj(&objs->elem[i].header);
    memset(objs->elem, 0, sizeof(objs->elem));
}

static int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

static void move_elem(int dx, int dy)
{
    // Valid as an index because layout_action calls this only when the value is not negative.
    int i = mp->selected_for_move;
    struct LayoutElem *e = &Model.elem[i];
    u16 ox, oy, w, h;
    if (!GetWidgetLoc(e, &ox, &oy, &w, &h))
        return;
    // The limits keep an element that fits wholly on the screen and leave row 0 free. From y 3 a
    // long step up gives 3 - 10 = -7, which is held at 1.
    int max_x = LCD_WIDTH - w > 0 ? LCD_WIDTH - w : 0;
    int max_y = LCD_HEIGHT - h > 1 ? LCD_HEIGHT - h : 1;
    int x = clampi((int)ox + dx, 0, max_x), y = clampi((int)oy + dy, 1, max_y);
    // The old place, grown by the selection frame's pixel to the left and top, cut at the screen.
    int gx = ox ? ox - 1 : 0, gy = oy ? oy - 1 : 0;
    if (gx < LCD_WIDTH && gy < LCD_HEIGHT) {
        // With ox 10 and w 20 the area starts at 9 and is 10 + 20 - 9 = 21 wide; with ox 0 it
        // stays 20 wide.
        int gw = clampi(ox + w - gx, 0, LCD_WIDTH - gx), gh = clampi(oy + h - gy, 0, LCD_HEIGHT - gy);
        GUI_DrawBackground((u16)gx, (u16)gy, (u16)gw, (u16)gh);
    }
    e->x = (u32)x;
    e->y = (u32)y;
    remove_elem_labels();
    create_elem_labels();
    // The label selected before was removed with the rest, so the new one at the same index is
    // selected, and notify_cb is called to show the new position.
    GUI_SetSelected(&objs->elem[i].header);
    notify_cb(&objs->elem[i].header);
}

static void set_moving(int idx)
{
    mp->selected_for_move = (s8)idx;
    GUI_SetHidden(&objs->move_marker.header, idx < 0);
}

static unsigned layout_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (buttons == BUTTON_MASK(BUT_EXIT) && !(flags & BUTTON_RELEASE)) {
        if (mp->selected_for_move >= 0) {
            set_moving(-1);
        } else {
            // The callback goes first, so that removing the objects cannot lead to notify_cb with
            // labels that are disappearing. PAGE_MainLayoutInit then ends the modal state and
            // installs the list's own action callback.
            GUI_SelectionNotify(NULL);
            PAGE_SetActionCB(NULL);
            PAGE_RemoveAllObjects();
            PAGE_MainLayoutInit(-1);
        }
        return 1;
    }
    struct guiObject *sel = GUI_GetSelected();
    int i = sel ? elem_of_label(sel) : -1;
    if (i < 0 || (flags & BUTTON_RELEASE))
        return 0;
    if (mp->selected_for_move < 0) {
        if (buttons == BUTTON_MASK(BUT_ENTER) && !(flags & BUTTON_LONGPRESS)) {
            GUI_SetSelected(sel);
            set_moving(i);
            return 1;
        }
        // Reported as not handled, which leaves the arrows to the toolkit for selecting another
        // element.
        return 0;
    }
    int step = (flags & BUTTON_LONGPRESS) ? LONG_STEP : 1;
    switch (buttons) {
    case BUTTON_MASK(BUT_LEFT): move_elem(-step, 0); return 1;
    case BUTTON_MASK(BUT_RIGHT): move_elem(step, 0); return 1;
    case BUTTON_MASK(BUT_UP): move_elem(0, -step); return 1;
    case BUTTON_MASK(BUT_DOWN): move_elem(0, step); return 1;
    default: return 0;
    }
}

void MAINPAGE_ShowLayout(void)
{
    PAGE_RemoveAllObjects();
    // The modal state makes PAGE_MainLayoutEvent hold back a waiting deletion, so the indexes
    // behind the labels stay fixed while the editor is open.
    PAGE_SetModal(1);
    PAGE_SetActionCB(layout_action);
    memset(objs, 0, sizeof(*objs));
    mp->selected_x = mp->selected_y = mp->selected_w = mp->selected_h = 0;
    mp->long_press = 0;
    mp->selected_for_move = -1;
    for (int d = 0; d < NUM_DESCS; d++) {
        descs[d].font = Display.font[MICRO_FONT].font;
        descs[d].style = d == DESC_TRIM ? STYLE_BRACKETS : STYLE_SQUAREBOX;
        descs[d].font_color = 0xffff;
        descs[d].fill_color = 0;
        descs[d].outline_color = 0xffff;
    }
    GUI_CreateXYGraph(&objs->move_marker, MARKER_X, MARKER_Y, MARKER_W, MARKER_H, 0, 0, 1, 1, 0, 0, NULL,
                      marker_draw_cb, NULL, NULL);
    GUI_SetHidden(&objs->move_marker.header, 1);
    const struct LabelDesc *micro = &Display.font[MICRO_FONT];
    GUI_CreateLabelBox(&objs->xlbl, 0, 1, 0, 0, micro, NULL, NULL, "X:");
    GUI_CreateLabelBox(&objs->ylbl, 22, 1, 0, 0, micro, NULL, NULL, "Y:");
    GUI_CreateLabelBox(&objs->x, 8, 1, 13, 6, micro, pos_text_cb, NULL, (const void *)0);
    GUI_CreateLabelBox(&objs->y, 30, 1, 10, 6, micro, pos_text_cb, NULL, (const void *)1);
    // Set before the first element is selected, so that this selection can already fill the
    // numbers at the top.
    GUI_SelectionNotify(notify_cb);
    create_elem_labels();
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.elem[i]); i++) {
        // Takes the first element that got a label; with none, nothing is selected here and ENT
        // has no element to pick up.
        if (objs->elem[i].header.flags & OBJ_USED) {
            GUI_SetSelected(&objs->elem[i].header);
            break;
        }
    }
}
