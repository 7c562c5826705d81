// The main page: the model name and the model's layout of value boxes, channel bars, trim bars, switch
// icons, the model icon, the battery voltage and the transmit power. Each slow tick compares what every
// element would show with what it shows and marks only the changed objects for redrawing.
// Also the layout helpers that the config page and the layout editor share.
#include <stdint.h>
#include <string.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "screen/lcd_gfx.h"
#include "services/telemetry.h"
#include "services/timer.h"

// Each used layout element is tied together by one index: its entry in the model's list, its
// screen object and its cached value. PAGE_MainInit clears objects and cache, then walks the list,
// storing each value before creating the object that shows it. PAGE_MainEvent walks the same list
// with the same has_object test, recomputes each value and, where it differs, stores it and asks
// for a redraw. The text and bar callbacks then read mostly from the cache, so screen and
// comparison agree. Both walks stop at the first unused entry, so used entries must be packed at
// the front.
#define BATTERY_SCAN_MSEC 2000
#define BOX_SRC_TIMER_END 4         // box sources 1..4: timers
#define BOX_SRC_TELEM_END 32        // 5..32: telemetry values 1..28
#define BOX_SRC_CHAN_START 33       // 33..58: channels 1..26
#define BOX_SRC_END 58
#define TOGGLE_NONE -1              // cached toggle value: no icon shown

static struct main_obj *const objs = &gui_objs.u.mainpage;
static struct main_page *const mp = &pagemem.main_page;
// Clock time in milliseconds after which the battery is read again. It is compared through a
// signed difference, so it may wrap with the clock.
static u32 next_scan;

// ---- Layout helpers ----

static const char elem_names[ELEM_LAST][10] = {
    "Small-box", "Big-box", "Toggle", "Bargraph", "V-trim", "H-trim", "Model", "Battery", "TxPower",
};

// Width and height in pixels, indexed by element type like the names above; both tables must keep
// the order of the ELEM_ values. A bargraph, for example, is 4 wide and 24 high.
static const u8 elem_sizes[ELEM_LAST][2] = {
    {48, 10}, {48, 14}, {8, 11}, {4, 24}, {4, 49}, {49, 4}, {52, 36}, {26, 6}, {26, 6},
};

// Maps both box sizes to one group and both trim directions to another, so searching, counting and
// numbering treat each pair as one kind. Other types form a group of their own.
static unsigned group_of(unsigned type)
{
    if (type == ELEM_BIGBOX)
        return ELEM_SMALLBOX;
    if (type == ELEM_HTRIM)
        return ELEM_VTRIM;
    return type;
}

// The search includes start itself, so a caller going through a group passes the last result plus
// one. It ends at the first unused entry even if later entries are filled, and returns -1 when
// nothing matches.
int MAINPAGE_FindNextElem(unsigned type, int start)
{
    if (start < 0)
        start = 0;
    for (int i = start; i < NUM_ELEMS && ELEM_USED(Model.elem[i]); i++)
        if (group_of(Model.elem[i].type) == group_of(type))
            return i;
    return -1;
}

void GetElementSize(unsigned type, u16 *w, u16 *h)
{
    *w = type < ELEM_LAST ? elem_sizes[type][0] : 0;
    *h = type < ELEM_LAST ? elem_sizes[type][1] : 0;
}

// Cuts a size at the right and bottom screen edges: at x = LCD_WIDTH - 10 a width of 52 becomes
// 10. An origin already off the screen leaves the size alone, as there is no positive remainder to
// cut to.
void AdjustIconSize(u16 *x, u16 *y, u16 *w, u16 *h)
{
    if (*x < LCD_WIDTH && *w > LCD_WIDTH - *x)
        *w = LCD_WIDTH - *x;
    if (*y < LCD_HEIGHT && *h > LCD_HEIGHT - *y)
        *h = LCD_HEIGHT - *y;
}

