// The telemetry alarm page ("Telemetry config"): the model's six alarms, each a value, a direction
// (">" fires above the threshold, "<=" at or below it) and a threshold within the value's range.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "services/music.h"
#include "services/telemetry.h"

static struct telemconfig_obj *const objs = &gui_objs.u.telemconfig;
static u16 current_selected;
static u8 list_shown;
static char message[40];
static char value_text[24];

#define ROW_COUNT NUM_TELEM_ALARMS

// Whether id can take an alarm in the current kind (ids without a range cannot; 0 is "None").
static int can_alarm(int id)
{
    return id == 0 || TELEMETRY_GetMaxValue((unsigned)id) != 0;
}

// Steps the value id of an alarm, passing over ids that take no alarm; at the last id such a step
// turns back, so the selector never stops on one.
static int step_id(int id, int dir)
{
    int last = (int)TELEMETRY_GetNumTelemSrc();
    int changed;
    int next = GUI_TextSelectHelper(id, 0, last, dir, 1, 1, &changed);
    int step = dir > 0 ? 1 : -1;
    for (int guard = 0; guard <= 2 * last && !can_alarm(next); guard++) {
        if ((next == last && step > 0) || (next == 0 && step < 0))
            step = -step;
        next += step;
    }
    return can_alarm(next) ? next : id;
}

// The short and long steps of a threshold: by the value's range and, for wide ranges, by where the
// value stands (a value exactly at 1000 or 10000 takes the larger step up and the smaller one down).
static void threshold_steps(int id, s32 value, int dir, int *step, int *bigstep)
{
    s32 min = TELEMETRY_GetMinValue((unsigned)id);
    s32 max = TELEMETRY_GetMaxValue((unsigned)id);
    if (min >= 50) {
        *step = 50, *bigstep = 500;
    } else if (max < 1000) {
        *step = 1, *bigstep = 10;
    } else if (max < 10000) {
        *step = 10, *bigstep = 100;
    } else {
        s32 level = dir > 0 ? value : value - 1;
        if (level >= 10000)
            *step = 100, *bigstep = 1000;
        else if (level >= 1000)
            *step = 10, *bigstep = 100;
        else
            *step = 1, *bigstep = 10;
    }
}

static void clamp_threshold(int i)
{
    unsigned id = Model.telem_alarm[i];
    if (!id)
        return;
    s32 min = TELEMETRY_GetMinValue(id), max = TELEMETRY_GetMaxValue(id);
    s32 *v = &Model.telem_alarm_val[i];
    *v = *v < min ? min : *v > max ? max : *v;
}

static struct guiTextSelect *row_select(struct guiTextSelect *column, int i)
{
    int rel = i - GUI_ScrollableCurrentRow(&objs->scrollable);
    if (rel < 0 || rel >= GUI_ScrollableVisibleRows(&objs->scrollable))
        return NULL;
    return &column[rel];
}

static const char *name_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int i = (int)(intptr_t)data;
    if (dir) {
        int id = step_id(Model.telem_alarm[i], dir);
        if (id != Model.telem_alarm[i]) {
            Model.telem_alarm[i] = (u8)id;
            // A threshold never stands outside the range of the value it watches.
            clamp_threshold(i);
            struct guiTextSelect *value = row_select(objs->value, i);
            if (value) {
                GUI_TextSelectEnable(value, id != 0);
                GUI_Redraw(&value->header);
            }
        }
    }
    return TELEMETRY_ShortName(tempstring, Model.telem_alarm[i]);
}

static const char *gtlt_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int i = (int)(intptr_t)data;
    u8 bit = (u8)(1u << i);
    u8 old = Model.telem_flags;
    if (dir > 0)
        Model.telem_flags &= (u8)~bit;
    else if (dir < 0)
        Model.telem_flags |= bit;
    if (Model.telem_flags != old)
        TELEMETRY_ResetAlarm((unsigned)i);
    return (Model.telem_flags & bit) ? "<=" : ">";
}

static void gtlt_press(struct guiObject *obj, void *data)
{
    (void)obj;
    MUSIC_Play((u16)(MUSIC_TELEMALARM1 + (int)(intptr_t)data));
}

static const char *value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int i = (int)(intptr_t)data;
    unsigned id = Model.telem_alarm[i];
    if (!id)
        return "----";
    s32 *v = &Model.telem_alarm_val[i];
    if (dir) {
        int step, bigstep, changed;
        threshold_steps((int)id, *v, dir, &step, &bigstep);
        *v = GUI_TextSelectHelper(*v, TELEMETRY_GetMinValue(id), TELEMETRY_GetMaxValue(id), dir, step, bigstep,
                                  &changed);
    }
    return TELEMETRY_GetValueStrByValue(value_text, id, *v);
}

static const char *idx_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", (int)(intptr_t)data + 1);
    return tempstring;
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (absrow >= ROW_COUNT || relrow >= PAGE_LIST_ROWS)
        return 0;
    u8 h = Display.metrics.line_height;
    void *row = (void *)(intptr_t)absrow;
    struct LabelDesc tiny = Display.font[TINY_FONT];
    GUI_CreateLabelBox(&objs->idx[relrow], 0, y, 9, h, &tiny, idx_cb, NULL, row);
    GUI_CreateTextSelectPlate(&objs->name[relrow], 9, y, 46, h, &Display.font[TEXTSEL_FONT], NULL, name_cb, row);
    struct LabelDesc tiny_sel = Display.font[TEXTSEL_FONT];
    tiny_sel.font = Display.font[TINY_FONT].font;
    GUI_CreateTextSelectPlate(&objs->gtlt[relrow], 58, y, 21, h, &tiny_sel, gtlt_press, gtlt_cb, row);
    GUI_CreateTextSelectPlate(&objs->value[relrow], 82, y, 40, h, &Display.font[TEXTSEL_FONT], NULL, value_cb, row);
    GUI_TextSelectEnable(&objs->value[relrow], Model.telem_alarm[absrow] != 0);
    return 3;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS)
        return NULL;
    return col == 0 ? &objs->name[relrow].header : col == 1 ? &objs->gtlt[relrow].header
                                                            : &objs->value[relrow].header;
}

void PAGE_TelemconfigInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(PAGE_ExitToMenuCB);
    list_shown = 0;
    if (!PAGE_TelemStateCheck(message, sizeof(message))) {
        GUI_CreateLabelBox(&objs->msg, 20, 10, 0, 0, &Display.font[DEFAULT_FONT], NULL, NULL, message);
        return;
    }
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TELEMCFG));
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         ROW_COUNT, row_cb, getobj_cb, NULL, NULL);
    list_shown = 1;
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_TelemconfigEvent(void) {}

void PAGE_TelemconfigExit(void)
{
    struct guiObject *obj = GUI_GetSelected();
    if (list_shown && obj)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}
