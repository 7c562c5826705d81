// The limits editor of one output channel: reverse, fail-safe, safety, travel limits, scales,
// sub-trim and speed. Each edit marks the copy changed and the page's tick stores it in the model,
// so the channel follows the edit live; "Revert" puts back what the editor opened with.
#include <stdint.h>
#include <string.h>
#include "pages/mixer_page.h"
#include "misc.h"
#include "target.h"
#include "config/display.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

// The rows work on a copy of the channel's limit, and each row's number travels as callback data
// to say which field it edits. Turning, pressing or moving an input changes the copy and raises
// are_limits_changed; apply_pending clears that flag and writes the copy to the model. Rows exist
// only while scrolled into view, so updates to another row go through row_select, which finds its
// object or reports that there is none. The safety value depends on the safety switch, so a change
// to the switch also refreshes that row.
static struct mixer_limits_obj *const lobj = &gui_objs.u.mixer.u.limits;
static struct mixer_page *const mp = &pagemem.mixer_page;
// Taken once on opening and not changed by edits, so Revert goes back to the same state however
// often edits were stored.
static struct Limit origin_limit;   // the limit as it was when the editor opened

// These numbers are also the scroll positions and the indexes of row_labels, so both lists must
// keep the same order.
enum { R_REVERSE, R_FAILSAFE, R_SAFETY, R_SAFEVAL, R_MIN, R_MAX, R_SCALE_NEG, R_SCALE_POS, R_SUBTRIM, R_SPEED,
       R_COUNT };

static const char row_labels[R_COUNT][10] = {
    "Reverse", "Fail-safe", "Safety", "Safe Val", "Min Limit", "Max Limit", "Scale-", "Scale+", "Subtrim", "Speed",
};

// The selector of a row when it is in view, else NULL.
static struct guiTextSelect *row_select(int row)
{
    struct guiScrollable *s = &lobj->scrollable;
    // Turns a table row into a slot on screen. With row 3 at the top, R_SCALE_NEG, which is 6,
    // sits in slot 3.
    int rel = row - GUI_ScrollableCurrentRow(s);
    if (rel < 0 || rel >= GUI_ScrollableVisibleRows(s) || rel >= MIXER_LIST_ROWS)
        return NULL;
    return &lobj->value[rel];
}

static void redraw_row(int row)
{
    struct guiTextSelect *sel = row_select(row);
    if (sel) {
        // The enabled state is set along with the redraw, because the safety value can be edited
        // only while a safety switch is chosen.
        GUI_TextSelectEnable(sel, row != R_SAFEVAL || mp->limit.safetysw != 0);
        GUI_Redraw(&sel->header);
    }
}