// Returns 0 and leaves the outputs untouched for an unused entry or unknown type, so callers must
// test the result before using them.
int GetWidgetLoc(const struct LayoutElem *elem, u16 *x, u16 *y, u16 *w, u16 *h)
{
    if (!ELEM_USED(*elem) || elem->type >= ELEM_LAST)
        return 0;
    *x = elem->x;
    *y = elem->y;
    GetElementSize(elem->type, w, h);
    // A model with its own icon takes the image's real size; if the dimensions cannot be read, the
    // table's 52 by 36 stays. Either way the result is clipped to the screen.
    if (elem->type == ELEM_MODELICO && Model.icon[0]) {
        u16 iw, ih;
        if (LCD_ImageDimensions(Model.icon, &iw, &ih)) {
            *w = iw;
            *h = ih;
        }
        AdjustIconSize(x, y, w, h);
    }
    return 1;
}

const char *GetElemName(int type)
{
    return type >= 0 && type < ELEM_LAST ? elem_names[type] : "";
}

// Translates the box numbering into that of each module: box source 1 is timer 0, 5 is telemetry
// value 1, and 33 becomes NUM_SOURCE_OUT_START. The caller's buffer must hold at least
// INPUT_NAME_SIZE characters.
static const char *box_source_name(char *str, unsigned src, u8 real)
{
    if (src == 0)
        tfp_snprintf(str, INPUT_NAME_SIZE, "%s", "None");
    else if (src <= BOX_SRC_TIMER_END)
        TIMER_Name(str, src - 1);
    else if (src <= BOX_SRC_TELEM_END)
        TELEMETRY_Name(str, src - BOX_SRC_TIMER_END);
    else if (real)
        INPUT_SourceNameReal(str, src - (BOX_SRC_CHAN_START - NUM_SOURCE_OUT_START));
    else
        INPUT_SourceName(str, src - (BOX_SRC_CHAN_START - NUM_SOURCE_OUT_START));
    return str;
}

const char *GetBoxSource(char *str, unsigned src)
{
    return box_source_name(str, src, 0);
}

const char *GetBoxSourceReal(char *str, unsigned src)
{
    return box_source_name(str, src, 1);
}

// Counts the earlier entries of the same group. In the list small box, toggle, big box, index 2
// gives 1, and elem_rel_to_abs with either box type and 1 leads back to 2. An index outside the
// list gives 0.
int elem_abs_to_rel(int idx)
{
    if (idx < 0 || idx >= NUM_ELEMS)
        return 0;
    unsigned group = group_of(Model.elem[idx].type);
    int n = 0;
    for (int i = 0; i < idx; i++)
        if (group_of(Model.elem[i].type) == group)
            n++;
    return n;
}

// Steps through the group until n has counted down to zero. An n that is negative or past the last
// member gives -1.
int elem_rel_to_abs(unsigned type, int n)
{
    for (int i = MAINPAGE_FindNextElem(type, 0); i >= 0; i = MAINPAGE_FindNextElem(type, i + 1))
        if (n-- == 0)
            return i;
    return -1;
}

int elem_get_count(unsigned type)
{
    int n = 0;
    for (int i = MAINPAGE_FindNextElem(type, 0); i >= 0; i = MAINPAGE_FindNextElem(type, i + 1))
        n++;
    return n;
}

// ---- Element values ----

static s32 box_value(unsigned src)
{
    // The source must be at least 1, since 0 would wrap in the subtraction; has_object keeps such
    // boxes from reaching this point.
    if (src <= BOX_SRC_TIMER_END)
        return TIMER_GetValue(src - 1);
    if (src <= BOX_SRC_TELEM_END)
        return TELEMETRY_GetValue(src - BOX_SRC_TIMER_END);
    // Channel values use 10000 for 100 percent, so dividing by 100 gives whole percent. The
    // fraction is cut toward zero: 9999 shows as 99.
    return MIXER_GetChannel(src - BOX_SRC_CHAN_START, APPLY_SAFETY | APPLY_SCALAR) / 100;
}

