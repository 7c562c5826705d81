// The telemetry monitor: the received values on two screens per telemetry family (the family's own
// values, then GPS), stale values shown inverted and values in alarm blinking inverted.
#include <stdint.h>
#include <string.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "mixer/buttons.h"
#include "services/telemetry.h"

// Shows received telemetry values by turning constant item tables into labels. PAGE_TelemtestInit
// chooses between a message and a screen; show_page creates the header and a scrollable, whose
// rows row_cb fills with labels. For each label row_cb notes the value id in tp->item_id, and
// PAGE_TelemtestEvent walks that list to restyle and redraw the values. Both sides depend on
// tp->num_items, which has to be zeroed before rows are built anew. action_cb takes the buttons
// and switches screens, scrolls, mutes the alarm or leaves.
static struct telemtest_obj *const objs = &gui_objs.u.telemtest;
static struct telemtest_page *const tp = &pagemem.telemtest_page;

// Screens: the family's values, GPS, or the message that telemetry is unavailable.
enum { SCREEN_BASIC = 0, SCREEN_GPS, SCREEN_UNAVAILABLE };
// Kept when the page is left, so the next visit opens on the screen shown last.
static u8 current_page;
// Counts refreshes for the blinking. It wraps from 255 to 0, and as 256 is a multiple of 4 the
// rhythm stays even.
static u8 count;
static char message[40];
static char value_text[24];

// An item: kind in the high nibble and row in the low one, x, width (0: fit the text), id.
struct item {
    // Body rows count from 1 and header items use row 0. For example I(K_VALUE, 2, ...) stores
    // 0x82, which row_cb matches when absrow is 1.
    u8 kind_row;
    u8 x;
    u8 width;
    // An id of 0 ends a list, so no real item may use it.
    u8 id;
};

// Item kinds.
#define K_NUMBER 0x10       // the id as a row number, tiny
#define K_CAPTION 0x20      // a caption by id
#define K_NAME 0x30         // the value's short name and ":"
#define K_NAME_2 0x40       // the same, two lines lower
// The lowest of the value kinds: is_value takes this and everything above it as a value, so other
// kinds must stay below 0x80.
#define K_VALUE 0x80        // the value's text
#define K_VALUE_1 0x90      // the same, one line lower
#define K_VALUE_3 0xA0      // the same, three lines lower
#define ARROW 255           // caption id of the page arrow

#define I(kind, row, x, w, id) {(u8)((kind) | (row)), x, w, id}

// rows has to reach the highest row number in body, since items numbered beyond it are never asked
// for.
struct screen {
    const struct item *header;
    const struct item *body;
    u8 rows;
    u8 pitch;               // row pitch in line_space units
};

// The order must match the C_ enum below. An entry holds five characters and the terminator; entry
// 0 is a filler because id 0 ends an item list.
static const char captions[][6] = {
    "", "Temp", "Volt", "RPM", "GPS", "A", "B", "L", "R", "F", "H", "RxV", "Bat", "DSM", "Signl", "Misc",
};
enum { C_TEMP = 1, C_VOLT, C_RPM, C_GPS, C_A, C_B, C_L, C_R, C_F, C_H, C_RXV, C_BAT, C_DSM, C_SIGNL, C_MISC };

