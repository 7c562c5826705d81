// The "Timers" page (one timer per screen: type, switch, reset switch, countdown start) and the
// "Set permanent timer" page. They edit Model.timer; the timers themselves run in services/timer.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer_standard.h"
#include "services/timer.h"

// Edits timer settings directly in Model.timer. On the first page a scrollable shows one timer at
// a time: row_cb creates the controls for all timer types, and update_visibility hides those that
// the type and mixer mode do not use. The control callbacks get the timer index as their data
// pointer and call TIMER_Reset when a setting changes. The second page keeps its working values in
// sp, computes a new time when the mode field is pressed and writes it to the timer on Exit. The
// first page remembers its selection, so returning from the second lands on the same control.
#define LABEL_W 55
#define CTRL_X 55
#define CTRL_W 65
#define BUTTON_X 58
#define BUTTON_W 59
#define START_LABEL_W 50
#define MAX_COUNTDOWN 5940      // seconds (99 minutes)
#define MAX_PERMANENT 360000000 // ms (100 hours)

static struct timer_obj *const tobjs = &gui_objs.u.timer;
static struct settimer_obj *const sobjs = &gui_objs.u.settimer;
static struct settimer_page *const sp = &pagemem.settimer_page;
// Offset of the selected control within the scrollable, kept while the page is closed.
// PAGE_TimerReset sets it back to the start.
static u16 current_selected;
// One buffer serves both source selectors, so a returned name holds only until the next
// source_text call.
static char namebuf[INPUT_NAME_SIZE];

// Indexed by timer type, so the order must follow the TIMER_ constants. The longest name,
// "cntdn-prop", fills its 11 bytes with the terminator.
static const char type_names[TIMER_LAST][11] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop",
                                                    "permanent"};

static unsigned timer_of(const void *data)
{
    return (unsigned)(uintptr_t)data;
}

// Carries the index in the pointer itself. Timer 0 becomes a null pointer, so the callbacks must
// not take null data as missing.
static void *timer_data(unsigned idx)
{
    return (void *)(uintptr_t)idx;
}

static u8 is_standard(void)
{
    return Model.mixer_mode == MIXERMODE_STANDARD;
}

// Works on a copy, so the shared labelDesc keeps its own style.
static struct LabelDesc left_desc(void)
{
    struct LabelDesc desc = labelDesc;
    desc.style = STYLE_LEFT;
    return desc;
}

// Hidden controls also lose their selectable state, which is what getobj_cb goes by. Labels pass 0
// for selectable and have that state left alone.
static void show(struct guiObject *obj, u8 shown, u8 selectable)
{
    GUI_SetHidden(obj, shown ? 0 : 1);
    if (selectable)
        GUI_SetSelectable(obj, shown);
}

// Returns the col-th selectable control from top to bottom, or NULL past the last. For a stopwatch
// in advanced mode these are type, src and resetsrc: col 2 gives resetsrc and col 3 gives NULL.
// One timer fills the view, so relative rows other than 0 have no controls.
static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow != 0)
        return NULL;
    struct guiObject *order[] = {&tobjs->type.header, &tobjs->src.header, &tobjs->reset_perm.header,
                                 &tobjs->resetsrc.header, &tobjs->start.header, &tobjs->set_perm.header};
    for (struct guiObject *o : order) {
        if (!GUI_IsSelectable(o))
            continue;
        if (col-- == 0)
            return o;
    }
    return NULL;
}

