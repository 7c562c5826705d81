// Text selectors: a value between a left and a right arrow, stepped by Left/Right and pressed by Enter.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"

// Shows a text from ValueCB and turns touches and buttons into callbacks. A press stores its kind
// in state, 1 for the left arrow, 2 for the right and 4 for a press of the plate, and the release
// then calls ValueCB with -1 or 1, or SelectCB. Buttons become touches at made-up points, so both
// share one path. Drawing calls ValueCB with direction 0 to get the text, and GUI_TextSelectHelper
// works out a step within limits.
#define ZONE_WIDTH 4            // columns of each arrow zone
#define STATE_LONGPRESS 0x80    // a long press has stepped the value: the release does nothing more

static struct guiObject *create_select(struct guiTextSelect *select, u16 x, u16 y, u16 width, u16 height,
                                       const struct LabelDesc *desc, guiTextSelectPressCb select_cb,
                                       guiTextSelectValueCb value_cb, guiTextSelectInputCb input_cb,
                                       void *cb_data)
{
    struct guiObject *obj = &select->header;
    gui_init_object(obj, TextSelect, OBJ_SELECTABLE, x, y, width, height);
    select->button = NULL;
    select->state = 0;
    select->type = TEXTSELECT_PLATE;
    select->ValueCB = value_cb;
    select->SelectCB = select_cb;
    select->InputValueCB = input_cb;
    select->cb_data = cb_data;
    select->desc = *desc;
    if (select->desc.font == 0)
        select->desc.font = Display.font[0].font;
    // Without a select callback the plate starts as not pressable, and the press branch tests both
    // the callback and this flag.
    select->flags = TEXTSELECT_ENABLED | (select_cb ? TEXTSELECT_PRESSABLE : 0);
    connect_object(obj);
    return obj;
}

struct guiObject *GUI_CreateTextSelectPlate(struct guiTextSelect *select, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiTextSelectPressCb select_cb,
                                            guiTextSelectValueCb value_cb, void *cb_data)
{
    return create_select(select, x, y, width, height, desc, select_cb, value_cb, NULL, cb_data);
}

struct guiObject *GUI_CreateTextSourcePlate(struct guiTextSelect *select, u16 x, u16 y, u16 width, u16 height,
                                            const struct LabelDesc *desc, guiTextSelectPressCb select_cb,
                                            guiTextSelectValueCb value_cb, guiTextSelectInputCb input_cb,
                                            void *cb_data)
{
    return create_select(select, x, y, width, height, desc, select_cb, value_cb, input_cb, cb_data);
}

void GUI_TextSelectEnable(struct guiTextSelect *select, u8 enable)
{
    u8 flags = enable ? (select->flags | TEXTSELECT_ENABLED) : (select->flags & ~TEXTSELECT_ENABLED);
    if (flags != select->flags) {
        select->flags = flags;
        GUI_Redraw(&select->header);
    }
}

u8 GUI_IsTextSelectEnabled(struct guiObject *obj)
{
    return (((struct guiTextSelect *)obj)->flags & TEXTSELECT_ENABLED) ? 1 : 0;
}

void GUI_TextSelectEnablePress(struct guiTextSelect *select, u8 enable)
{
    u8 flags = enable ? (select->flags | TEXTSELECT_PRESSABLE) : (select->flags & ~TEXTSELECT_PRESSABLE);
    enum LabelStyle style = select->desc.style;
    // A plate shows whether it can be pressed by its style, so the style given at creation is
    // replaced here.
    if (select->type == TEXTSELECT_PLATE)
        select->desc.style = enable ? STYLE_ROUNDBOX : STYLE_CENTER;
    // The new style shows even when the pressable bit was already so.
    if (flags != select->flags || style != select->desc.style) {
        select->flags = flags;
        GUI_Redraw(&select->header);
    }
}

int GUI_TextSelectHelper(int value, int min, int max, int dir, int step, int bigstep, int *changed)
{
    int old = value;
    // A direction beyond 1 either way, as a long press sends, takes bigstep. A value already at or
    // past the limit in that direction is not moved.
    if (dir > 0 && value < max)
        value += dir > 1 ? bigstep : step;
    else if (dir < 0 && value > min)
        value -= dir < -1 ? bigstep : step;
    // A step past a limit stops at the limit itself, without rounding: 10 plus 5 with a maximum of
    // 12 gives 12.
    if (value > max) {
        value = max;
    } else if (value < min) {
        value = min;
    } else if (step >= 2) {
        // Nearest multiple of step, for negative values too (floor division).
        int v = value + step / 2;
        // With step 5, 12 gives v = 14 and q = 2, so 10. For -8, v is -6 and the division cuts
        // towards zero to -1, so q must drop to -2 to give -10.
        int q = v / step;
        if (v % step != 0 && v < 0)
            q--;
        value = q * step;
        if (value > max)
            value -= step;
        if (value < min)
            value += step;
        // When no multiple lies in the range, the old value stays: 2 between 1 and 3 with step 5
        // rounds to 0, moves up to 5 and ends as 2 again.
        if (value > max || value < min)
            value = old < min ? min : old > max ? max : old;
    }
    // Compares with the value passed in, so rounding or limiting alone counts as a change, even
    // with direction 0.
    if (changed)
        *changed = value != old;
    return value;
}