static const struct item devo_header[] = {
    I(K_CAPTION, 0, 8, 35, C_TEMP), I(K_CAPTION, 0, 48, 35, C_VOLT), I(K_CAPTION, 0, 87, 35, C_RPM),
    I(K_CAPTION, 0, 117, 10, ARROW), {0, 0, 0, 0},
};
// The bare ids follow the columns, not the rows: 4 to 7 stand under Temp, 1 to 3 under Volt, 8 and
// 9 under RPM.
static const struct item devo_body[] = {
    I(K_NUMBER, 1, 0, 8, 1), I(K_VALUE, 1, 8, 35, 4), I(K_VALUE, 1, 48, 35, 1), I(K_VALUE, 1, 87, 35, 8),
    I(K_NUMBER, 2, 0, 8, 2), I(K_VALUE, 2, 8, 35, 5), I(K_VALUE, 2, 48, 35, 2), I(K_VALUE, 2, 87, 35, 9),
    I(K_NUMBER, 3, 0, 8, 3), I(K_VALUE, 3, 8, 35, 6), I(K_VALUE, 3, 48, 35, 3),
    I(K_NUMBER, 4, 0, 8, 4), I(K_VALUE, 4, 8, 35, 7),
    {0, 0, 0, 0},
};
static const struct item dsm_header[] = {
    I(K_CAPTION, 0, 90, 35, C_DSM), I(K_CAPTION, 0, 117, 10, ARROW), {0, 0, 0, 0},
};
static const struct item dsm_body[] = {
    I(K_CAPTION, 1, 0, 8, C_A), I(K_VALUE, 1, 7, 35, 1), I(K_CAPTION, 1, 43, 8, C_B), I(K_VALUE, 1, 50, 35, 2),
    I(K_CAPTION, 1, 86, 8, C_F), I(K_VALUE, 1, 93, 35, 5),
    I(K_CAPTION, 2, 0, 8, C_L), I(K_VALUE, 2, 7, 35, 3), I(K_CAPTION, 2, 43, 8, C_R), I(K_VALUE, 2, 50, 35, 4),
    I(K_CAPTION, 2, 86, 8, C_H), I(K_VALUE, 2, 93, 35, 6),
    I(K_CAPTION, 3, 0, 25, C_TEMP), I(K_VALUE, 3, 25, 35, 10), I(K_CAPTION, 3, 61, 25, C_RXV),
    I(K_VALUE, 3, 86, 35, 7),
    I(K_CAPTION, 4, 0, 25, C_BAT), I(K_VALUE, 4, 25, 35, 8), I(K_CAPTION, 4, 61, 25, C_RPM),
    I(K_VALUE, 4, 86, 35, 9),
    {0, 0, 0, 0},
};
static const struct item frsky_header[] = {
    I(K_CAPTION, 0, 8, 35, C_MISC), I(K_CAPTION, 0, 48, 35, C_BAT), I(K_CAPTION, 0, 87, 35, C_SIGNL),
    I(K_CAPTION, 0, 117, 10, ARROW), {0, 0, 0, 0},
};
static const struct item frsky_body[] = {
    I(K_NUMBER, 1, 0, 8, 1), I(K_VALUE, 1, 8, 35, 1), I(K_VALUE, 1, 48, 35, 2), I(K_VALUE, 1, 86, 35, 4),
    I(K_NUMBER, 2, 0, 8, 2), I(K_VALUE, 2, 48, 35, 3), I(K_VALUE, 2, 86, 35, 5),
    {0, 0, 0, 0},
};
static const struct item gps_header[] = {
    I(K_CAPTION, 0, 90, 35, C_GPS), I(K_CAPTION, 0, 117, 10, ARROW), {0, 0, 0, 0},
};
// A row here is a block of four text lines: name, value, name, value. The last row has one pair
// only.
static const struct item gps_body[] = {
    I(K_NAME, 1, 0, 0, TELEMID_GPS_LAT), I(K_VALUE_1, 1, 0, 121, TELEMID_GPS_LAT),
    I(K_NAME_2, 1, 0, 0, TELEMID_GPS_LONG), I(K_VALUE_3, 1, 0, 121, TELEMID_GPS_LONG),
    I(K_NAME, 2, 0, 0, TELEMID_GPS_ALT), I(K_VALUE_1, 2, 0, 121, TELEMID_GPS_ALT),
    I(K_NAME_2, 2, 0, 0, TELEMID_GPS_SPEED), I(K_VALUE_3, 2, 0, 121, TELEMID_GPS_SPEED),
    I(K_NAME, 3, 0, 0, TELEMID_GPS_TIME), I(K_VALUE_1, 3, 0, 121, TELEMID_GPS_TIME),
    {0, 0, 0, 0},
};

// Indexed by the telemetry kind, so the order of the rows must follow the values of the TELEMKIND
// constants.
static const struct screen screens[3][2] = {
    {{frsky_header, frsky_body, 2, 1}, {gps_header, gps_body, 3, 4}},
    {{devo_header, devo_body, 4, 1}, {gps_header, gps_body, 3, 4}},
    {{dsm_header, dsm_body, 4, 1}, {gps_header, gps_body, 3, 4}},
};

// Kinds other than Devo and DSM fall back to the FrSky tables, which also keeps the index inside
// the array.
static const struct screen *current_screen(void)
{
    int kind = TELEMETRY_Type();
    if (kind != TELEMKIND_DEVO && kind != TELEMKIND_DSM)
        kind = TELEMKIND_FRSKY;
    return &screens[kind][current_page == SCREEN_GPS ? 1 : 0];
}

static int is_value(u8 kind)
{
    return kind >= K_VALUE;
}

static const char *caption_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    unsigned id = (unsigned)(uintptr_t)data;
    // The arrow id lies outside the captions table, so it is tested before the bounds check. Its
    // text follows current_page: it points to the screen that can be reached.
    if (id == ARROW)
        return current_page == SCREEN_GPS ? "<-" : "->";
    return id < ARRAY_SIZE(captions) ? captions[id] : "";
}

static const char *number_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d", (int)(uintptr_t)data);
    return tempstring;
}