static const struct LabelDesc *box_style(unsigned type, u8 negative)
{
    if (type == ELEM_BIGBOX)
        return &Display.font[negative ? BIGBOXNEG_FONT : BIGBOX_FONT];
    return &Display.font[negative ? SMALLBOXNEG_FONT : SMALLBOX_FONT];
}

static const char *box_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    // The callback data is the element index itself, cast to a pointer, not an address.
    int i = (int)(intptr_t)data;
    unsigned src = Model.elem[i].src;
    // Timers and channels are printed from the cache, so the text matches what the refresh last
    // compared.
    if (src <= BOX_SRC_TIMER_END)
        return TIMER_SetString(tempstring, mp->elem[i]);
    // Telemetry text is formatted from the live value instead; for these boxes the cache only
    // decides when to redraw.
    if (src <= BOX_SRC_TELEM_END)
        return TELEMETRY_GetValueStr(tempstring, src - BOX_SRC_TIMER_END);
    tfp_snprintf(tempstring, sizeof(tempstring), "%3d%%", (int)mp->elem[i]);
    return tempstring;
}

// Serves bars and trims alike, because both keep a value on the -10000 to 10000 scale in the
// cache.
static s32 bar_value_cb(void *data)
{
    return mp->elem[(intptr_t)data];
}

static s32 bar_value(unsigned src)
{
    // A bar's source is the channel index plus one, so 1 means channel 0, while a box refers to
    // that same channel as 33.
    return MIXER_GetChannel(src - 1, APPLY_SAFETY);
}

static s32 trim_value(unsigned src)
{
    // A trim without storage reads as 0, the middle of the bar. Otherwise each step counts 100, so
    // a trim of 25 fills the bar to 2500 of 10000.
    s8 *trim = MIXER_GetTrim(src - 1);
    return trim ? *trim * 100 : 0;
}

// The icon code a toggle shows for the inputs now, or TOGGLE_NONE.
static s32 toggle_icon(const struct LayoutElem *e, const s32 *raw)
{
    unsigned s = SRC_NUM(e->src);
    if (s == 0)
        return TOGGLE_NONE;
    u8 icon = 0;
    // Sticks and sources after the last input have no positions, so the sign of the value picks
    // between two icons: extra[1] above zero, extra[0] at zero or below.
    if (s <= NUM_STICKS || s > INP_LAST) {
        icon = raw[s] > 0 ? e->extra[1] : e->extra[0];
    } else {
        // A position past the switch's own would read the next input: only its fitted positions count.
        int positions = INPUT_NumSwitchPos(s);
        // Each switch position has its own entry in raw, following the first. The first active
        // position that has an icon wins; one with icon code 0 is passed over.
        for (int i = 0; i < 3 && i < positions; i++) {
            if (e->extra[i] && raw[s + i] > 0) {
                icon = e->extra[i];
                break;
            }
        }
    }
    // Code 0 in the model means no icon for this state, which is turned into TOGGLE_NONE so that
    // show_toggle hides the object.
    return icon ? icon : TOGGLE_NONE;
}

static void show_toggle(struct guiImage *img, s32 code)
{
    if (code == TOGGLE_NONE) {
        GUI_SetHidden(&img->header, 1);
        return;
    }
    struct ImageProps props;
    TGLICO_GetImage(&props, (u8)code);
    // The new picture is set while the object is still hidden, so it cannot appear with the
    // previous icon.
    GUI_ChangeImage(img, props.file, props.x_off, props.y_off);
    GUI_SetHidden(&img->header, 0);
}

static const char *battery_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    int mv = mp->battery;
    // At 1000 mV or less a placeholder is shown instead of a number. Above that, 7384 gives 7
    // volts and 384 / 10 = 38, printed as 7.38V.
    if (mv <= 1000)
        return "-.--V";
    tfp_snprintf(tempstring, sizeof(tempstring), "%2d.%02dV", mv / 1000, (mv % 1000) / 10);
    return tempstring;
}

