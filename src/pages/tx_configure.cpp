// The transmitter settings page ("Configure"): stick mode, buzzer, alarms, screen, dimmer, countdown
// alerts and telemetry units, each written into Transmitter as it changes (backlight, contrast and
// volume also take effect at once), and the stick calibration with its three screens.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "services/music.h"
#include "services/timer.h"
#include "protocol/protocol.h"

static struct tx_configure_obj *const objs = &gui_objs.u.tx_configure;
static struct tx_configure_page *const cp = &pagemem.tx_configure_page;

// Calibration states: centring, moving to the extremes, done, then accepted or cancelled.
enum { CAL_CENTER = 0, CAL_EXTREMES, CAL_DONE, CAL_ACCEPT, CAL_CANCEL };
static u8 calibrate_state;
static u16 current_selected;
static const char *calibrate_text;

#define CALIBRATE_REQUEST 2
#define CONTROL_X 68
#define CONTROL_END 123

// The rows of the list, in order.
enum {
    ROW_MODE, ROW_CALIBRATE,
    ROW_VOLUME, ROW_VIBRATION, ROW_POWER_ALARM, ROW_BATT_ALARM, ROW_ALARM_INTERVAL, ROW_SHUTDOWN_ALERT,
    ROW_BACKLIGHT, ROW_CONTRAST, ROW_DIMMER_TIME, ROW_DIMMER_TARGET,
    ROW_PREALERT_TIME, ROW_PREALERT_INTERVAL, ROW_TIMEUP_INTERVAL,
    ROW_TEMPERATURE, ROW_LENGTH,
    NUM_ROWS
};

struct row {                    // no pointers: the table stays constant data in any build
    char section[19];           // title of the section the row begins, or ""
    char label[15];
    u8 x;                       // left edge of the control
};

static const struct row rows[NUM_ROWS] = {
    {"Generic settings", "Stick mode", CONTROL_X},
    {"", "Sticks", CONTROL_X},
    {"Buzz settings", "Buzz volume", CONTROL_X},
    {"", "Vibration", CONTROL_X},
    {"", "PwrOn alarm", CONTROL_X},
    {"", "Batt alarm", CONTROL_X},
    {"", "Alarm intvl", CONTROL_X},
    {"", "PwrDn alert", CONTROL_X},
    {"LCD settings", "Backlight", CONTROL_X},
    {"", "Contrast", CONTROL_X},
    {"", "Dimmer time", 83},
    {"", "Dimmer target", 78},
    {"Timer settings", "Prealert time", 78},
    {"", "Prealert intvl", 83},
    {"", "Timeup intvl", 83},
    {"Telemetry settings", "Temperature", CONTROL_X},
    {"", "Length", CONTROL_X},
};

static const char *off_or_number(int value)
{
    if (value == 0)
        return "Off";
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", value);
    return tempstring;
}

static const char *off_or_time(u32 ms)
{
    if (ms == 0)
        return "Off";
    return TIMER_SetString(tempstring, (s32)ms);
}

// Steps a value held in seconds (or minutes) and stored scaled by `scale`; returns 1 when it changed.
static int step_scaled(u32 *stored, u32 scale, int max, int dir, int step, int bigstep)
{
    if (dir == 0)
        return 0;
    int changed;
    int v = GUI_TextSelectHelper((int)(*stored / scale), 0, max, dir, step, bigstep, &changed);
    *stored = (u32)v * scale;
    return changed;
}

// The same for the 16-bit countdown intervals (0..60 s, stored in ms).
static int step_scaled16(u16 *stored, int dir, int step, int bigstep)
{
    u32 v = *stored;
    int changed = step_scaled(&v, 1000, 60, dir, step, bigstep);
    *stored = (u16)v;
    return changed;
}

static int step_u8(u8 *value, int min, int max, int dir, int step, int bigstep)
{
    if (dir == 0)
        return 0;
    int changed;
    *value = (u8)GUI_TextSelectHelper(*value, min, max, dir, step, bigstep, &changed);
    return changed;
}

static int toggle_bit(u8 *flags, u8 bit, int dir)
{
    u8 old = *flags;
    if (dir > 0)
        *flags |= bit;
    else if (dir < 0)
        *flags &= (u8)~bit;
    return *flags != old;
}

static struct guiTextSelect *target_select(void);