static const char *name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    TELEMETRY_ShortName(tempstring, (unsigned)(uintptr_t)data);
    // Size 2 is the colon and its terminator, so the short name must leave two bytes free in
    // tempstring.
    strlcpy(tempstring + strlen(tempstring), ":", 2);
    return tempstring;
}

static const char *value_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return TELEMETRY_GetValueStr(value_text, (unsigned)(uintptr_t)data);
}

// Appends the labels of one row to objs->item, starting at tp->num_items, by scanning the whole
// body for items of that row. It returns 0 because the row has nothing to select.
static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)relrow;
    (void)data;
    const struct screen *s = current_screen();
    u8 h = Display.metrics.line_height;
    for (const struct item *it = s->body; it->id; it++) {
        // Once the item array is full, further items are left out instead of being written past
        // its end.
        if ((it->kind_row & 0x0f) != absrow + 1 || tp->num_items >= TELEMTEST_MAX_ITEMS)
            continue;
        u8 kind = it->kind_row & 0xf0;
        struct guiLabel *label = &objs->item[tp->num_items];
        const void *id = (const void *)(uintptr_t)it->id;
        // item_id runs parallel to objs->item. The 0 stored for captions, names and numbers makes
        // the refresh skip them.
        tp->item_id[tp->num_items] = is_value(kind) ? it->id : 0;
        tp->num_items++;
        struct LabelDesc desc = Display.font[DEFAULT_FONT];
        desc.style = STYLE_RIGHT;
        switch (kind) {
        case K_NUMBER:
            GUI_CreateLabelBox(label, it->x, y, it->width, h, &Display.font[TINY_FONT], number_cb, NULL, id);
            break;
        case K_CAPTION:
            GUI_CreateLabelBox(label, it->x, y, it->width, h, &desc, caption_cb, NULL, id);
            break;
        case K_NAME:
        case K_NAME_2:
            // A width of 0 fits the label to its text, and the height is then passed as 0 too.
            GUI_CreateLabelBox(label, it->x, (u16)(y + (kind == K_NAME_2 ? 2 * h : 0)), it->width,
                               it->width ? h : 0, &desc, name_cb, NULL, id);
            break;
        default: {
            // Plain until the first refresh gives the value its style (fresh, stale or in alarm).
            struct LabelDesc plain;
            plain.font = Display.font[TINY_FONT].font;
            plain.style = STYLE_SQUAREBOX;
            plain.font_color = 0xffff;
            plain.fill_color = 0;
            plain.outline_color = Display.font[NORMALBOX_FONT].outline_color;
            // In a GPS block the first value lands at y + h and the second at y + 3 * h, each one
            // line below its name.
            int lines = kind == K_VALUE_1 ? 1 : kind == K_VALUE_3 ? 3 : 0;
            GUI_CreateLabelBox(label, it->x, (u16)(y + lines * h), it->width, h, &plain, value_cb, NULL, id);
            break;
        }
        }
    }
    return 0;
}

// Rebuilds the page from nothing for the current screen. num_items is cleared before
// GUI_CreateScrollable, as row_cb counts on from it.
static void show_page(void)
{
    PAGE_RemoveAllObjects();
    const struct screen *s = current_screen();
    tp->num_items = 0;
    // The FrSky and Devo headers have column captions from x 8 on, which would collide with a
    // title. The DSM and GPS captions start at x 90 and leave room for it.
    PAGE_ShowHeader(current_page == SCREEN_BASIC && TELEMETRY_Type() != TELEMKIND_DSM ? ""
                                                                                      : PAGE_GetName(PAGEID_TELEMMON));
    u8 hh = Display.metrics.header_height;
    int n = 0;
    for (const struct item *it = s->header; it->id && n < TELEMTEST_MAX_HEADER; it++, n++) {
        struct LabelDesc desc = Display.font[it->id == ARROW ? NARROW_FONT : DEFAULT_FONT];
        desc.style = STYLE_CENTER;
        GUI_CreateLabelBox(&objs->header[n], it->x, 0, it->width, hh, &desc, caption_cb, NULL,
                           (const void *)(uintptr_t)it->id);
    }
    GUI_CreateScrollable(&objs->scrollable, 0, hh, LCD_WIDTH, LCD_HEIGHT - hh,
                         (u8)(s->pitch * Display.metrics.line_space), s->rows, row_cb, NULL, NULL, NULL);
    // Takes the present values as the baseline, so the next refresh redraws just what has changed
    // since. The bound is inclusive: last needs TELEMID_LAST + 1 entries.
    for (unsigned id = 0; id <= TELEMID_LAST; id++)
        tp->last[id] = TELEMETRY_GetValue(id);
}

