// Scroll bars: a 4-pixel wide track with a 6-pixel thumb showing a position among num_items.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"

// Draws a thumb on a track and turns touches above or below it into steps. A short press notes the
// side in state and its release calls the callback, while a long press calls it at once. The
// position that comes back moves the thumb. GUI_SetScrollbar moves it directly, without the
// callback.
#define SCROLLBAR_WIDTH 4
#define THUMB_HEIGHT 6
#define STATE_UP 1
#define STATE_DOWN 2
#define STATE_LONGPRESS 0x80

struct guiObject *GUI_CreateScrollbar(struct guiScrollbar *scrollbar, u16 x, u16 y, u16 height, u8 num_items,
                                      void *parent, guiScrollbarChangeCb cb, void *extra)
{
    struct guiObject *obj = &scrollbar->header;
    gui_init_object(obj, Scrollbar, 0, x, y, SCROLLBAR_WIDTH, height);
    scrollbar->num_items = num_items;
    scrollbar->cur_pos = 0;
    scrollbar->state = 0;
    scrollbar->callback = cb;
    scrollbar->parent = parent;
    scrollbar->extra = extra;
    connect_object(obj);
    return obj;
}

void GUI_SetScrollbar(struct guiScrollbar *scrollbar, u8 pos)
{
    if (scrollbar->cur_pos != pos) {
        scrollbar->cur_pos = pos;
        GUI_Redraw(&scrollbar->header);
    }
}

u8 GUI_GetScrollbarNumItems(struct guiScrollbar *scrollbar) { return scrollbar->num_items; }

static int thumb_y(struct guiScrollbar *scrollbar)
{
    struct guiBox *box = &scrollbar->header.box;
    u8 pos = scrollbar->cur_pos < scrollbar->num_items ? scrollbar->cur_pos : scrollbar->num_items - 1;
    int travel = box->height > THUMB_HEIGHT ? box->height - THUMB_HEIGHT : 0;
    // The divisor needs at least two items, which both callers check first. With a height of 46, 5
    // items and position 2, the thumb starts 2 * 40 / 4 = 20 pixels down.
    return box->y + pos * travel / (scrollbar->num_items - 1);
}

void GUI_DrawScrollbar(struct guiObject *obj)
{
    struct guiScrollbar *scrollbar = (struct guiScrollbar *)obj;
    struct guiBox *box = &obj->box;
    if (scrollbar->num_items < 2 || box->height == 0)
        return;
    GUI_DrawBackground(box->x, box->y, box->width, box->height);
    LCD_DrawRect(box->x, box->y, box->width, box->height, GUI_INK);
    u16 th = box->height < THUMB_HEIGHT ? box->height : THUMB_HEIGHT;
    LCD_FillRect(box->x, thumb_y(scrollbar), box->width, th, GUI_INK);
}

static void step(struct guiScrollbar *scrollbar, s8 direction)
{
    int pos = scrollbar->callback(scrollbar->parent, scrollbar->cur_pos, direction, scrollbar->extra);
    // A negative answer leaves the position as it is; one past the last item is stored, but
    // thumb_y draws it at the end.
    if (pos >= 0)
        GUI_SetScrollbar(scrollbar, (u8)(pos > 255 ? 255 : pos));
}

void GUI_TouchScrollbar(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    struct guiScrollbar *scrollbar = (struct guiScrollbar *)obj;
    if (!scrollbar->callback || scrollbar->num_items < 2)
        return;
    // A release may come without coordinates, so it is handled before coords is read.
    if (!coords || press_type < 0) {
        if (scrollbar->state == STATE_UP)
            step(scrollbar, -1);
        else if (scrollbar->state == STATE_DOWN)
            step(scrollbar, 1);
        scrollbar->state = 0;
        return;
    }
    int ty = thumb_y(scrollbar);
    // With the thumb at 20, y 19 is above it, 20 to 25 on it and 26 below it. A touch on the thumb
    // steps nothing.
    u8 zone = coords->y < ty ? STATE_UP : coords->y >= ty + THUMB_HEIGHT ? STATE_DOWN : 0;
    if (press_type == 0) {
        scrollbar->state = zone;
        return;
    }
    // A long press steps by two at once and repeats; its release adds nothing.
    if (zone)
        step(scrollbar, zone == STATE_UP ? -2 : 2);
    scrollbar->state = STATE_LONGPRESS;
}
