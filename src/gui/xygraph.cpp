// XY graphs: a curve plotted from a callback over a value range, with grid, axes and points.
#include "gui/gui_int.h"
#include "screen/lcd_gfx.h"

// Maps value ranges to the pixels of a box and back. Drawing goes from back to front: background,
// grid, axes, curve, points and outline. The curve asks its callback for one value per pixel
// column, while points come from a second callback until it returns zero. A touch takes the
// reverse path and hands a pair of values to a third callback.
#define MAX_POINTS 255

struct guiObject *GUI_CreateXYGraph(struct guiXYGraph *graph, u16 x, u16 y, u16 width, u16 height,
                                    s16 min_x, s16 min_y, s16 max_x, s16 max_y, u16 gridx, u16 gridy,
                                    guiXYGraphValueCb cb, guiXYGraphPointCb point_cb,
                                    guiXYGraphTouchCb touch_cb, void *data)
{
    struct guiObject *obj = &graph->header;
    gui_init_object(obj, XYGraph, 0, x, y, width, height);
    graph->min_x = min_x;
    graph->min_y = min_y;
    graph->max_x = max_x;
    graph->max_y = max_y;
    graph->grid_x = gridx;
    graph->grid_y = gridy;
    graph->CallBack = cb;
    graph->point_cb = point_cb;
    graph->touch_cb = touch_cb;
    graph->cb_data = data;
    connect_object(obj);
    return obj;
}

// Pixel column of an x value (grid lines and points).
static int col_of(const struct guiXYGraph *g, s32 value)
{
    const struct guiBox *b = &g->header.box;
    // The largest value lands one column past the box: with 0 to 99 over 100 columns, 99 gives
    // offset 100. Callers therefore test or clamp the result.
    return b->x + (int)((s64)(value - g->min_x + 1) * b->width / ((s32)g->max_x - g->min_x + 1));
}

// Pixel row of a y value (grid lines and points).
static int row_of(const struct guiXYGraph *g, s32 value)
{
    const struct guiBox *b = &g->header.box;
    // Rows count downwards, so max_y gives the top row, while min_y can give the row just below
    // the box.
    return b->y + b->height - (int)((s64)(value - g->min_y + 1) * b->height / ((s32)g->max_y - g->min_y + 1));
}

static int clampi(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void GUI_DrawXYGraph(struct guiObject *obj)
{
    struct guiXYGraph *g = (struct guiXYGraph *)obj;
    struct guiBox *b = &obj->box;
    // Both ranges must be positive, since the scaling below divides by them.
    if (b->width == 0 || b->height == 0 || g->max_x <= g->min_x || g->max_y <= g->min_y)
        return;
    const int x0 = b->x, y0 = b->y, w = b->width, h = b->height;
    LCD_FillRect(x0, y0, w, h, Display.xygraph.bg_color);

    if (g->grid_x) {
        // The counter is wider than 16 bits, so it can pass the largest max_x without wrapping.
        // From -100 to 100 with a step of 50 it draws -50 and 50; zero is left to the axis.
        for (s32 v = (s32)g->min_x + g->grid_x; v < g->max_x; v += g->grid_x) {
            if (v == 0)
                continue;
            int c = col_of(g, v);
            if (c >= x0 && c < x0 + w)
                LCD_DrawFastVLine(c, y0, h, Display.xygraph.grid_color);
        }
    }
    if (g->grid_y) {
        for (s32 v = (s32)g->min_y + g->grid_y; v < g->max_y; v += g->grid_y) {
            if (v == 0)
                continue;
            int r = row_of(g, v);
            if (r >= y0 && r < y0 + h)
                LCD_DrawFastHLine(x0, r, w, Display.xygraph.grid_color);
        }
    }
    if (g->min_x < 0 && g->max_x > 0) {
        int c = x0 + (int)((s64)(-g->min_x) * w / ((s32)g->max_x - g->min_x));
        LCD_DrawFastVLine(clampi(c, x0, x0 + w - 1), y0, h, Display.xygraph.axis_color);
    }
    if (g->min_y < 0 && g->max_y > 0) {
        int r = y0 + h - (int)((s64)(-g->min_y) * h / ((s32)g->max_y - g->min_y));
        LCD_DrawFastHLine(x0, clampi(r, y0, y0 + h - 1), w, Display.xygraph.axis_color);
    }

    if (g->CallBack) {
        int last_r = 0;
        for (int i = 0; i < w; i++) {
            // Column 0 asks for min_x; with 0 to 99 over 50 columns, column 49 asks for 98.
            s32 xval = g->min_x + (s32)((s64)((s32)g->max_x - g->min_x + 1) * i / w);
            s32 yval = g->CallBack(xval, g->cb_data);
            s64 dy = (s64)(yval - g->min_y) * h / ((s32)g->max_y - g->min_y + 1);
            // dy is held to two heights either way before it is narrowed to int, then the row is
            // clamped, so a curve out of range runs along the edge of the box.
            int r = clampi((int)(y0 + h - 1 - (dy > 2 * h ? 2 * h : dy < -2 * h ? -2 * h : dy)), y0, y0 + h - 1);
            if (i == 0)
                LCD_DrawPixelXY(x0, r, Display.xygraph.fg_color);
            else
                LCD_DrawLine(x0 + i - 1, last_r, x0 + i, r, Display.xygraph.fg_color);
            last_r = r;
        }
    }

    if (g->point_cb) {
        s16 px, py;
        // pos has 8 bits, so the limit of 255 also ends the loop before it could wrap to 0. The
        // callback must fill px and py whenever it returns nonzero.
        for (u8 pos = 0; pos < MAX_POINTS && g->point_cb(&px, &py, pos, g->cb_data); pos++) {
            int c = col_of(g, px), r = row_of(g, py);
            // A point is a 5 by 5 square around its pixel, cut at the edges of the box.
            int left = clampi(c - 2, x0, x0 + w), right = clampi(c + 3, x0, x0 + w);
            int top = clampi(r - 2, y0, y0 + h), bottom = clampi(r + 3, y0, y0 + h);
            if (right > left && bottom > top)
                LCD_FillRect(left, top, right - left, bottom - top, Display.xygraph.point_color);
        }
    }
    if (Display.xygraph.outline_color != Display.xygraph.bg_color)
        LCD_DrawRect(x0, y0, w, h, Display.xygraph.outline_color);
}

void GUI_TouchXYGraph(struct guiObject *obj, struct touch *coords, s8 press_type)
{
    (void)press_type;
    struct guiXYGraph *g = (struct guiXYGraph *)obj;
    if (!coords || !g->touch_cb || obj->box.width == 0 || obj->box.height == 0)
        return;
    // The touched point in value units.
    s32 xval = g->min_x + (s32)((s64)(coords->x - obj->box.x) * ((s32)g->max_x - g->min_x) / obj->box.width);
    s32 yval = g->max_y - (s32)((s64)(coords->y - obj->box.y) * ((s32)g->max_y - g->min_y) / obj->box.height);
    g->touch_cb((s16)xval, (s16)yval, g->cb_data);
}