static const char tx_power_names[TXPOWER_LAST][6] = {
    "100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW", "150mW",
};

static const char *txpower_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // A power setting outside the table yields an empty text instead of an index past its end.
    return Model.tx_power < TXPOWER_LAST ? tx_power_names[Model.tx_power] : "";
}

// ---- Building ----

static unsigned main_action(u32 buttons, u8 flags, void *data)
{
    // These shortcuts act on the initial press only; held-button repeats fall through to the quick
    // pages and trims below.
    if ((flags & BUTTON_PRESS) && !(flags & BUTTON_LONGPRESS)) {
        // The whole button mask is compared, so Enter pressed together with another button does
        // not open the menu.
        if (buttons == BUTTON_MASK(BUT_ENTER)) {
            PAGE_ChangeByID(PAGEID_MENU, 0);
            return 1;
        }
        if (buttons == BUTTON_MASK(BUT_RIGHT) || buttons == BUTTON_MASK(BUT_LEFT)) {
            // Right starts or stops all timers at once and Left resets them all.
            for (unsigned t = 0; t < NUM_TIMERS; t++) {
                if (buttons == BUTTON_MASK(BUT_RIGHT))
                    TIMER_StartStop(t);
                else
                    TIMER_Reset(t);
            }
            return 1;
        }
    }
    // Quick pages come first, and the trims get the event only when no quick page took it;
    // otherwise one press could do both.
    if (!PAGE_QuickPage(buttons, flags, data))
        MIXER_UpdateTrim(buttons, flags, data);
    return 1;
}

// Whether element i got an object: its source is set where the kind needs one, and it starts on screen.
static int has_object(int i)
{
    const struct LayoutElem *e = &Model.elem[i];
    // The type is checked here too, before it selects a case below or indexes the size table.
    if (e->x >= LCD_WIDTH || e->y >= LCD_HEIGHT || e->type >= ELEM_LAST)
        return 0;
    // The upper limits match the numbering of each kind: boxes 1 to 58, bars 1 to NUM_CHANNELS,
    // trims 1 to NUM_TRIMS. They keep the src - 1 style lookups within range.
    switch (e->type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        return e->src != 0 && e->src <= BOX_SRC_END;
    case ELEM_BAR:
        return e->src != 0 && e->src <= NUM_CHANNELS;
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        return e->src != 0 && e->src <= NUM_TRIMS;
    // Toggles need no source to get an object: without one, toggle_icon returns TOGGLE_NONE and
    // the object stays hidden.
    default:
        return 1;
    }
}

static void create_element(int i, const s32 *raw)
{
    const struct LayoutElem *e = &Model.elem[i];
    union main_elem_obj *o = &objs->elem[i];
    void *data = (void *)(intptr_t)i;
    u16 x, y, w, h;
    if (!has_object(i) || !GetWidgetLoc(e, &x, &y, &w, &h))
        return;
    switch (e->type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        // The value is stored before the label is created because the style below depends on its
        // sign and the text callback reads it. Only timers start in the negative style; telemetry
        // alarms are handled by the refresh.
        mp->elem[i] = box_value(e->src);
        GUI_CreateLabelBox(&o->box, x, y, w, h,
                           box_style(e->type, e->src <= BOX_SRC_TIMER_END && mp->elem[i] < 0), box_text_cb,
                           NULL, data);
        break;
    case ELEM_TOGGLE:
        mp->elem[i] = toggle_icon(e, raw);
        // The image starts without a file; show_toggle then gives it a picture or hides it.
        GUI_CreateImageOffset(&o->image, x, y, w, h, 0, 0, NULL, NULL, NULL);
        show_toggle(&o->image, mp->elem[i]);
        break;
    case ELEM_BAR:
        mp->elem[i] = bar_value(e->src);
        GUI_CreateBarGraph(&o->bar, x, y, w, h, -10000, 10000, BAR_VERTICAL, bar_value_cb, data);
        break;
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        mp->elem[i] = trim_value(e->src);
        GUI_CreateBarGraph(&o->bar, x, y, w, h, -10000, 10000,
                           e->type == ELEM_VTRIM ? TRIM_VERTICAL : TRIM_INVHORIZONTAL, bar_value_cb, data);
        break;
    case ELEM_MODELICO:
        GUI_CreateImage(&o->image, x, y, w, h, CONFIG_GetCurrentIcon());
        break;
    case ELEM_BATTERY:
        GUI_CreateLabelBox(&o->box, x, y, w, h, &Display.font[MICRO_FONT], battery_text_cb, NULL, NULL);
        break;
    case ELEM_TXPOWER:
        GUI_CreateLabelBox(&o->box, x, y, w, h, &Display.font[MICRO_FONT], txpower_text_cb, NULL, NULL);
        break;
    default:
        break;
    }
}