// The value callback of every text selector: steps the row's setting by dir and returns its text.
// A plain read (dir 0) never writes: the helper would round a value from the file to its step.
static const char *value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int row = (int)(intptr_t)data;
    struct Transmitter *t = &Transmitter;
    switch (row) {
    case ROW_MODE: {
        int changed;
        if (dir)
            t->mode = (u32)GUI_TextSelectHelper((int)t->mode, 1, 4, dir, 1, 1, &changed);
        tfp_snprintf(tempstring, sizeof(tempstring), "Mode %d", (int)t->mode);
        return tempstring;
    }
    case ROW_VOLUME:
        if (step_u8(&t->volume, 0, 10, dir, 1, 1))
            MUSIC_Play(MUSIC_VOLUME);
        return off_or_number(t->volume);
    case ROW_VIBRATION:
        step_u8(&t->vibration, 0, 1, dir, 1, 1);
        return t->vibration ? "On" : "Off";
    case ROW_POWER_ALARM:
        step_u8(&t->power_alarm, 0, 60, dir, 1, 5);
        if (t->power_alarm == 0)
            return "Off";
        tfp_snprintf(tempstring, sizeof(tempstring), "%2dmn", t->power_alarm);
        return tempstring;
    case ROW_BATT_ALARM: {
        int changed;
        if (dir)
            t->batt_alarm = (u16)GUI_TextSelectHelper(t->batt_alarm, 3300, 9000, dir, 10, 500, &changed);
        tfp_snprintf(tempstring, sizeof(tempstring), "%2d.%02dV", t->batt_alarm / 1000, (t->batt_alarm % 1000) / 10);
        return tempstring;
    }
    case ROW_ALARM_INTERVAL: {
        int changed;
        if (dir)
            t->batt_warning_interval = (u16)GUI_TextSelectHelper(t->batt_warning_interval, 0, 60, dir, 5, 30, &changed);
        return off_or_time(t->batt_warning_interval * 1000u);
    }
    case ROW_SHUTDOWN_ALERT:
        step_u8(&t->music_shutdown, 0, 1, dir, 1, 1);
        return t->music_shutdown ? "On" : "Off";
    case ROW_BACKLIGHT:
        if (step_u8(&t->brightness, 0, 10, dir, 1, 1))
            BACKLIGHT_Brightness(t->brightness);
        return off_or_number(t->brightness);
    case ROW_CONTRAST:
        if (step_u8(&t->contrast, 0, 10, dir, 1, 1))
            LCD_Contrast(t->contrast);
        return off_or_number(t->contrast);
    case ROW_DIMMER_TIME:
        if (step_scaled(&t->auto_dimmer.timer, 1000, 120, dir, 5, 10)) {
            struct guiTextSelect *target = target_select();
            if (target)
                GUI_TextSelectEnable(target, t->auto_dimmer.timer != 0);
        }
        return off_or_time(t->auto_dimmer.timer);
    case ROW_DIMMER_TARGET:
        if (t->auto_dimmer.timer != 0)
            step_u8(&t->auto_dimmer.dimvalue, 0, 10, dir, 1, 1);
        return off_or_number(t->auto_dimmer.dimvalue);
    case ROW_PREALERT_TIME:
        step_scaled(&t->countdown_timer_settings.prealerttime, 1000, 60, dir, 5, 10);
        return off_or_time(t->countdown_timer_settings.prealerttime);
    case ROW_PREALERT_INTERVAL:
        step_scaled16(&t->countdown_timer_settings.prealertinterval, dir, 1, 5);
        return off_or_number(t->countdown_timer_settings.prealertinterval / 1000);
    case ROW_TIMEUP_INTERVAL:
        step_scaled16(&t->countdown_timer_settings.timeupinterval, dir, 1, 5);
        return off_or_number(t->countdown_timer_settings.timeupinterval / 1000);
    case ROW_TEMPERATURE:
        toggle_bit(&t->telem_units, TEMP_FAHRENHEIT, dir);
        return (t->telem_units & TEMP_FAHRENHEIT) ? "Fahren" : "Celsius";
    case ROW_LENGTH:
        toggle_bit(&t->telem_units, LENGTH_FEET, dir);
        return (t->telem_units & LENGTH_FEET) ? "Foot" : "Meter";
    default:
        return "";
    }
}

static const char *calibrate_label_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return "Calibrate";
}

static void calibrate_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    cp->calibrate = CALIBRATE_REQUEST;
    calibrate_state = CAL_CENTER;
}

static int size_cb(int absrow, void *data)
{
    (void)data;
    return absrow >= 0 && absrow < NUM_ROWS && rows[absrow].section[0] ? 2 : 1;
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (absrow < 0 || absrow >= NUM_ROWS || relrow >= PAGE_LIST_ROWS)
        return 0;
    const struct row *r = &rows[absrow];
    u8 h = Display.metrics.line_height;
    if (r->section[0]) {
        struct LabelDesc title = Display.font[SECTION_FONT];
        title.style = STYLE_UNDERLINE;
        GUI_CreateLabelBox(&objs->title[relrow], 0, y, 0, h, &title, NULL, NULL, r->section);
        y += Display.metrics.line_space;
    }
    GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, &Display.font[DEFAULT_FONT], NULL, NULL, r->label);
    u16 w = (u16)(CONTROL_END - r->x);
    if (absrow == ROW_CALIBRATE) {
        GUI_CreateButtonPlateText(&objs->button[relrow], r->x, y, w, h, &Display.font[BUTTON_FONT],
                                  calibrate_label_cb, calibrate_press, NULL);
        return 1;
    }
    GUI_CreateTextSelectPlate(&objs->value[relrow], r->x, y, w, h, &Display.font[TEXTSEL_FONT], NULL, value_cb,
                              (void *)(intptr_t)absrow);
    if (absrow == ROW_DIMMER_TARGET)
        GUI_TextSelectEnable(&objs->value[relrow], Transmitter.auto_dimmer.timer != 0);
    return 1;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS)
        return NULL;
    int absrow = GUI_ScrollableCurrentRow(&objs->scrollable) + relrow;
    return absrow == ROW_CALIBRATE ? &objs->button[relrow].header : &objs->value[relrow].header;
}

