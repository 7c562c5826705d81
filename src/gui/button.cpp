// Buttons: a text in a rounded box, pressed by Enter or a touch and fired on release.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

// Creates and draws push buttons whose caption comes either from strCallback or, without one, from
// cb_data read as a string. The create functions funnel into create_button, which fills the
// caller's record, sizes it and links it into the object list. Presses are handled by the
// dispatcher in gui.cpp, which passes the same cb_data to CallBack, so one pointer serves both
// uses. A NULL caption is shown as an empty one.
static const char *button_text(struct guiButton *button)
{
    const char *str = button->strCallback ? button->strCallback(&button->header, button->cb_data)
                                          : (const char *)button->cb_data;
    return str ? str : "";
}

static struct guiObject *create_button(struct guiButton *button, u16 x, u16 y, u16 width, u16 height,
                                       const struct LabelDesc *desc, guiLabelTextCb strCallback,
                                       guiButtonPressCb CallBack, const void *data)
{
    struct guiObject *obj = &button->header;
    // The rounded corners leave pixels of the box unpainted; OBJ_TRANSPARENT has the refresh clear
    // the box first.
    gui_init_object(obj, Button, OBJ_TRANSPARENT | OBJ_SELECTABLE, x, y, width, height);
    button->desc = *desc;
    if (button->desc.font == 0)
        button->desc.font = Display.font[0].font;
    button->image = NULL;
    button->strCallback = strCallback;
    button->CallBack = CallBack;
    button->cb_data = data;
    button->enable = 1;
    // A zero dimension is fitted to the caption plus 2 pixels. strCallback may run here, so the
    // callback, data and font are stored beforehand, and the caller's data must be ready at
    // creation. The previous font is put back afterwards.
    if (width == 0 || height == 0) {
        u16 w, h;
        u8 old = LCD_SetFont(button->desc.font);
        gui_text_size(button_text(button), &w, &h);
        LCD_SetFont(old);
        if (width == 0)
            obj->box.width = w + 2;
        if (height == 0)
            obj->box.height = h + 2;
    }
    connect_object(obj);
    return obj;
}

struct guiObject *GUI_CreateButton(struct guiButton *button, u16 x, u16 y, int type,
                                   guiLabelTextCb strCallback, guiButtonPressCb CallBack, const void *data)
{
    return create_button(button, x, y, GUI_ButtonWidth(type), GUI_ButtonHeight(type), &Display.font[0],
                         strCallback, CallBack, data);
}

struct guiObject *GUI_CreateButtonPlateText(struct guiButton *button, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiLabelTextCb strCallback,
                                            guiButtonPressCb CallBack, const void *data)
{
    return create_button(button, x, y, width, height, desc, strCallback, CallBack, data);
}

// Types other than BUTTON_STD yield 0, which makes create_button fit the size to the caption.
int GUI_ButtonWidth(int type) { return type == BUTTON_STD ? BUTTON_STD_WIDTH : 0; }
int GUI_ButtonHeight(int type) { return type == BUTTON_STD ? BUTTON_STD_HEIGHT : 0; }

void GUI_ButtonEnable(struct guiObject *obj, u8 enable)
{
    struct guiButton *button = (struct guiButton *)obj;
    // An unchanged state causes no redraw. The visible effect of 0 is a missing outline.
    if (button->enable != enable) {
        button->enable = enable;
        GUI_Redraw(obj);
    }
}

u8 GUI_IsButtonEnabled(struct guiObject *obj)
{
    return ((struct guiButton *)obj)->enable;
}

void GUI_DrawButton(struct guiObject *obj)
{
    struct guiButton *button = (struct guiButton *)obj;
    const char *str = button_text(button);
    LCD_SetFont(button->desc.font);
    u16 txt_w, txt_h;
    gui_text_size(str, &txt_w, &txt_h);
    int x = obj->box.x, y = obj->box.y;
    int w = obj->box.width ? obj->box.width : txt_w;
    int h = obj->box.height ? obj->box.height : txt_h;
    // A selected or touched button is drawn inverted: filled box, text in colour 0.
    if (obj == GUI_GetSelected() || obj == gui_touched()) {
        LCD_FillRoundRect(x, y, w, h, 3, GUI_INK);
        LCD_SetFontColor(0);
    } else {
        LCD_FillRoundRect(x, y, w, h, 3, 0);
        if (button->enable)
            LCD_DrawRoundRect(x, y, w, h, 3, GUI_INK);
        LCD_SetFontColor(0xFFFF);
    }
    // Centres the caption, or starts it at the left edge when it is too wide. With w = 50 and a
    // text of 20 it starts at x + 16.
    int tx = txt_w > w ? x + 1 : x + (w - txt_w) / 2 + 1;
    int ty = txt_h > h ? y : y + (h - txt_h) / 2 + 1;
    gui_print(tx, ty, str);
}
