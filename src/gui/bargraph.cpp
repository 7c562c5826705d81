// Bar graphs: channel bars and trim indicators, valued by a callback at each draw.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"

struct guiObject *GUI_CreateBarGraph(struct guiBarGraph *graph, u16 x, u16 y, u16 width, u16 height, s16 min,
                                     s16 max, u8 direction, guiBarGraphValueCb cb, void *data)
{
    struct guiObject *obj = &graph->header;
    gui_init_object(obj, BarGraph, 0, x, y, width, height);
    graph->min = min;
    graph->max = max;
    graph->direction = direction;
    graph->CallBack = cb;
    graph->cb_data = data;
    connect_object(obj);
    return obj;
}

// Scales v within min..max to 0..len (len when the range is empty).
static int scale(s32 v, s32 min, s32 max, int len)
{
    if (max <= min)
        return len;
    // The product is formed in 64 bits so that it cannot overflow. For v = 50 in -100..100 and len
    // 50 this gives 50 * 150 / 200 = 37.
    return (int)((s64)len * (v - min) / (max - min));
}

void GUI_DrawBarGraph(struct guiObject *obj)
{
    struct guiBarGraph *graph = (struct guiBarGraph *)obj;
    struct guiBox *box = &obj->box;
    // The outline takes two pixels each way, so a smaller box has no interior.
    if (box->width < 3 || box->height < 3)
        return;
    u8 is_bar = graph->direction == BAR_HORIZONTAL || graph->direction == BAR_VERTICAL;
    const struct disp_bargraph *style = is_bar ? &Display.bargraph : &Display.trim;
    LCD_DrawRect(box->x, box->y, box->width, box->height, style->outline_color);

    s32 v = graph->CallBack ? graph->CallBack(graph->cb_data) : 0;
    s32 min = graph->min, max = graph->max;
    if (v > max)
        v = max;
    if (v < min)
        v = min;
    int x = box->x + 1, y = box->y + 1, w = box->width - 2, h = box->height - 2;
    u16 rest = (Display.flags & BAR_TRANSPARENT) ? 0 : style->bg_color;

    switch (graph->direction) {
    case BAR_HORIZONTAL: {
        int len = scale(v, min, max, w);
        LCD_FillRect(x, y, len, h, GUI_INK);
        LCD_FillRect(x + len, y, w - len, h, rest);
        return;
    }
    case BAR_VERTICAL: {
        int len = scale(v, min, max, h);
        // Vertical bars grow from the bottom: the filled part starts h - len below the top.
        LCD_FillRect(x, y + h - len, w, len, GUI_INK);
        LCD_FillRect(x, y, w, h - len, rest);
        return;
    }
    default:
        break;
    }

    // Trims: ticks at the centre (and at +-100 for extended ranges), a line across at the value.
    u8 vertical = graph->direction == TRIM_VERTICAL;
    int f = vertical ? h : w;
    LCD_FillRect(x, y, w, h, 0);
    int ticks[3];
    int nticks = 0;
    ticks[nticks++] = f / 2;
    // Applies to symmetric ranges above 100 and up to 200. With -150..150 and f = 60 the extra
    // ticks land at 50 and 10.
    if (max > 100 && max <= 200 && -min == max) {
        ticks[nticks++] = scale(100, min, max, f);
        ticks[nticks++] = scale(-100, min, max, f);
    }
    for (int i = 0; i < nticks; i++) {
        int t = ticks[i] < f ? ticks[i] : f - 1;
        if (vertical) {
            LCD_DrawFastHLine(x, y + h - 1 - t, 2, GUI_INK);
            LCD_DrawFastHLine(x + w - 2, y + h - 1 - t, 2, GUI_INK);
        } else {
            LCD_DrawFastVLine(x + t, y, 2, GUI_INK);
            LCD_DrawFastVLine(x + t, y + h - 2, 2, GUI_INK);
        }
    }
    int pos = scale(v, min, max, f);
    // At v = max scale returns f, one past the last pixel.
    if (pos >= f)
        pos = f - 1;
    // At the exact centre the line is three pixels thick, so the neutral position stands out; rows
    // or columns outside the box are skipped.
    u8 thick = (v * 2 == min + max);
    for (int d = thick ? -1 : 0; d <= (thick ? 1 : 0); d++) {
        int p = pos + d;
        if (p < 0 || p >= f)
            continue;
        if (graph->direction == TRIM_HORIZONTAL)
            LCD_DrawFastVLine(x + p, y, h, GUI_INK);
        else if (graph->direction == TRIM_INVHORIZONTAL)
            LCD_DrawFastVLine(x + w - 1 - p, y, h, GUI_INK);
        else
            LCD_DrawFastHLine(x, y + h - 1 - p, w, GUI_INK);
    }
}