// The "Dimmer target" selector when its row is in view, else NULL.
static struct guiTextSelect *target_select(void)
{
    int rel = ROW_DIMMER_TARGET - GUI_ScrollableCurrentRow(&objs->scrollable);
    if (rel < 0 || rel >= GUI_ScrollableVisibleRows(&objs->scrollable))
        return NULL;
    return &objs->value[rel];
}

void PAGE_TxConfigureInit(int page)
{
    (void)page;
    cp->calibrate = 0;
    PAGE_SetActionCB(PAGE_ExitToMenuCB);
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader("Configure");
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         NUM_ROWS, row_cb, getobj_cb, size_cb, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_TxConfigureExit(void)
{
    struct guiObject *obj = GUI_GetSelected();
    if (obj && objs->scrollable.header.Type == Scrollable)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}

// ---- Stick calibration ----

// The raw reading of stick i (1..4) as an unsigned count with the centre at 0x8000, the form the
// calibration record keeps: the emulated sticks read on the signed channel scale, and an unsigned
// count keeps the order of the readings, so the minimum and maximum stay meaningful.
static u16 raw_stick(int i)
{
    s32 v = CHAN_ReadRawInput(i) + 0x8000;
    return (u16)(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

static const char *calibrate_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return calibrate_text;
}

static void show_calibrate_text(const char *text)
{
    calibrate_text = text;
    GUI_Redraw(&objs->msg.header);
}

static unsigned calibrate_action_cb(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & BUTTON_PRESS))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        calibrate_state = calibrate_state == CAL_DONE ? CAL_ACCEPT : CAL_CANCEL;
        return 1;
    }
    if (buttons != BUTTON_MASK(BUT_ENTER))
        return 0;
    switch (calibrate_state) {
    case CAL_CENTER:
        for (int i = 0; i < NUM_STICKS; i++) {
            Transmitter.calibration[i].max = 0;
            Transmitter.calibration[i].min = 0xFFFF;
            Transmitter.calibration[i].zero = raw_stick(i + 1);
        }
        show_calibrate_text("Move sticks and knobs\nto max & min positions\nthen press ENT");
        calibrate_state = CAL_EXTREMES;
        break;
    case CAL_EXTREMES:
        GUI_DrawBackground(0, 0, LCD_WIDTH, LCD_HEIGHT);
        show_calibrate_text("Calibration done.\n \nPress ENT.");
        calibrate_state = CAL_DONE;
        break;
    case CAL_DONE:
        calibrate_state = CAL_ACCEPT;
        break;
    }
    return 1;
}

// Runs the calibration screens in a loop of its own until they are accepted or cancelled; the main
// loop waits meanwhile, the mixer keeps running on its timer. Rebuilds the page at the end. The power
// key cancels and hands the power-off back to the main loop, which saves what changed before.
static void calibrate_sticks(void)
{
    PROTOCOL_DeInit();
    PAGE_SetModal(1);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(calibrate_action_cb);
    calibrate_text = "Center all \nsticks and knobs\nthen press ENT";
    GUI_CreateLabelBox(&objs->msg, 1, 0, 0, 0, &labelDesc, calibrate_text_cb, NULL, NULL);
    for (int i = 0; i < NUM_STICKS; i++)
        cp->calibration[i] = Transmitter.calibration[i];
    while (calibrate_state != CAL_ACCEPT && calibrate_state != CAL_CANCEL) {
        CLOCK_ResetWatchdog();
        if (PWR_CheckPowerSwitch()) {
            calibrate_state = CAL_CANCEL;
            break;
        }
        if (priority_ready & MEDIUM_PRIORITY) {
            BUTTON_Handler();
            __atomic_fetch_and(&priority_ready, (u8)~MEDIUM_PRIORITY, __ATOMIC_RELAXED);
        }
        if (priority_ready & LOW_PRIORITY) {
            GUI_RefreshScreen();
            __atomic_store_n(&priority_ready, (u8)0, __ATOMIC_RELAXED);
        }
        for (int i = 0; i < NUM_STICKS; i++) {
            struct StickCalibration *c = &Transmitter.calibration[i];
            u16 v = raw_stick(i + 1);
            if (v > c->max)
                c->max = v;
            else if (v < c->min)
                c->min = v;
        }
        if (!priority_ready)
            PWR_Sleep();
    }
    if (calibrate_state == CAL_CANCEL) {
        for (int i = 0; i < NUM_STICKS; i++)
            Transmitter.calibration[i] = cp->calibration[i];
    }
    PAGE_SetActionCB(NULL);
    PROTOCOL_Init(0);
    PAGE_SetModal(0);
    PAGE_TxConfigureInit(0);
}

void PAGE_TxConfigureEvent(void)
{
    if (cp->calibrate == CALIBRATE_REQUEST)
        calibrate_sticks();
}