static const char *limit_value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    struct Limit *l = &mp->limit;
    int row = (int)(uintptr_t)data;
    int changed = 0;
    int v;
    switch (row) {
    case R_REVERSE: {
        // Turning sets a fixed state, up for reversed and down for normal, so turning further the
        // same way changes nothing. Pressing the row toggles it instead.
        u8 flags = dir > 0 ? (u8)(l->flags | CH_REVERSE) : dir < 0 ? (u8)(l->flags & ~CH_REVERSE) : l->flags;
        changed = flags != l->flags;
        l->flags = flags;
        tempstring_cpy((l->flags & CH_REVERSE) ? "Reversed" : "Normal");
        break;
    }
    case R_FAILSAFE:
        // While fail-safe is off, turning has no effect and the stored value is left as it is;
        // pressing the row switches it on and brings that value back.
        if (!(l->flags & CH_FAILSAFE_EN)) {
            tempstring_cpy("Off");
            break;
        }
        l->failsafe = (s8)GUI_TextSelectHelper(l->failsafe, -125, 125, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", l->failsafe);
        break;
    case R_SAFETY: {
        u8 src_changed = 0;
        if (dir)
            l->safetysw = (u8)INPUT_SelectSource(l->safetysw, dir, &src_changed);
        changed = src_changed;
        if (changed) {
            // Removing the switch also clears its value, so a switch chosen later starts from 0.
            if (!l->safetysw)
                l->safetyval = 0;
            redraw_row(R_SAFEVAL);
        }
        INPUT_SourceName(tempstring, l->safetysw);
        break;
    }
    case R_SAFEVAL:
        // Without a switch the stored value is not touched and the row shows 0.
        if (l->safetysw)
            l->safetyval = (s16)GUI_TextSelectHelper(l->safetyval, -150, 150, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", l->safetysw ? l->safetyval : 0);
        break;
    case R_MIN:
        // The lower limit is stored as a positive amount but edited as a negative number: 100
        // shows as -100, and one step up gives -99, stored as 99. This lets the range down to -250
        // fit an unsigned byte.
        v = GUI_TextSelectHelper(-(int)l->min, -250, 0, dir, 1, 5, &changed);
        l->min = (u8)-v;
        tfp_sprintf(tempstring, "%d", v);
        break;
    case R_MAX:
        l->max = (u8)GUI_TextSelectHelper(l->max, 0, 250, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", l->max);
        break;
    case R_SCALE_NEG:
        // 0 stores "the same as the positive scale", which is what it shows then.
        v = GUI_TextSelectHelper(l->scalar_neg ? l->scalar_neg : l->scalar, 1, 250, dir, 1, 5, &changed);
        // With a positive scale of 100 and 0 stored, this row shows 100. One step down stores 99;
        // stepping back to 100 stores 0 again, and the row follows the positive scale once more.
        if (changed)
            l->scalar_neg = v == l->scalar ? 0 : (u8)v;
        tfp_sprintf(tempstring, "%d", v);
        break;
    case R_SCALE_POS:
        l->scalar = (u8)GUI_TextSelectHelper(l->scalar, 1, 250, dir, 1, 5, &changed);
        // While the negative scale is 0 its row shows this value, so it has to be redrawn too.
        if (changed && !l->scalar_neg)
            redraw_row(R_SCALE_NEG);
        tfp_sprintf(tempstring, "%d", l->scalar);
        break;
    case R_SUBTRIM: {
        l->subtrim = (s16)GUI_TextSelectHelper(l->subtrim, -500, 500, dir, 1, 5, &changed);
        // Sub-trim is stored in tenths, and the sign is printed separately because the whole part
        // loses it: -5 gives 0 and 5, shown as -0.5.
        int a = l->subtrim < 0 ? -l->subtrim : l->subtrim;
        tfp_sprintf(tempstring, "%s%d.%d", l->subtrim < 0 ? "-" : "", a / 10, a % 10);
        break;
    }
    case R_SPEED:
        l->speed = (u8)GUI_TextSelectHelper(l->speed, 0, 250, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", l->speed);
        break;
    default:
        return "";
    }
    // Drawing also calls this function, so the flag is raised only when a value really changed.
    if (changed)
        mp->are_limits_changed = 1;
    return tempstring;
}

static void limit_press_cb(struct guiObject *obj, void *data)
{
    struct Limit *l = &mp->limit;
    switch ((int)(uintptr_t)data) {
    case R_REVERSE:
        l->flags ^= CH_REVERSE;
        break;
    case R_FAILSAFE:
        l->flags ^= CH_FAILSAFE_EN;
        break;
    case R_SAFETY:
        // With no source chosen there is nothing to invert, so the press leaves both the copy and
        // the flag alone.
        if (!SRC_NUM(l->safetysw))
            return;
        l->safetysw ^= SRC_INV_MASK;
        break;
    default:
        return;
    }
    mp->are_limits_changed = 1;
    GUI_Redraw(obj);
}

static void limit_input_cb(struct guiObject *obj, int src, int value, void *data)
{
    (void)obj;
    (void)value;
    (void)data;
    u8 changed = 0;
    // Remembered before the selection because the safety value row needs refreshing only when the
    // switch goes from none to one.
    u8 had = mp->limit.safetysw != 0;
    mp->limit.safetysw = (u8)INPUT_SelectInput(mp->limit.safetysw, (unsigned)src, &changed);
    if (changed) {
        mp->are_limits_changed = 1;
        if (!had)
            redraw_row(R_SAFEVAL);
    }
}

static int limit_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    // Returning 0 refuses rows past the end of the list or beyond the available object slots.
    if (absrow >= R_COUNT || relrow >= MIXER_LIST_ROWS)
        return 0;
    u8 h = Display.metrics.line_height;
    void *cd = (void *)(uintptr_t)absrow;
    GUI_CreateLabelBox(&lobj->label[relrow], 0, y, 60, h, &labelDesc, NULL, NULL, row_labels[absrow]);
    // Only these three rows react to a press: the first two toggle a flag and the safety row
    // inverts its switch.
    int pressable = absrow == R_REVERSE || absrow == R_FAILSAFE || absrow == R_SAFETY;
    // The safety row uses a selector that also takes an input callback, so its source can be
    // chosen through limit_input_cb as well as by turning.
    if (absrow == R_SAFETY)
        GUI_CreateTextSourcePlate(&lobj->value[relrow], 60, y, 60, h, &Display.font[TEXTSEL_FONT], limit_press_cb,
                                  limit_value_cb, limit_input_cb, cd);
    else
        GUI_CreateTextSelectPlate(&lobj->value[relrow], 60, y, 60, h, &Display.font[TEXTSEL_FONT],
                                  pressable ? limit_press_cb : NULL, limit_value_cb, cd);
    // Rows are made anew when they scroll into view, so the enabled state has to be worked out
    // here as well as in redraw_row.
    if (absrow == R_SAFEVAL)
        GUI_TextSelectEnable(&lobj->value[relrow], mp->limit.safetysw != 0);
    return 1;
}

static struct guiObject *limit_getobj_cb(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    return relrow >= 0 && relrow < MIXER_LIST_ROWS ? &lobj->value[relrow].header : NULL;
}

static void apply_pending(void)
{
    // Several edits since the last call lead to a single write of the whole limit.
    if (mp->are_limits_changed) {
        mp->are_limits_changed = 0;
        MIXER_SetLimit(mp->channel, &mp->limit);
    }
}

static void revert_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    mp->limit = origin_limit;
    // The model is written directly below, so no pending write is left over for later.
    mp->are_limits_changed = 0;
    MIXER_SetLimit(mp->channel, &mp->limit);
    // Runs over all rows to bring the enabled state of the safety value back in line; rows out of
    // view are skipped by row_select.
    for (int r = 0; r < R_COUNT; r++)
        redraw_row(r);
    GUI_RedrawAllObjects();
}

static unsigned limits_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        // Only the first press leaves; repeats while Exit is held are taken without effect.
        if (flags & BUTTON_PRESS) {
            // An edit of the last moments has not reached the model yet: it stays too.
            apply_pending();
            mixpage_show_list();
        }
        return 1;
    }
    return 0;
}