// Shows the controls that the timer's type and the mixer mode use, and hides the others.
static void update_visibility(unsigned idx)
{
    u32 type = Model.timer[idx].type;
    // perm and countdown exclude each other. Controls that share a place on the screen rely on
    // this never to be visible together.
    u8 perm = type == TIMER_PERMANENT;
    u8 countdown = type == TIMER_COUNTDOWN || type == TIMER_COUNTDOWN_PROP;
    u8 advanced = !is_standard();
    show(&tobjs->reset_label.header, perm, 0);
    show(&tobjs->reset_perm.header, perm, 1);
    show(&tobjs->resetsw_label.header, advanced && !perm, 0);
    show(&tobjs->resetsrc.header, advanced && !perm, 1);
    show(&tobjs->start_label.header, countdown, 0);
    show(&tobjs->start.header, countdown, 1);
    show(&tobjs->set_perm.header, perm, 1);
    // The label says "Control" or "Switch" depending on the type, which may just have changed.
    GUI_Redraw(&tobjs->switch_label.header);
    // The list counts each row's selectable controls when it creates the row; the one row in view
    // has just gained or lost some, so that Up and Down step over the right number at its ends.
    int count = 0;
    // Has to follow the show calls, since getobj_cb reads the states they set. Changing an
    // advanced-mode stopwatch to a countdown raises the count from 3 to 4.
    while (getobj_cb(0, count, NULL))
        count++;
    tobjs->scrollable.row_selectable[0] = (u8)count;
    tobjs->scrollable.num_selectable = (u8)count;
}

static const char *name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return TIMER_Name(tempstring, timer_of(data));
}

static const char *switch_label_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    u32 type = Model.timer[timer_of(data)].type;
    return type == TIMER_STOPWATCH_PROP || type == TIMER_COUNTDOWN_PROP ? "Control" : "Switch";
}

static void set_type(unsigned idx, u32 type)
{
    // Choosing the same type again must not reset a running timer.
    if (Model.timer[idx].type == type)
        return;
    // Stored before update_visibility, which reads the type back from the model.
    Model.timer[idx].type = type;
    TIMER_Reset(idx);
    update_visibility(idx);
}

static const char *type_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    unsigned idx = timer_of(data);
    int changed = 0;
    // A stored type outside the table is taken as a stopwatch. The comparison below then writes
    // the repaired type to the model, even when dir is 0.
    u32 type = Model.timer[idx].type < TIMER_LAST ? Model.timer[idx].type : (u32)TIMER_STOPWATCH;
    type = (u32)GUI_TextSelectHelper((int)type, 0, TIMER_LAST - 1, dir, 1, 1, &changed);
    if (changed || type != Model.timer[idx].type)
        set_type(idx, type);
    return type_names[type];
}

static void type_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    unsigned idx = timer_of(data);
    u32 type = Model.timer[idx].type;
    // Steps through the types and wraps: after permanent, the last one, comes stopwatch.
    set_type(idx, type + 1 < TIMER_LAST ? type + 1 : (u32)TIMER_STOPWATCH);
}

// The source of a standard-mode helicopter timer is none or the throttle channel chosen by the
// standard mixer; the selector steps between the two and keeps the inversion bit.
static u8 step_std_source(u8 src, int dir)
{
    u8 thr = (u8)(NUM_SOURCE_OUT_START + mapped_std_channels.throttle);
    u8 num = SRC_NUM(src);
    // Any source other than the throttle steps up to the throttle, and any other than none steps
    // down to none. Further steps the same way change nothing.
    if (dir > 0 && num != thr)
        num = thr;
    else if (dir < 0 && num != 0)
        num = 0;
    return (u8)(num | (src & SRC_INV_MASK));
}

static u8 std_heli(void)
{
    return is_standard() && Model.type == MODELTYPE_HELI;
}

static const char *source_text(u8 src)
{
    return INPUT_SourceName(namebuf, src);
}

static const char *src_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    unsigned idx = timer_of(data);
    struct Timer *t = &Model.timer[idx];
    // With dir 0 the callback just supplies the text and leaves the model alone.
    if (dir) {
        u8 old = t->src;
        if (std_heli())
            t->src = step_std_source(t->src, dir);
        else
            t->src = (u8)INPUT_SelectSource(t->src, dir, NULL);
        // A step that leaves the source as it was, for instance at the end of the range, keeps the
        // timer's time.
        if (t->src != old)
            TIMER_Reset(idx);
    }
    return source_text(t->src);
}

