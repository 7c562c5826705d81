// Labels and the label renderer that draws styled text boxes for most widgets.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

// Keeps a text, a style and a box per label, and paints them on request. The text is fetched anew
// at each draw, from the callback or from the data pointer itself, so changed text shows at the
// next redraw without being set here. A label created with a zero side is measured at creation and
// again at each draw, and its box follows the text. The painting itself is in a helper that needs
// no label, just a box, a string and a style. It leaves its font and colour set in the display
// module.
static const char *label_text(struct guiLabel *label)
{
    const char *str = label->strCallback ? label->strCallback(&label->header, label->cb_data)
                                         : (const char *)label->cb_data;
    return str ? str : "";
}

static void text_box_size(const char *str, u8 font, u16 *w, u16 *h)
{
    // Measuring works on the current font, so the label's font is put in for the moment and the
    // previous one restored. The extra column makes room for the one pixel by which text is set in
    // from the left edge.
    u8 old = LCD_SetFont(font);
    gui_text_size(str, w, h);
    LCD_SetFont(old);
    (*w)++;
}

struct guiObject *GUI_CreateLabelBox(struct guiLabel *label, u16 x, u16 y, u16 width, u16 height,
                                     const struct LabelDesc *desc, guiLabelTextCb strCallback,
                                     guiLabelPressCb pressCallback, const void *data)
{
    struct guiObject *obj = &label->header;
    obj->Type = Label;
    obj->flags = 0;
    label->desc = *desc;
    // The default font is resolved here once, so later code can use desc.font as it is.
    if (label->desc.font == 0)
        label->desc.font = Display.font[0].font;
    label->strCallback = strCallback;
    label->pressCallback = pressCallback;
    label->cb_data = data;
    label->autosize = 0;
    obj->box.x = x;
    obj->box.y = y;
    obj->box.width = width;
    obj->box.height = height;
    if (width == 0 || height == 0) {
        label->autosize = (width == 0 ? LABEL_FIT_WIDTH : 0) | (height == 0 ? LABEL_FIT_HEIGHT : 0);
        if (label->desc.style != STYLE_UNDERLINE)
            label->desc.style = STYLE_NONE;
        u16 w, h;
        // This calls the text callback during creation, so whatever it reads must be set up before
        // the label is created.
        text_box_size(label_text(label), label->desc.font, &w, &h);
        // A zero side follows the text; a given side stays (a menu row keeps its line height).
        obj->box.width = width ? width : w;
        obj->box.height = height ? height : h;
    }
    if (pressCallback)
        obj->flags |= OBJ_SELECTABLE;
    connect_object(obj);
    return obj;
}

