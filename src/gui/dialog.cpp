// Modal dialogs: a framed text with OK and/or Cancel buttons that take the buttons while open.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"
#include "screen/lcd_string.h"

// Opens, draws and closes a modal box whose buttons are ordinary button objects placed after it in
// the object list. GUI_CreateDialog registers the dialog with gui.cpp, which then starts drawing,
// touch and navigation at it. A button press reaches ok_pressed or cancel_pressed, and both end in
// DialogClose with 1 or 0. Closing removes the dialog and its buttons, reports the result and
// restores the earlier selection where that is still possible.
static const char *button_label(struct guiObject *obj, const void *data)
{
    (void)obj;
    return (const char *)data;
}

static void ok_pressed(struct guiObject *obj, const void *data)
{
    (void)data;
    // The buttons follow their dialog in the list; find it from the button's record.
    struct guiDialog *dialog = (struct guiDialog *)gui_dialog();
    if (dialog && (obj == &dialog->but1.header || obj == &dialog->but2.header))
        DialogClose(&dialog->header, 1);
}

static void cancel_pressed(struct guiObject *obj, const void *data)
{
    (void)data;
    struct guiDialog *dialog = (struct guiDialog *)gui_dialog();
    if (dialog && (obj == &dialog->but1.header || obj == &dialog->but2.header))
        DialogClose(&dialog->header, 0);
}

struct guiObject *GUI_CreateDialog(struct guiDialog *dialog, u16 x, u16 y, u16 width, u16 height,
                                   const char *title, guiLabelTextCb string_cb, guiDialogCloseCb CallBack,
                                   enum DialogType buttons, void *data)
{
    struct guiObject *obj = &dialog->header;
    // Read before the dialog's own button is selected further down, so that DialogClose can return
    // to it.
    struct guiObject *prev_selected = GUI_GetSelected();
    gui_init_object(obj, Dialog, OBJ_MODAL, x, y, width, height);
    dialog->txtbox.x = x + 10;
    dialog->txtbox.y = y;
    // A zero-sized text area makes the first GUI_DrawDialog paint the whole frame.
    dialog->txtbox.width = 0;
    dialog->txtbox.height = 0;
    dialog->title = title;
    dialog->string_cb = string_cb;
    dialog->CallBack = CallBack;
    dialog->cbData = data;
    dialog->prev_selected = prev_selected;
    // Linked before its buttons: removal, drawing and navigation rely on the buttons following the
    // dialog.
    connect_object(obj);

    u16 by = y + height - BUTTON_STD_HEIGHT - 3;
    struct guiObject *last = NULL;
    switch (buttons) {
    case dtOkCancel:
        // For an even width the two buttons leave a gap of 2 pixels around the middle: Ok ends at
        // width / 2 - 1 and Cancel starts at width / 2 + 1.
        GUI_CreateButton(&dialog->but1, x + (width - 2 * BUTTON_STD_WIDTH) / 2 - 1, by, BUTTON_STD, button_label,
                         ok_pressed, "Ok");
        last = GUI_CreateButton(&dialog->but2, x + width / 2 + 1, by, BUTTON_STD, button_label, cancel_pressed,
                                "Cancel");
        break;
    case dtOk:
        last = GUI_CreateButton(&dialog->but1, x + (width - BUTTON_STD_WIDTH) / 2, by, BUTTON_STD, button_label,
                                ok_pressed, "Ok");
        break;
    case dtCancel:
        last = GUI_CreateButton(&dialog->but1, x + (width - BUTTON_STD_WIDTH) / 2, by, BUTTON_STD, button_label,
                                cancel_pressed, "Cancel");
        break;
    default:
        break;
    }
    // last becomes the button that Exit triggers: Cancel when there is one, otherwise Ok, so
    // leaving a dtOk dialog by Exit reports 1.
    gui_set_dialog(obj, last);
    GUI_HandleModalButtons(1);
    if (last)
        GUI_SetSelected(last);
    return obj;
}

void GUI_DrawDialog(struct guiObject *obj)
{
    struct guiDialog *dialog = (struct guiDialog *)obj;
    struct guiBox *box = &obj->box;
    if (dialog->txtbox.width == 0 || dialog->txtbox.height == 0 || gui_full_redraw_pending()) {
        LCD_FillRect(box->x, box->y, box->width, box->height, 0);
        LCD_DrawRoundRect(box->x, box->y, box->width, box->height, 3, GUI_INK);
        if (box->width > 2 && box->height > 2)
            LCD_DrawRoundRect(box->x + 1, box->y + 1, box->width - 2, box->height - 2, 3, GUI_INK);
        // The cleared box held the dialog's buttons (and whatever follows it): they are drawn again
        // after it in the same pass. An empty text keeps the text area empty, so this recurs.
        for (struct guiObject *next = obj->next; next; next = next->next)
            next->flags |= OBJ_DIRTY;
    } else {
        // Erases the area of the previous text, which may be larger than the new one; the frame
        // and buttons stay untouched.
        LCD_FillRect(dialog->txtbox.x, dialog->txtbox.y, dialog->txtbox.width, dialog->txtbox.height, 0);
    }
    const char *str = dialog->string_cb ? dialog->string_cb(obj, dialog->cbData) : (const char *)dialog->cbData;
    if (!str)
        str = "";
    const struct LabelDesc *desc = &Display.font[DIALOGBODY_FONT];
    // A zero font or colour in the dialog's description falls back to that of the first font
    // entry.
    LCD_SetFont(desc->font ? desc->font : Display.font[0].font);
    LCD_SetFontColor(desc->font_color ? desc->font_color : Display.font[0].font_color);
    u16 w, h;
    gui_text_size(str, &w, &h);
    // Centres the text in the height left above the button row, but at least 2 pixels below the
    // top edge so it stays clear of the double frame.
    int ty = box->y + ((int)box->height - (int)h - BUTTON_STD_HEIGHT) / 2;
    if (ty < box->y + 2)
        ty = box->y + 2;
    dialog->txtbox.x = box->x + 10;
    dialog->txtbox.y = ty;
    dialog->txtbox.width = w;
    dialog->txtbox.height = h;
    gui_print(box->x + 10, ty, str);
}

void DialogClose(struct guiObject *obj, u8 result)
{
    // A second close of the same dialog does nothing, because removal clears OBJ_USED.
    if (!obj || obj->Type != Dialog || !(obj->flags & OBJ_USED))
        return;
    struct guiDialog *dialog = (struct guiDialog *)obj;
    // Everything needed later is copied out first, since the callback may reuse the dialog's
    // record for a new dialog.
    struct guiObject *prev_selected = dialog->prev_selected;
    guiDialogCloseCb cb = dialog->CallBack;
    // Without string_cb, cbData is the displayed text rather than the caller's data, so the
    // callback gets NULL.
    void *data = dialog->string_cb ? dialog->cbData : NULL;
    // Removal precedes the callback: it clears the current dialog, and a dialog opened by the
    // callback would otherwise be lost with it.
    GUI_RemoveObj(obj);
    if (cb)
        cb(result, data);
    // The callback may have changed the page or opened another dialog: reselect only what still exists.
    if (prev_selected && (prev_selected->flags & OBJ_USED) && !gui_dialog())
        GUI_SetSelected(prev_selected);
}