static const char *resetsrc_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    unsigned idx = timer_of(data);
    struct Timer *t = &Model.timer[idx];
    if (dir) {
        u8 old = t->resetsrc;
        t->resetsrc = (u8)INPUT_SelectSource(t->resetsrc, dir, NULL);
        if (t->resetsrc != old)
            TIMER_Reset(idx);
    }
    return source_text(t->resetsrc);
}

static void toggle_inverted(u8 *src, unsigned idx)
{
    // Without a source there is nothing to invert, and the timer is not reset either.
    if (!SRC_NUM(*src))
        return;
    *src ^= SRC_INV_MASK;
    TIMER_Reset(idx);
}

static void src_press_cb(struct guiObject *obj, void *data)
{
    toggle_inverted(&Model.timer[timer_of(data)].src, timer_of(data));
    GUI_Redraw(obj);
}

static void resetsrc_press_cb(struct guiObject *obj, void *data)
{
    toggle_inverted(&Model.timer[timer_of(data)].resetsrc, timer_of(data));
    GUI_Redraw(obj);
}

// A moved stick or switch becomes the selected source.
static void src_input_cb(struct guiObject *obj, int src, int value, void *data)
{
    (void)obj;
    (void)value;
    unsigned idx = timer_of(data);
    // A standard-mode helicopter may have no source but none or the throttle, so moved inputs are
    // ignored here.
    if (std_heli())
        return;
    u8 changed = 0;
    Model.timer[idx].src = (u8)INPUT_SelectInput(Model.timer[idx].src, (unsigned)src, &changed);
    if (changed)
        TIMER_Reset(idx);
}

static void resetsrc_input_cb(struct guiObject *obj, int src, int value, void *data)
{
    (void)obj;
    (void)value;
    unsigned idx = timer_of(data);
    u8 changed = 0;
    Model.timer[idx].resetsrc = (u8)INPUT_SelectInput(Model.timer[idx].resetsrc, (unsigned)src, &changed);
    if (changed)
        TIMER_Reset(idx);
}

static const char *start_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    unsigned idx = timer_of(data);
    struct Timer *t = &Model.timer[idx];
    int changed = 0;
    // The time is held in seconds; the maximum of 5940 fits the u16 field.
    t->time = (u16)GUI_TextSelectHelper(t->time, 0, MAX_COUNTDOWN, dir, 5, 30, &changed);
    if (changed)
        TIMER_Reset(idx);
    // TIMER_SetString takes milliseconds: a start of 90 seconds is passed as 90000.
    return TIMER_SetString(tempstring, (s32)t->time * 1000);
}

static const char *perm_value_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    // Shows the value stored in the model, not one read from the running timer.
    return TIMER_SetString(tempstring, Model.timer[timer_of(data)].val);
}

static const char *set_to_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return "Set to";
}

static void remember_row(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // A selection outside this list leaves the remembered offset unchanged.
    if (obj && GUI_FindScrollableParent(obj) == &tobjs->scrollable)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&tobjs->scrollable, obj);
}

static void reset_perm_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    PAGE_ShowResetPermTimerDialog(NULL, (int)timer_of(data));
}

static void set_perm_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    // The selection has to be read before the page change, while this page's controls still exist.
    remember_row();
    // The timer index travels as the page argument and arrives in PAGE_SetTimerInit.
    PAGE_ChangeByID(PAGEID_SETTIMER, (s8)timer_of(data));
}