void GUI_DrawLabelHelper(u16 obj_x, u16 obj_y, u16 obj_w, u16 obj_h, const char *str,
                         const struct LabelDesc *desc, u8 is_selected)
{
    u16 txt_w, txt_h;
    LCD_SetFont(desc->font);
    gui_text_size(str, &txt_w, &txt_h);
    txt_w++;
    // A zero side takes the text's size for this one drawing; the caller's box is not changed.
    if (obj_w == 0)
        obj_w = txt_w;
    if (obj_h == 0)
        obj_h = txt_h;
    int x = obj_x, y = obj_y, w = obj_w, h = obj_h;
    GUI_DrawBackground(obj_x, obj_y, obj_w, obj_h);

    u8 style = desc->style;
    if (style == STYLE_SQUAREBOX || style == STYLE_ROUNDBOX || style == STYLE_BRACKETS) {
        if (is_selected) {
            // A box up to 4 wide has no room for corners of radius 3, so it is filled as a plain
            // rectangle.
            if (style == STYLE_SQUAREBOX || w <= 4)
                LCD_FillRect(x, y, w, h, GUI_INK);
            else
                LCD_FillRoundRect(x, y, w, h, 3, GUI_INK);
        } else if (style == STYLE_SQUAREBOX) {
            if (desc->fill_color)
                LCD_FillRect(x, y, w, h, desc->fill_color);
            else
                LCD_DrawRect(x, y, w, h, GUI_INK);
        } else if (style == STYLE_ROUNDBOX) {
            LCD_DrawRoundRect(x, y, w, h, 3, GUI_INK);
        } else if (h > 2 * w) {
            // Brackets go on the short sides: a 10 by 30 box (30 > 20) gets them at top and
            // bottom, a 40 by 12 box at left and right.
            LCD_DrawLine(x, y + 2, x + 2, y, GUI_INK);
            LCD_DrawLine(x + 2, y, x + w - 3, y, GUI_INK);
            LCD_DrawLine(x + w - 3, y, x + w - 1, y + 2, GUI_INK);
            LCD_DrawLine(x, y + h - 3, x + 2, y + h - 1, GUI_INK);
            LCD_DrawLine(x + 2, y + h - 1, x + w - 3, y + h - 1, GUI_INK);
            LCD_DrawLine(x + w - 3, y + h - 1, x + w - 1, y + h - 3, GUI_INK);
        } else {
            LCD_DrawLine(x + 2, y, x, y + 2, GUI_INK);
            LCD_DrawLine(x, y + 2, x, y + h - 3, GUI_INK);
            LCD_DrawLine(x, y + h - 3, x + 2, y + h - 1, GUI_INK);
            LCD_DrawLine(x + w - 3, y, x + w - 1, y + 2, GUI_INK);
            LCD_DrawLine(x + w - 1, y + 2, x + w - 1, y + h - 3, GUI_INK);
            LCD_DrawLine(x + w - 1, y + h - 3, x + w - 3, y + h - 1, GUI_INK);
        }
    } else if (style == STYLE_INVERTED || is_selected) {
        LCD_FillRect(x, y, w, h, GUI_INK);
    } else if (style == STYLE_FILL) {
        LCD_FillRect(x, y, w, h, desc->fill_color);
    }

    int tx;
    // txt_w already includes the extra column. Centred text 20 wide in a box of 40 gives (40 - 21
    // + 1) / 2 + 1 = 11. Text too wide to centre starts at the left edge instead, so its beginning
    // stays readable.
    if (style == STYLE_RIGHT)
        tx = x + w - txt_w;
    else if (txt_w < w && style != STYLE_NONE && style != STYLE_UNDERLINE && style != STYLE_LEFT)
        tx = x + (w - txt_w + 1) / 2 + 1;
    else
        tx = x + 1;
    int ty = y + (h - txt_h + 1) / 2;
    // Text taller than its box starts at the top edge and runs out below, not above.
    if (ty < y)
        ty = y;
    if (style == STYLE_UNDERLINE) {
        // The line goes below the text where the box has a row for it, so it never covers the
        // descenders of the fonts' last row; a box fitted to the text has it on the text's last row.
        tx--;
        // With a text 7 high, a box of 12 puts the text at y + 3 and the line at y + 10; a box of
        // 7 puts the line at y + 6.
        int line_y = ty + txt_h < y + h ? ty + txt_h : ty + txt_h - 1;
        LCD_DrawFastHLine(tx < 0 ? 0 : tx, line_y, w, GUI_INK);
    }
    // On an ink ground the text takes the complement of its colour, so 0xFFFF is printed as 0. The
    // cast drops the upper bits that ~ sets after promotion to int.
    u16 color = (style == STYLE_INVERTED || is_selected) ? (u16)~desc->font_color : desc->font_color;
    LCD_SetFontColor(color);
    gui_print(tx, ty, str);
}

void GUI_DrawLabel(struct guiObject *obj)
{
    struct guiLabel *label = (struct guiLabel *)obj;
    const char *str = label_text(label);
    if (label->autosize) {
        // The box follows the text: clear what the old box covered when the text changed size.
        u16 w, h;
        text_box_size(str, label->desc.font, &w, &h);
        if (!(label->autosize & LABEL_FIT_WIDTH))
            w = obj->box.width;
        if (!(label->autosize & LABEL_FIT_HEIGHT))
            h = obj->box.height;
        if (w != obj->box.width || h != obj->box.height) {
            // The old area must be cleared before the box takes its new size; the helper clears
            // just the new box, and a shorter text would leave the end of the old one on screen.
            GUI_DrawBackground(obj->box.x, obj->box.y, obj->box.width, obj->box.height);
            obj->box.width = w;
            obj->box.height = h;
        }
    }
    GUI_DrawLabelHelper(obj->box.x, obj->box.y, obj->box.width, obj->box.height, str, &label->desc,
                        obj == GUI_GetSelected());
}

void GUI_TouchLabel(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    (void)coords;
    struct guiLabel *label = (struct guiLabel *)obj;
    // The press type is passed on unfiltered, so the callback has to tell press, hold and release
    // apart itself. It gets the same data pointer as the text callback.
    if (label->pressCallback)
        label->pressCallback(obj, press_type, label->cb_data);
}

void GUI_SetLabelDesc(struct guiLabel *label, const struct LabelDesc *desc)
{
    // Font 0 means the default style's font, as at creation: the same style given that way is no change.
    u8 font = desc->font ? desc->font : Display.font[0].font;
    // An unchanged style causes no redraw, so a page can set it at each refresh.
    if (label->desc.font == font && label->desc.style == desc->style &&
        label->desc.font_color == desc->font_color && label->desc.fill_color == desc->fill_color &&
        label->desc.outline_color == desc->outline_color)
        return;
    label->desc = *desc;
    // The copy above may have brought in font 0, so the resolved font is written after it.
    label->desc.font = font;
    GUI_Redraw(&label->header);
}