// Scrolls the rows of a screen taller than the view by one row (dir +-1).
static void scroll(int dir)
{
    struct guiScrollable *sc = &objs->scrollable;
    int first = GUI_ScrollableCurrentRow(sc);
    int visible = GUI_ScrollableVisibleRows(sc);
    int count = current_screen()->rows;
    int row;
    // Down asks for the first row below the view, Up for the one above it. With 4 rows, 3 visible
    // and first 0, Down asks for row 3; after that 1 + 3 is not below 4 and nothing moves.
    if (dir > 0 && first + visible < count)
        row = first + visible;
    else if (dir < 0 && first > 0)
        row = first - 1;
    else
        return;     // nothing more that way: the items in view stay as they are
    // row_cb fills the item list again from index 0. Without this the new labels would be appended
    // behind the old ones until the array is full.
    tp->num_items = 0;
    GUI_ShowScrollableRowCol(sc, row, 0);
    // The rows in view were made anew: their items start plain again until this refresh.
    PAGE_TelemtestEvent();
}

static unsigned action_cb(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if ((flags & BUTTON_LONGPRESS) && buttons == BUTTON_MASK(BUT_UP)) {
        BUTTON_InterruptLongPress();
        TELEMETRY_ResetValues();
        return 1;
    }
    // Releases and the remaining long presses end here and count as handled, so one push acts
    // once.
    if (!(flags & BUTTON_PRESS))
        return 1;
    // Tested before the check for the unavailable screen, so that Exit still leads out of the
    // message.
    if (buttons == BUTTON_MASK(BUT_ENTER) || buttons == BUTTON_MASK(BUT_EXIT)) {
        TELEMETRY_MuteAlarm();
        if (buttons == BUTTON_MASK(BUT_EXIT)) {
            labelDesc.font = Display.font[DEFAULT_FONT].font;
            PAGE_ChangeByID(PAGEID_MENU, -1);
        }
        return 1;
    }
    if (current_page == SCREEN_UNAVAILABLE)
        return 0;
    if (buttons == BUTTON_MASK(BUT_RIGHT) && current_page == SCREEN_BASIC) {
        current_page = SCREEN_GPS;
        show_page();
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_LEFT) && current_page == SCREEN_GPS) {
        current_page = SCREEN_BASIC;
        show_page();
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_DOWN) || buttons == BUTTON_MASK(BUT_UP)) {
        scroll(buttons == BUTTON_MASK(BUT_DOWN) ? 1 : -1);
        return 1;
    }
    return 0;
}

void PAGE_TelemtestInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(action_cb);
    if (!PAGE_TelemStateCheck(message, sizeof(message))) {
        current_page = SCREEN_UNAVAILABLE;
        PAGE_RemoveAllObjects();
        GUI_CreateLabelBox(&objs->msg, 20, 10, 0, 0, &Display.font[DEFAULT_FONT], NULL, NULL, message);
        return;
    }
    // An earlier visit may have ended on the message; with telemetry available again the page
    // starts on the family's values.
    if (current_page > SCREEN_GPS)
        current_page = SCREEN_BASIC;
    show_page();
}

void PAGE_TelemtestEvent(void)
{
    // The message screen has no value labels, and num_items may still describe a screen that has
    // been removed.
    if (current_page == SCREEN_UNAVAILABLE)
        return;
    count++;
    // True on one refresh in four: at counts 3, 7, 11 and so on.
    int blink = (count % 4) == 3;
    for (int i = 0; i < tp->num_items; i++) {
        unsigned id = tp->item_id[i];
        if (!id)
            continue;
        s32 v = TELEMETRY_GetValue(id);
        // A value that is not up to date is inverted steadily, so an alarm on it does not blink. A
        // fresh value in alarm is inverted only in the blink phase.
        int inverted = (TELEMETRY_HasAlarm(id) && blink) || !TELEMETRY_IsUpdated(id);
        struct guiLabel *label = &objs->item[i];
        GUI_SetLabelDesc(label, &Display.font[inverted ? NORMALBOXNEG_FONT : NORMALBOX_FONT]);
        if (v != tp->last[id])
            GUI_Redraw(&label->header);
    }
    // Done after the loop, because the comparison above needs the values of the previous refresh.
    for (unsigned id = 0; id <= TELEMID_LAST; id++)
        tp->last[id] = TELEMETRY_GetValue(id);
}

void PAGE_TelemtestModal(void) {}

// Jumps to the monitor unless the user is already there or on the telemetry configuration page,
// which is not interrupted.
void PAGE_ShowTelemetryAlarm(void)
{
    int page = PAGE_GetID();
    if (page == PAGEID_TELEMMON || page == PAGEID_TELEMCFG)
        return;
    PAGE_ChangeByID(PAGEID_TELEMMON, -1);
}
