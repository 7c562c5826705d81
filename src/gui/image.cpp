// Image windows: a part of a bitmap file, optionally pressable.
#include <string.h>
#include "gui/gui_int.h"
#include "misc.h"
#include "screen/lcd_gfx.h"

static u32 name_crc(const char *file)
{
    return file ? Crc(file, strlen(file)) : 0;
}

struct guiObject *GUI_CreateImageOffset(struct guiImage *image, u16 x, u16 y, u16 width, u16 height,
                                        u16 x_off, u16 y_off, const char *file,
                                        guiLabelPressCb CallBack, const void *cb_data)
{
    struct guiObject *obj = &image->header;
    gui_init_object(obj, Image, 0, x, y, width, height);
    image->file = file;
    image->x_off = x_off;
    image->y_off = y_off;
    image->crc = name_crc(file);
    image->CallBack = CallBack;
    image->cb_data = cb_data;
    if (CallBack)
        obj->flags |= OBJ_SELECTABLE;
    if (file && LCD_ImageIsTransparent(file))
        obj->flags |= OBJ_TRANSPARENT;
    connect_object(obj);
    return obj;
}

// Clears a box grown by one pixel on each side (the selection outline), cut at the screen's top left.
static void clear_grown(u16 x, u16 y, u16 w, u16 h)
{
    u16 gx = x ? x - 1 : 0, gy = y ? y - 1 : 0;
    GUI_DrawBackground(gx, gy, w + (x - gx) + 1, h + (y - gy) + 1);
}

void GUI_DrawImage(struct guiObject *obj)
{
    struct guiImage *image = (struct guiImage *)obj;
    struct guiBox *box = &obj->box;
    clear_grown(box->x, box->y, box->width, box->height);
    if (image->file)
        LCD_DrawWindowedImageFromFile(box->x, box->y, image->file, box->width, box->height, image->x_off,
                                      image->y_off);
    if (obj == GUI_GetSelected()) {
        u16 gx = box->x ? box->x - 1 : 0, gy = box->y ? box->y - 1 : 0;
        LCD_DrawRect(gx, gy, box->width + (box->x - gx) + 1, box->height + (box->y - gy) + 1, GUI_INK);
    }
}

// The same name (text and checksum; the checksum sees a new name written into the same buffer) and
// window. A name equal in text but in another buffer is taken over without a redraw, so the image
// never keeps pointing at a buffer its caller has moved away from.
static u8 same_image(struct guiImage *image, const char *file, u16 x_off, u16 y_off)
{
    if (image->x_off != x_off || image->y_off != y_off || image->crc != name_crc(file))
        return 0;
    if (image->file == file)
        return 1;
    if (!image->file || !file || strcmp(image->file, file) != 0)
        return 0;
    image->file = file;
    return 1;
}

static void set_image(struct guiImage *image, const char *file, u16 x_off, u16 y_off)
{
    image->file = file;
    image->crc = name_crc(file);
    image->x_off = x_off;
    image->y_off = y_off;
    if (file && LCD_ImageIsTransparent(file))
        image->header.flags |= OBJ_TRANSPARENT;
    else
        image->header.flags &= ~OBJ_TRANSPARENT;
    GUI_Redraw(&image->header);
}

void GUI_ChangeImage(struct guiImage *image, const char *file, u16 x_off, u16 y_off)
{
    if (same_image(image, file, x_off, y_off))
        return;
    set_image(image, file, x_off, y_off);
}

void GUI_ReplaceImage(struct guiImage *image, const char *file, u16 x_off, u16 y_off)
{
    if (same_image(image, file, x_off, y_off))
        return;
    struct guiBox *box = &image->header.box;
    u16 w = 0, h = 0;
    if (!file || !LCD_ImageDimensions(file, &w, &h))
        w = h = 0;
    w = w > x_off ? w - x_off : 0;
    h = h > y_off ? h - y_off : 0;
    // Clear the strips of the old box (with its outline pixel) that the new size leaves uncovered.
    if (box->width > w)
        GUI_DrawBackground(box->x + w, box->y ? box->y - 1 : 0, box->width - w + 1, box->height + 2);
    if (box->height > h)
        GUI_DrawBackground(box->x ? box->x - 1 : 0, box->y + h, box->width + 2, box->height - h + 1);
    box->width = w;
    box->height = h;
    set_image(image, file, x_off, y_off);
}

void GUI_TouchImage(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    (void)coords;
    struct guiImage *image = (struct guiImage *)obj;
    if (image->CallBack)
        image->CallBack(obj, press_type, image->cb_data);
}