void GUI_TouchTextSelect(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    struct guiTextSelect *select = (struct guiTextSelect *)obj;
    u8 state = (u8)select->state;
    if (!coords || press_type < 0) {
        if (!(state & STATE_LONGPRESS)) {
            if (state == 1 && select->ValueCB)
                select->ValueCB(obj, -1, select->cb_data);
            else if (state == 2 && select->ValueCB)
                select->ValueCB(obj, 1, select->cb_data);
            else if (state == 4 && select->SelectCB)
                select->SelectCB(obj, select->cb_data);
        }
        select->state = 0;
        GUI_Redraw(obj);
        return;
    }
    u8 enabled = (select->flags & TEXTSELECT_ENABLED) ? 1 : 0;
    // At x 0 with a width of 60, columns 0 to 3 are the left zone and 56 onwards the right one.
    // Where the zones overlap in a narrow box, left wins.
    u8 left = coords->x < obj->box.x + ZONE_WIDTH;
    u8 right = !left && coords->x + ZONE_WIDTH >= obj->box.x + obj->box.width;
    if (press_type == 0) {
        // The kind of the first contact holds until the release, even if the touch slides
        // elsewhere.
        if (state != 0)
            return;
        if (enabled && left) {
            select->state = 1;
            GUI_Redraw(obj);
        } else if (enabled && right) {
            select->state = 2;
            GUI_Redraw(obj);
        } else if (select->SelectCB && (select->flags & TEXTSELECT_PRESSABLE)) {
            // With the arrows disabled, a touch on their columns counts as a press of the plate
            // too.
            select->state = 4;
            GUI_Redraw(obj);
        }
        return;
    }
    if (enabled && (left || right)) {
        if (select->ValueCB)
            select->ValueCB(obj, left ? -2 : 2, select->cb_data);
        // The added bit makes the release skip its callback. A long press between the arrows does
        // not set it, so a release there still calls SelectCB.
        select->state = (s8)(state | STATE_LONGPRESS);
        GUI_Redraw(obj);
    }
}

void GUI_PressTextSelect(struct guiObject *obj, u32 button, s8 press_type)
{
    struct touch t;
    t.y = obj->box.y + 1;
    // Button 9 lands in the left zone and 10 in the right one. The centre for 13 lies outside both
    // in boxes wider than 8 pixels. Other buttons do nothing.
    if (button == 9)
        t.x = obj->box.x + 1;
    else if (button == 10)
        t.x = obj->box.x + obj->box.width - 3;
    else if (button == 13)
        t.x = obj->box.x + obj->box.width / 2;
    else
        return;
    GUI_TouchTextSelect(obj, &t, press_type);
}

void GUI_DrawTextSelect(struct guiObject *obj)
{
    struct guiTextSelect *select = (struct guiTextSelect *)obj;
    struct guiBox *box = &obj->box;
    // A copy, so the style chosen below for disabled arrows is used for this draw only.
    struct LabelDesc desc = select->desc;
    GUI_DrawBackground(box->x, box->y, box->width, box->height);
    if (select->flags & TEXTSELECT_ENABLED) {
        int x = box->x, y = box->y, w = box->width, mid = box->y + box->height / 2;
        LCD_DrawLine(x, mid, x + 2, mid - 2, GUI_INK);
        LCD_DrawLine(x, mid, x + 2, mid + 2, GUI_INK);
        LCD_DrawLine(x + w - 3, mid - 2, x + w - 1, mid, GUI_INK);
        LCD_DrawLine(x + w - 3, mid + 2, x + w - 1, mid, GUI_INK);
        (void)y;
    } else {
        desc.style = (select->flags & TEXTSELECT_PRESSABLE) ? STYLE_ROUNDBOX : STYLE_CENTER;
    }
    const char *str = select->ValueCB ? select->ValueCB(obj, 0, select->cb_data) : "";
    if (!str)
        str = "";
    // Three columns on each side belong to the arrows. A box of 6 columns or fewer gets no text,
    // since nothing would be left for it.
    if (box->width > 6)
        GUI_DrawLabelHelper(box->x + 3, box->y, box->width - 6, box->height, str, &desc, obj == GUI_GetSelected());
}
