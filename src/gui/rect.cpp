// Plain rectangles: filled, or cleared and outlined.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"

// Links a rectangle into the object list with its own copy of the description, from which a later
// draw takes style and colours.
struct guiObject *GUI_CreateRect(struct guiRect *rect, u16 x, u16 y, u16 width, u16 height,
                                 const struct LabelDesc *desc)
{
    struct guiObject *obj = &rect->header;
    gui_init_object(obj, Rect, 0, x, y, width, height);
    rect->desc = *desc;
    connect_object(obj);
    return obj;
}

void GUI_DrawRect(struct guiObject *obj)
{
    struct guiRect *rect = (struct guiRect *)obj;
    struct guiBox *box = &obj->box;
    if (box->width == 0 || box->height == 0)
        return;
    if (rect->desc.style == STYLE_OUTLINE)
        GUI_DrawBackground(box->x, box->y, box->width, box->height);
    else
        LCD_FillRect(box->x, box->y, box->width, box->height, rect->desc.fill_color);
    // An outlined box needs its border even in the fill colour, since nothing was filled; a filled
    // one skips it when both colours match.
    if (rect->desc.style == STYLE_OUTLINE || rect->desc.fill_color != rect->desc.outline_color)
        LCD_DrawRect(box->x, box->y, box->width, box->height, rect->desc.outline_color);
}
