// The data-logger page: the switch that enables logging, emptying the file, the rate, and which
// values each record holds; the selection is fixed while the switch has logging on.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "services/datalog.h"
#include "services/telemetry.h"

// Edits the logger settings held in the model through one scrollable list: four control rows, then
// one On/Off row per loggable value. row_cb builds the widgets for the rows in view, and getobj_cb
// must name the same widget for each row. Changes to the settings are followed by
// DATALOG_UpdateState so that the logger takes them up. PAGE_DatalogEvent keeps the free space in
// the heading current, and current_selected carries the selected row from one visit to the next.
static struct datalog_obj *const objs = &gui_objs.u.datalog;
static struct datalog_page *const dp = &pagemem.datalog_page;
static u16 current_selected;
static char remaining_text[24];

#define CONTROL_X 63
#define CONTROL_W 59
#define REFRESH_MS 5000

enum { ROW_ENABLE, ROW_RESET, ROW_RATE, ROW_SELECT, ROW_FIRST_VALUE };
#define NUM_OTHER_VALUES (DLOG_LAST - DLOG_INPUTS)      // values 32..83

static int num_rows(void)
{
    // Has to agree with value_of_row: a row too many would map past the last loggable value.
    return ROW_FIRST_VALUE + DLOG_TELEMETRY + (int)TELEMETRY_GetNumTelemSrc() + NUM_OTHER_VALUES;
}

// The loggable value of a value row: the timers, the telemetry values the protocol offers, then
// the inputs, channels and GPS values.
static unsigned value_of_row(int row)
{
    int k = row - ROW_FIRST_VALUE;
    int telem = (int)TELEMETRY_GetNumTelemSrc();
    if (k < DLOG_TELEMETRY + telem)
        return (unsigned)k;
    // Skips the telemetry numbers the protocol does not offer: the first row after the offered
    // ones, k = DLOG_TELEMETRY + telem, maps straight to DLOG_INPUTS.
    return (unsigned)(DLOG_INPUTS + k - DLOG_TELEMETRY - telem);
}

static int selected(unsigned idx)
{
    // One bit per value, lowest bit first: value 46 is bit 6 of byte 5.
    return (Model.datalog_source[idx / 8] >> (idx % 8)) & 1;
}

// While the enable switch has logging on, the selection cannot change.
static int logging(void)
{
    // Read afresh at each press, so moving the switch locks or frees the selection at once. With
    // no source chosen this is 0 and the selection stays editable.
    return MIXER_SourceAsBoolean(Model.datalog_enable) != 0;
}

static const char *remaining_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    tfp_snprintf(remaining_text, sizeof(remaining_text), "%d bytes left", (int)dp->remaining);
    return remaining_text;
}

static void show_remaining(void)
{
    dp->remaining = DATALOG_Remaining();
    GUI_Redraw(&objs->remaining.header);
}

static const char *enable_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    // A dir of 0 only asks for the text; the model changes only when the user steps the value.
    if (dir) {
        u8 changed;
        Model.datalog_enable = (u8)INPUT_SelectSource(Model.datalog_enable, dir, &changed);
        if (changed)
            DATALOG_UpdateState();
    }
    return INPUT_SourceName(tempstring, Model.datalog_enable);
}

static void enable_press(struct guiObject *obj, void *data)
{
    (void)data;
    // The low seven bits hold the source number and 0x80 inverts it, so 0x05 becomes 0x85 and
    // back. With no source there is nothing to invert.
    if ((Model.datalog_enable & 0x7f) == 0)
        return;
    Model.datalog_enable ^= 0x80;
    DATALOG_UpdateState();
    GUI_Redraw(obj);
}

static void enable_input(struct guiObject *obj, int src, int value, void *data)
{
    (void)obj;
    (void)value;
    (void)data;
    u8 changed;
    Model.datalog_enable = (u8)INPUT_SelectInput(Model.datalog_enable, (unsigned)src, &changed);
    if (changed)
        DATALOG_UpdateState();
}

static const char *reset_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return "Reset";
}

static void reset_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    DATALOG_Reset();
    // Shows the new free space now instead of at the next timed check.
    show_remaining();
}

static const char *rate_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    if (dir) {
        int changed;
        Model.datalog_rate = (u8)GUI_TextSelectHelper(Model.datalog_rate, 0, DLOG_RATE_COUNT - 1, dir, 1, 1, &changed);
        if (changed)
            DATALOG_UpdateState();
    }
    return DATALOG_RateString(Model.datalog_rate);
}

static const char *select_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    // Only the choice changes here; select_press applies it to the values.
    if (dir)
        dp->select_all = dir > 0;
    return dp->select_all ? "All" : "None";
}