// Creates the controls of all types, several of them at the same place, and lets update_visibility
// choose. A later change of type then needs no new objects. The returned count tells the list how
// many controls can be selected.
static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow > 0 || absrow >= NUM_TIMERS)
        return 0;
    unsigned idx = (unsigned)absrow;
    void *d = timer_data(idx);
    u8 h = Display.metrics.line_height;
    u8 ls = Display.metrics.line_space;
    struct LabelDesc desc = left_desc();
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    const struct LabelDesc *but = &Display.font[BUTTON_FONT];
    int line3 = y + 2 * ls;
    // Standard mode has no reset switch, so the start time moves up to the third line. Otherwise
    // that line holds "Reset sw" and the start time takes the fourth.
    int start_line = is_standard() ? line3 : y + 3 * ls;

    GUI_CreateLabelBox(&tobjs->name, 0, y, LABEL_W, h, &desc, name_cb, NULL, d);
    GUI_CreateTextSelectPlate(&tobjs->type, CTRL_X, y, CTRL_W, h, sel, type_press_cb, type_cb, d);
    GUI_CreateLabelBox(&tobjs->switch_label, 0, y + ls, LABEL_W, h, &desc, switch_label_cb, NULL, d);
    GUI_CreateTextSourcePlate(&tobjs->src, CTRL_X, y + ls, CTRL_W, h, sel, src_press_cb, src_cb, src_input_cb, d);
    GUI_CreateLabelBox(&tobjs->reset_label, 0, line3, LABEL_W, h, &desc, NULL, NULL, "Reset");
    GUI_CreateButtonPlateText(&tobjs->reset_perm, BUTTON_X, line3, BUTTON_W, h, but, perm_value_cb, reset_perm_cb, d);
    GUI_CreateLabelBox(&tobjs->resetsw_label, 0, line3, LABEL_W, h, &desc, NULL, NULL, "Reset sw");
    GUI_CreateTextSourcePlate(&tobjs->resetsrc, CTRL_X, line3, CTRL_W, h, sel, resetsrc_press_cb, resetsrc_cb,
                              resetsrc_input_cb, d);
    GUI_CreateLabelBox(&tobjs->start_label, 0, start_line, START_LABEL_W, h, &desc, NULL, NULL, "Start");
    GUI_CreateTextSelectPlate(&tobjs->start, CTRL_X, start_line, CTRL_W, h, sel, NULL, start_cb, d);
    GUI_CreateButtonPlateText(&tobjs->set_perm, BUTTON_X, y + 3 * ls, BUTTON_W, h, but, set_to_cb, set_perm_cb, d);
    update_visibility(idx);
    int count = 0;
    while (getobj_cb(0, count, NULL))
        count++;
    return count;
}

void PAGE_TimerInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_TIMER));
    PAGE_SetActionCB(PAGE_ExitToMenuCB);
    u8 top = Display.metrics.header_height;
    // The row height equals the height of the view, which is what puts exactly one timer on the
    // screen.
    GUI_CreateScrollable(&tobjs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, (u8)(LCD_HEIGHT - top),
                         NUM_TIMERS, row_cb, getobj_cb, NULL, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&tobjs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void TIMERPAGE_Show(int page)
{
    PAGE_TimerInit(page);
}

void PAGE_TimerEvent(void) {}

void PAGE_TimerReset(void)
{
    current_selected = 0;
}

void PAGE_TimerExit(void)
{
    remember_row();
}

// ---- "Set permanent timer" ----

static const char unit_names[3][7] = {"Second", "Minute", "Hour"};
// Indexed like unit_names and sp->amount: 0 seconds, 1 minutes, 2 hours.
static const u8 unit_max[3] = {59, 59, 99};

// 1 hour, 2 minutes and 3 seconds give 3600000 + 120000 + 3000 = 3723000. The largest entry,
// 99:59:59, is 359999000, which fits s32 and stays below MAX_PERMANENT.
static s32 entered_ms(void)
{
    return (s32)sp->amount[2] * 3600000 + (s32)sp->amount[1] * 60000 + (s32)sp->amount[0] * 1000;
}

static const char *current_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return TIMER_SetString(tempstring, sp->current);
}

static const char *entered_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return TIMER_SetString(tempstring, entered_ms());
}