void PAGE_MainInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(main_action);
    // The old objects are taken off the screen before the memory they may occupy is cleared.
    PAGE_RemoveAllObjects();
    memset(mp, 0, sizeof(*mp));
    // Clearing also resets the object flags. Slots that get no object must stay without OBJ_USED,
    // because touches_others looks at every slot.
    memset(objs, 0, sizeof(*objs));
    next_scan = CLOCK_getms() + BATTERY_SCAN_MSEC;
    GUI_CreateLabelBox(&objs->name, 0, 1, 0, 0, &Display.font[SMALL_FONT], NULL, NULL, Model.name);
    const s32 *raw = MIXER_GetInputs();
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.elem[i]); i++)
        create_element(i, raw);
    // The first voltage is taken at once, while next_scan puts the first comparison two seconds
    // later.
    mp->battery = (s16)PWR_ReadVoltage();
}

// ---- Refresh ----

static void refresh_box(int i, const struct LayoutElem *e, struct guiLabel *label)
{
    s32 v = box_value(e->src);
    s32 *cached = &mp->elem[i];
    if (e->src <= BOX_SRC_TIMER_END) {
        // The sign needs its own test because the seconds below are cut toward zero: 500 ms and
        // -500 ms both give 0, yet they need different styles.
        if ((v < 0) != (*cached < 0)) {
            GUI_SetLabelDesc(label, box_style(e->type, v < 0));
            *cached = v;
            GUI_Redraw(&label->header);
        } else if (v / 1000 != *cached / 1000) {
            *cached = v;
            GUI_Redraw(&label->header);
        }
    } else if (e->src <= BOX_SRC_TELEM_END) {
        unsigned id = e->src - BOX_SRC_TIMER_END;
        // An alarm or a silent receiver shows the box inverted; once both are over it turns back even
        // when the value is the same as before.
        if (TELEMETRY_HasAlarm(id) || !TELEMETRY_IsUpdated(TELEMID_ANY)) {
            GUI_SetLabelDesc(label, box_style(e->type, 1));
            return;
        }
        GUI_SetLabelDesc(label, box_style(e->type, 0));
        // The alarm branch returns without storing the value, so a value that changed meanwhile
        // still differs here and causes a redraw once the alarm is over.
        if (v != *cached) {
            *cached = v;
            GUI_Redraw(&label->header);
        }
    } else if (v != *cached) {
        *cached = v;
        GUI_Redraw(&label->header);
    }
}

static void refresh_value(int i, s32 v, struct guiObject *obj)
{
    if (v != mp->elem[i]) {
        // Stored before the redraw is requested, since bar_value_cb draws from the cache.
        mp->elem[i] = v;
        GUI_Redraw(obj);
    }
}