void MIXPAGE_EditLimits(void)
{
    // Only output channels have limits to edit here. For other channels the current page is left
    // as it is, since nothing has been removed yet.
    if (mp->channel >= NUM_OUT_CHANNELS)
        return;
    PAGE_SetModal(1);
    GUI_SelectionNotify(NULL);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(limits_action);
    MIXER_GetLimit(mp->channel, &mp->limit);
    // The starting state must be saved right after loading, before any row can change the copy.
    origin_limit = mp->limit;
    mp->are_limits_changed = 0;
    u8 hh = Display.metrics.header_height;
    // The title style is changed in a copy, so the shared default font entry keeps its own.
    struct LabelDesc title = Display.font[DEFAULT_FONT];
    title.style = STYLE_UNDERLINE;
    GUI_CreateLabelBox(&lobj->chan, 0, 0, 77, hh, &title, MIXPAGE_ChanNameProtoCB, NULL,
                       (const void *)(uintptr_t)mp->channel);
    GUI_CreateButtonPlateText(&lobj->revert, 78, 0, 50, Display.metrics.header_widget_height,
                              &Display.font[BUTTON_FONT], NULL, revert_press, "Revert");
    GUI_CreateScrollable(&lobj->scrollable, 0, hh, LCD_WIDTH, LCD_HEIGHT - hh, Display.metrics.line_space, R_COUNT,
                         limit_row_cb, limit_getobj_cb, NULL, NULL);
    GUI_SetSelected(&lobj->value[0].header);
}
