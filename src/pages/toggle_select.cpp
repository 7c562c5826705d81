// Toggle icons: the four icon strips of "media/toggle0.bmp" .. "media/toggle3.bmp" (8 x 11 cells side
// by side; bits 6-7 of a code pick the strip, bits 0-5 the cell), and the page that picks the icon a
// toggle element shows in each switch position.
#include <stdint.h>
#include <string.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "screen/lcd_gfx.h"

// Maps one-byte icon codes to cells of the strip images and lets the user assign them to switch
// positions. Cell counts are read from the images on first use and cached until TGLICO_Reset; the
// lookup and stepping functions rely on them. TGLICO_Select opens the chooser: it saves the
// element's codes for "Revert" and calls show_page, which rebuilds the whole page after each
// change. Choices go straight into Model.elem, so leaving needs no separate save.
#define NUM_STRIPS 4
#define ICON_W 8
#define ICON_H 11
#define ICONS_PER_ROW 8
#define GRID_PITCH 12
#define GRID_X 22

static const char strip_files[NUM_STRIPS][18] = {
    "media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp", "media/toggle3.bmp",
};
static u8 strip_count[NUM_STRIPS];
static u8 counts_read;

static struct tglico_obj *const objs = &gui_objs.u.tglico;
static struct mainlayout_page *const mp = &pagemem.mainlayout_page;

static void read_counts(void)
{
    if (counts_read)
        return;
    for (int s = 0; s < NUM_STRIPS; s++) {
        u16 w, h;
        // An image that cannot be read counts as empty, and a partial cell at the right edge is
        // dropped: a width of 20 gives 2 icons.
        unsigned n = LCD_ImageDimensions(strip_files[s], &w, &h) ? w / ICON_W : 0;
        strip_count[s] = (u8)(n > 64 ? 64 : n);    // six bits of a code address a strip
    }
    counts_read = 1;
}

void TGLICO_Reset(void)
{
    counts_read = 0;
}

// Code 0x45, for example, is strip 1, cell 5, at x offset 40. A code whose cell does not exist
// gets the first cell of strip 0, so the caller always has an image to name.
void TGLICO_GetImage(struct ImageProps *img, u8 code)
{
    read_counts();
    unsigned strip = code >> 6, icon = code & 0x3f;
    if (icon >= strip_count[strip]) {
        strip = 0;
        icon = 0;
    }
    img->file = strip_files[strip];
    img->width = ICON_W;
    img->height = ICON_H;
    img->x_off = (u16)(icon * ICON_W);
    img->y_off = 0;
}

int get_toggle_icon_count(void)
{
    read_counts();
    int n = 0;
    for (int s = 0; s < NUM_STRIPS; s++)
        n += strip_count[s];
    return n;
}

int get_next_icon(int code)
{
    read_counts();
    // Starts one cell further on. If strip 0 has 10 icons, code 9 leads to cell 10, which does not
    // exist, and so to code 64, the first of strip 1. Empty strips are skipped.
    int strip = (code >> 6) & 3, icon = (code & 0x3f) + 1;
    while (strip < NUM_STRIPS) {
        if (icon < strip_count[strip])
            return (strip << 6) | icon;
        strip++;
        icon = 0;
    }
    return -1;
}

// ---- The chooser page ----

static void show_page(void);

static int num_positions(void)
{
    int n = INPUT_NumSwitchPos(Model.elem[mp->tglidx].src);
    // Kept to 2 or 3 whatever the source reports, as the page has at least two positions and at
    // most three.
    return n < 2 ? 2 : n > 3 ? 3 : n;
}

// Code of the icon at grid place n (row-major), or -1 past the last icon.
static int icon_at(int n)
{
    int code = 0;
    if (get_toggle_icon_count() == 0)
        return -1;
    // Codes have gaps where a strip is not full, so the place is found by stepping: with 10 icons
    // in strip 0, place 10 is code 64.
    while (n-- > 0 && code >= 0)
        code = get_next_icon(code);
    return code;
}

static void revert_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // Brings back the codes of all positions as they were when the chooser opened, not just the
    // selected one.
    memcpy(Model.elem[mp->tglidx].extra, mp->tglicons, sizeof(mp->tglicons));
    show_page();
}

static void icon_press_cb(struct guiObject *obj, s8 press_type, const void *data)
{
    (void)obj;
    // Acts on press type -1 alone; other press events leave the model unchanged.
    if (press_type != -1)
        return;
    Model.elem[mp->tglidx].extra[mp->current_toggleicon] = (u8)(intptr_t)data;
    // Removes the pressed icon's object as well, so obj must not be used afterwards.
    show_page();
}

static int grid_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow >= TGLICO_MAX_ROWS)
        return 0;
    int n = 0;
    int code = icon_at(absrow * ICONS_PER_ROW);
    // Ends early when the icons run out. The last row may be short, and the returned count says
    // how many of its cells exist.
    for (int k = 0; k < ICONS_PER_ROW && code >= 0; k++, code = get_next_icon(code)) {
        struct ImageProps props;
        TGLICO_GetImage(&props, (u8)code);
        GUI_CreateImageOffset(&objs->icon[relrow][k], GRID_X + GRID_PITCH * k, y, ICON_W, ICON_H, props.x_off,
                              props.y_off, props.file, icon_press_cb, (const void *)(intptr_t)code);
        n++;
    }
    return n;
}