static void select_press(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    if (logging())
        return;
    // Covers every value number, including telemetry values that have no row under the present
    // protocol. The logger is updated once, after the whole mask is set.
    for (unsigned i = 0; i < DLOG_LAST; i++)
        DATALOG_ApplyMask(i, dp->select_all);
    DATALOG_UpdateState();
    GUI_RedrawAllObjects();
}

static const char *value_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return selected((unsigned)(uintptr_t)data) ? "On" : "Off";
}

static void value_press(struct guiObject *obj, const void *data)
{
    if (logging())
        return;
    unsigned idx = (unsigned)(uintptr_t)data;
    DATALOG_ApplyMask(idx, !selected(idx));
    // A new header before the next record, so the file always says what its records hold.
    DATALOG_UpdateState();
    GUI_Redraw(obj);
}

static const char *source_name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return DATALOG_Source(tempstring, (unsigned)(uintptr_t)data);
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    // relrow picks the widget slot and absrow the content, so a row beyond the slots must be
    // refused before the arrays are indexed.
    if (relrow >= PAGE_LIST_ROWS)
        return 0;
    u8 h = Display.metrics.line_height;
    const struct LabelDesc *font = &Display.font[DEFAULT_FONT];
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    struct guiTextSelect *ts = &objs->value[relrow];
    switch (absrow) {
    case ROW_ENABLE:
        GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, font, NULL, NULL, "Enable");
        GUI_CreateTextSourcePlate(ts, CONTROL_X, y, CONTROL_W, h, sel, enable_press, enable_cb, enable_input, NULL);
        break;
    case ROW_RESET:
        GUI_CreateButtonPlateText(&objs->button[relrow], CONTROL_X, y, CONTROL_W, h, &Display.font[BUTTON_FONT],
                                  reset_text_cb, reset_press, NULL);
        break;
    case ROW_RATE:
        GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, font, NULL, NULL, "Rate");
        GUI_CreateTextSelectPlate(ts, CONTROL_X, y, CONTROL_W, h, sel, NULL, rate_cb, NULL);
        break;
    case ROW_SELECT:
        GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, font, NULL, NULL, "Select");
        GUI_CreateTextSelectPlate(ts, CONTROL_X, y, CONTROL_W, h, sel, select_press, select_cb, NULL);
        break;
    default: {
        // The value number itself travels in the data pointer, and the callbacks cast it back; it
        // is never dereferenced.
        const void *idx = (const void *)(uintptr_t)value_of_row(absrow);
        GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, font, source_name_cb, NULL, idx);
        GUI_CreateButtonPlateText(&objs->button[relrow], CONTROL_X, y, CONTROL_W, h, &Display.font[BUTTON_FONT],
                                  value_text_cb, value_press, idx);
        break;
    }
    }
    return 1;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS)
        return NULL;
    int absrow = GUI_ScrollableCurrentRow(&objs->scrollable) + relrow;
    // The reset and value rows are buttons and the other three are text selectors, matching what
    // row_cb created in that slot.
    return absrow == ROW_RESET || absrow >= ROW_FIRST_VALUE ? &objs->button[relrow].header
                                                            : &objs->value[relrow].header;
}

void PAGE_DatalogInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    dp->select_all = 0;
    PAGE_SetActionCB(PAGE_ExitToMenuCB);
    struct LabelDesc desc = Display.font[DEFAULT_FONT];
    desc.style = STYLE_UNDERLINE;
    // Set before the label is created, as remaining_cb prints this stored number rather than
    // asking the logger.
    dp->remaining = DATALOG_Remaining();
    dp->next_check = CLOCK_getms() + REFRESH_MS;
    GUI_CreateLabelBox(&objs->remaining, 0, 0, LCD_WIDTH - 1, Display.metrics.line_height, &desc, remaining_cb,
                       NULL, NULL);
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         (u8)num_rows(), row_cb, getobj_cb, NULL, NULL);
    // Returns to the row saved by PAGE_DatalogExit; without an object for it, no selection is
    // forced.
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_DatalogEvent(void)
{
    u32 now = CLOCK_getms();
    // The signed difference stays right when the millisecond counter wraps. The next check is
    // counted from now, so a late call does not cause a run of catch-up checks.
    if ((s32)(now - dp->next_check) < 0)
        return;
    dp->next_check = now + REFRESH_MS;
    if (DATALOG_Remaining() != dp->remaining)
        show_remaining();
}

void PAGE_DatalogExit(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // Saved only when something is selected; otherwise the row of the earlier visit is kept.
    if (obj)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}