static const char *result_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return TIMER_SetString(tempstring, sp->new_value);
}

static const char *unit_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed = 0;
    sp->unit = (u8)GUI_TextSelectHelper(sp->unit, 0, 2, dir, 1, 1, &changed);
    // The amount field shows the number of the chosen unit, so it changes with the unit. The
    // numbers of the other units are kept.
    if (changed)
        GUI_Redraw(&sobjs->amount.header);
    return unit_names[sp->unit];
}

static const char *amount_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed = 0;
    u8 *v = &sp->amount[sp->unit];
    *v = (u8)GUI_TextSelectHelper(*v, 0, unit_max[sp->unit], dir, 1, 10, &changed);
    if (changed)
        GUI_Redraw(&sobjs->entered.header);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *v);
    return tempstring;
}

static const char *mode_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    // Only switches between the two modes; the result stays as it is until the field is pressed.
    sp->add = (u8)GUI_TextSelectHelper(sp->add, 0, 1, dir, 1, 1, NULL);
    return sp->add ? "Add" : "Set";
}

// Computes the new value from the entered time; beyond 100 hours it starts again at 0.
static void mode_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    // Held in 64 bits so that adding the current value cannot overflow before the range check.
    s64 value = entered_ms();
    // Adds to the value read when the page opened, not to the last result, so pressing again does
    // not add up.
    if (sp->add)
        value += sp->current;
    // Exactly 360000000 is still accepted. A current value of 359000000 plus one hour is
    // 362600000, which becomes 0.
    sp->new_value = value > MAX_PERMANENT || value < 0 ? 0 : (s32)value;
    GUI_Redraw(&sobjs->result.header);
}

static unsigned settimer_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        // Exit is what saves: the running timer and the model get the same value. If the mode
        // field was never pressed, that is the value read when the page opened.
        TIMER_SetValue(sp->timer, sp->new_value);
        Model.timer[sp->timer].val = sp->new_value;
        PAGE_ChangeByID(PAGEID_TIMER, -1);
        return 1;
    }
    return 0;
}

void PAGE_SetTimerInit(int page)
{
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    struct settimer_page zero = {};
    *sp = zero;
    // An argument outside the timers selects timer 0, so the index is valid for the rest of the
    // page.
    sp->timer = page >= 0 && page < NUM_TIMERS ? (u8)page : 0;
    sp->current = TIMER_GetValue(sp->timer);
    // Gives Exit a value to write before a result has been computed.
    sp->new_value = sp->current;
    sp->add = 1;
    sp->unit = 2;
    PAGE_SetActionCB(settimer_action);
    static char title[40];
    // Timers are numbered from 1 in the title, from 0 in the code.
    tfp_snprintf(title, sizeof(title), "%s %d", PAGE_GetName(PAGEID_SETTIMER), sp->timer + 1);
    PAGE_ShowHeader(title);
    u8 h = Display.metrics.line_height;
    struct LabelDesc desc = left_desc();
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    GUI_CreateLabelBox(&sobjs->current, 75, h, 53, h, &desc, current_cb, NULL, NULL);
    GUI_CreateTextSelectPlate(&sobjs->unit, 0, 2 * h, 55, h, sel, NULL, unit_cb, NULL);
    GUI_CreateTextSelectPlate(&sobjs->amount, 75, 2 * h, 24, h, sel, NULL, amount_cb, NULL);
    GUI_CreateTextSelectPlate(&sobjs->mode, 0, 3 * h, 55, h, sel, mode_press_cb, mode_cb, NULL);
    GUI_CreateLabelBox(&sobjs->entered, 75, 3 * h, 53, h, &desc, entered_cb, NULL, NULL);
    GUI_CreateLabelBox(&sobjs->result, 75, 4 * h, 53, h, &desc, result_cb, NULL, NULL);
    GUI_SetSelected(&sobjs->unit.header);
}