static struct guiObject *grid_getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= TGLICO_MAX_ROWS || col < 0 || col >= ICONS_PER_ROW)
        return NULL;
    return &objs->icon[relrow][col].header;
}

static const char *pos_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%d:", (int)(intptr_t)data);
    return tempstring;
}

// The icon after (dir > 0) or before the selected one, wrapping; never the "Revert" button.
static void step_selection(int dir)
{
    struct guiObject *sel = GUI_GetSelected();
    struct guiObject *next = sel;
    // Two tries are enough, as "Revert" is a single object: if the first step lands on it, the
    // second goes past. Otherwise the selection stays.
    for (int tries = 0; tries < 2; tries++) {
        next = dir > 0 ? GUI_GetNextSelectable(next) : GUI_GetPrevSelectable(next);
        if (next && next != &objs->revert.header)
            break;
    }
    if (next && next != &objs->revert.header)
        GUI_SetSelected(next);
}

static unsigned tglico_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    int n = num_positions();
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_RemoveAllObjects();
        PAGE_MainLayoutInit(-1);
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_UP) || buttons == BUTTON_MASK(BUT_DOWN)) {
        // Up adds n - 1 instead of subtracting 1, so the remainder never goes negative: with 3
        // positions, 0 becomes (0 + 2) % 3 = 2.
        int step = buttons == BUTTON_MASK(BUT_DOWN) ? 1 : n - 1;
        mp->current_toggleicon = (s8)((mp->current_toggleicon + step) % n);
        show_page();
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_LEFT) || buttons == BUTTON_MASK(BUT_RIGHT)) {
        step_selection(buttons == BUTTON_MASK(BUT_RIGHT) ? 1 : -1);
        return 1;
    }
    return 0;
}

static void show_page(void)
{
    const struct LayoutElem *e = &Model.elem[mp->tglidx];
    const struct disp_metrics *m = &Display.metrics;
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(tglico_action);
    char name[INPUT_NAME_SIZE];
    static char header[INPUT_NAME_SIZE];
    // Copied to a static buffer because name ends with this call, while the header is still on the
    // screen.
    strlcpy(header, INPUT_SourceNameAbbrevSwitch(name, e->src), sizeof(header));
    PAGE_ShowHeader(header);
    GUI_CreateButtonPlateText(&objs->revert, 78, 0, 50, m->header_widget_height, &Display.font[BUTTON_FONT],
                              NULL, revert_cb, "Revert");
    struct LabelDesc line = Display.font[DEFAULT_FONT];
    line.fill_color = line.outline_color = 0xffff;
    GUI_CreateRect(&objs->line, 20, m->header_widget_height, 1, LCD_HEIGHT - m->header_widget_height, &line);
    int y = m->header_height + 5;
    for (int p = 0; p < num_positions(); p++, y += 13) {
        struct LabelDesc desc = Display.font[DEFAULT_FONT];
        desc.style = p == mp->current_toggleicon ? STYLE_INVERTED : STYLE_LEFT;
        GUI_CreateLabelBox(&objs->pos_label[p], 0, y, 9, ICON_H, &desc, pos_text_cb, NULL,
                           (const void *)(intptr_t)p);
        // Code 0 draws nothing beside the position's label.
        if (e->extra[p]) {
            struct ImageProps props;
            TGLICO_GetImage(&props, e->extra[p]);
            GUI_CreateImageOffset(&objs->pos_icon[p], 10, y, ICON_W, ICON_H, props.x_off, props.y_off, props.file,
                                  NULL, NULL);
        }
    }
    int count = get_toggle_icon_count();
    // Rounded down to whole grid rows: a header height of 12 leaves 50, which gives 4 rows or 48
    // pixels.
    int height = (62 - m->header_height) / GRID_PITCH * GRID_PITCH;
    GUI_CreateScrollable(&objs->scrollable, GRID_X, m->header_height + 1, LCD_WIDTH - GRID_X, height, GRID_PITCH,
                         (u8)((count + ICONS_PER_ROW - 1) / ICONS_PER_ROW), grid_row_cb, grid_getobj_cb, NULL,
                         NULL);
    // Start on the icon the edited position shows, else on the first one.
    int code = e->extra[mp->current_toggleicon], place = 0;
    // Counts steps until the code turns up: with 10 icons in strip 0, code 64 is at place 10, so
    // row 1, column 2. A code that is not found runs to the end, and the check below sends it to
    // place 0.
    for (int c = 0; c >= 0 && c != code; c = get_next_icon(c))
        place++;
    if (icon_at(place) != code)
        place = 0;
    struct guiObject *obj =
        GUI_ShowScrollableRowCol(&objs->scrollable, place / ICONS_PER_ROW, place % ICONS_PER_ROW);
    if (obj)
        GUI_SetSelected(obj);
}

void TGLICO_Select(int idx)
{
    // Without a source there is no switch to name: source 0, or the "Delete" mark of the config list
    // (a byte whose number part names no source).
    if (idx < 0 || idx >= NUM_ELEMS || Model.elem[idx].type != ELEM_TOGGLE || SRC_NUM(Model.elem[idx].src) == 0 ||
        SRC_NUM(Model.elem[idx].src) >= NUM_SOURCES)
        return;
    mp->tglidx = (u8)idx;
    // The copy for "Revert" is taken here and not in show_page, which runs again after each choice
    // and would overwrite it.
    memcpy(mp->tglicons, Model.elem[idx].extra, sizeof(mp->tglicons));
    mp->current_toggleicon = 0;
    show_page();
}