static void refresh_battery(struct guiLabel *label)
{
    u32 now = CLOCK_getms();
    // The signed difference stays correct when the clock wraps: with next_scan at 0xFFFFFFF0 and
    // now at 5 it is 21, so the scan is due.
    if ((s32)(now - next_scan) <= 0)
        return;
    next_scan = now + BATTERY_SCAN_MSEC;
    s32 mv = PWR_ReadVoltage();
    if (mv < Transmitter.batt_alarm) {
        // A copy is changed because the label's look came from the shared font table, which other
        // labels use too.
        struct LabelDesc desc = label->desc;
        desc.style = STYLE_INVERTED;
        GUI_SetLabelDesc(label, &desc);
    }
    // Readings jitter by a step: one step up from what is shown keeps the text still.
    s32 shown = mp->battery / 10, step = mv / 10;
    // Steps are 10 mV. With 7384 shown, readings from 7380 to 7399 change nothing, while 7379 or
    // 7400 updates the text.
    if (step == shown || step == shown + 1)
        return;
    mp->battery = (s16)mv;
    GUI_Redraw(&label->header);
}

// Whether a shown object other than element i's lies within one pixel of element i's box. An image
// clears that pixel all around when it is drawn (it may have carried a selection frame), so a toggle
// that changes its icon would cut a gap into such a neighbour.
static int touches_others(int i)
{
    // The header is read through the image member whatever the element's kind, which needs the
    // header to lie at the same place in each member of the union.
    const struct guiBox *b = &objs->elem[i].image.header.box;
    int x0 = b->x - 1, y0 = b->y - 1, x1 = b->x + b->width + 1, y1 = b->y + b->height + 1;
    // Index -1 stands for the model name, which is not a layout element but can be a neighbour
    // too.
    for (int k = -1; k < NUM_ELEMS; k++) {
        const struct guiObject *o = k < 0 ? &objs->name.header : &objs->elem[k].image.header;
        if (k == i || !(o->flags & OBJ_USED) || (o->flags & OBJ_HIDDEN))
            continue;
        // The far edges are exclusive. A toggle at x 10 with width 8 spans 9 to 19 with its
        // margin, so a neighbour starting at 18 is touched and one starting at 19 is not.
        if (o->box.x < x1 && x0 < o->box.x + o->box.width && o->box.y < y1 && y0 < o->box.y + o->box.height)
            return 1;
    }
    return 0;
}

void PAGE_MainEvent(void)
{
    // While a modal page or dialog is active, nothing is refreshed, so this page does not draw
    // over it.
    if (PAGE_GetModal())
        return;
    const s32 *raw = MIXER_GetInputs();
    u8 repaint = 0;
    for (int i = 0; i < NUM_ELEMS && ELEM_USED(Model.elem[i]); i++) {
        // This must stay the same test as in create_element, or a refresh would work on a slot
        // that holds no object.
        if (!has_object(i))
            continue;
        const struct LayoutElem *e = &Model.elem[i];
        union main_elem_obj *o = &objs->elem[i];
        switch (e->type) {
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            refresh_box(i, e, &o->box);
            break;
        case ELEM_TOGGLE: {
            s32 code = toggle_icon(e, raw);
            if (code != mp->elem[i]) {
                mp->elem[i] = code;
                show_toggle(&o->image, code);
                // A toggle that was just hidden draws no image, so it needs no check. Once one
                // toggle asks for a repaint, the remaining checks are skipped.
                if (code != TOGGLE_NONE && !repaint)
                    repaint = (u8)touches_others(i);
            }
            break;
        }
        case ELEM_BAR:
            refresh_value(i, bar_value(e->src), &o->bar.header);
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            refresh_value(i, trim_value(e->src), &o->bar.header);
            break;
        case ELEM_BATTERY:
            refresh_battery(&o->box);
            break;
        // The model icon and transmit power are not compared here; they are set up when the page
        // is built.
        default:
            break;
        }
    }
    // Redrawing the whole screen, which clears it once instead of around each object, keeps every
    // neighbour whole whatever order the objects are drawn in. Switch flips are rare: this is cheap.
    if (repaint)
        GUI_DrawScreen();
}

void PAGE_MainExit(void) {}
