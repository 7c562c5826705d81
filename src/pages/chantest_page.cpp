// The channel monitor: the mixer's outputs ("Mixer output": every output and virtual channel that has
// a template) or the transmitter's inputs ("Stick input": the fitted sticks and switches, led by the
// PPM inputs in the "Extend" mode) as bars, two to a row, with their values in percent. Right shows
// the inputs, Left the outputs again; Up and Down scroll the rows.
#include <stdint.h>
#include "pages/pages.h"
#include "misc.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

#define ROW_PITCH_OUTPUT 13
#define MICRO_HEIGHT 8           // the rows of the micro font
#define BAR_WIDTH 59
#define BAR_HEIGHT 4
#define BAR_RANGE 125           // percent at each end of a bar
#define VALUE_OFFSET 40         // the value's box, right-aligned, from the bar's left edge
#define VALUE_WIDTH 18
#define ARROW_X 118
#define ARROW_WIDTH 10

static struct chantest_obj *const objs = &gui_objs.u.chantest;
static struct chantest_page *const cp = &pagemem.chantest_page;

static void show_page(int type);

// Whether input src (1..14) is fitted on this transmitter.
static int input_fitted(unsigned src) { return !(Transmitter.ignore_src & (1u << src)); }

static void collect_bars(void)
{
    cp->num_bars = 0;
    if (cp->type == CHANTEST_MIXER_OUTPUT) {
        for (unsigned ch = 0; ch < NUM_CHANNELS; ch++)
            if (Model.templates[ch] != MIXERTEMPLATE_NONE)
                cp->source[cp->num_bars++] = (u8)(NUM_SOURCE_OUT_START + ch);
        return;
    }
    if (Model.ppmin_mode == PPM_IN_SOURCE) {
        unsigned n = Model.num_ppmin_channels < NUM_PPM_IN ? Model.num_ppmin_channels : (unsigned)NUM_PPM_IN;
        for (unsigned i = 0; i < n; i++)
            cp->source[cp->num_bars++] = (u8)(NUM_SOURCE_PPM_START + i);
    }
    for (unsigned src = 1; src <= NUM_INPUTS; src++)
        if (input_fitted(src))
            cp->source[cp->num_bars++] = (u8)src;
}

// The percent value of bar i now: outputs from Channels, all other sources from the mixer's inputs.
static s16 bar_percent(unsigned i)
{
    unsigned src = cp->source[i];
    s32 v;
    if (src >= NUM_SOURCE_OUT_START && src < NUM_SOURCE_VIRT_START)
        v = Channels[src - NUM_SOURCE_OUT_START];
    else
        v = MIXER_GetInputs()[src];
    return (s16)(v / CHAN_MULTIPLIER);
}

static const char *name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    static char name[INPUT_NAME_SIZE];
    return INPUT_SourceName(name, cp->source[(uintptr_t)data]);
}

static const char *value_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    static char text[8];
    tfp_snprintf(text, sizeof(text), "%d", cp->pctvalue[(uintptr_t)data]);
    return text;
}

static s32 bar_cb(void *data)
{
    return cp->pctvalue[(uintptr_t)data];
}

static const char *arrow_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return cp->type == CHANTEST_MIXER_OUTPUT ? "->" : "<-";
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow >= CHANTEST_MAX_ROWS)
        return 0;
    u8 output = cp->type == CHANTEST_MIXER_OUTPUT;
    const struct LabelDesc *name_font = &Display.font[output ? MICRO_FONT : DEFAULT_FONT];
    int height = output ? MICRO_HEIGHT : Display.metrics.line_height;
    struct LabelDesc value_desc = Display.font[MICRO_FONT];
    value_desc.style = STYLE_RIGHT;
    for (int col = 0; col < 2; col++) {
        uintptr_t i = (uintptr_t)(absrow * 2 + col);
        if (i >= cp->num_bars)
            break;
        struct chantest_bar_obj *o = &objs->bar[relrow][col];
        int x = col == 0 ? 1 : 64;
        GUI_CreateLabelBox(&o->name, (u16)x, (u16)y, 0, (u16)height, name_font, name_cb, NULL, (const void *)i);
        GUI_CreateLabelBox(&o->value, (u16)(x + VALUE_OFFSET), (u16)y, VALUE_WIDTH, MICRO_HEIGHT, &value_desc, value_cb, NULL,
                           (const void *)i);
        GUI_CreateBarGraph(&o->bar, (u16)(x - 1), (u16)(y + height), BAR_WIDTH, BAR_HEIGHT, -BAR_RANGE, BAR_RANGE,
                           TRIM_HORIZONTAL, bar_cb, (void *)i);
    }
    return 0;
}

// Moves the rows in view by one (dir +1 down, -1 up) when there are more that way.
static void scroll(int dir)
{
    struct guiScrollable *sc = &objs->scrollable;
    int first = GUI_ScrollableCurrentRow(sc);
    int shown = GUI_ScrollableVisibleRows(sc);
    if (dir > 0 && first + shown < sc->item_count)
        GUI_ShowScrollableRowCol(sc, first + shown, 0);
    else if (dir < 0 && first > 0)
        GUI_ShowScrollableRowCol(sc, first - 1, 0);
}

static unsigned chantest_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & BUTTON_PRESS))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        labelDesc.font = Display.font[DEFAULT_FONT].font;
        if (cp->return_page)
            cp->return_page(cp->return_val);
        else
            PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_RIGHT) && cp->type == CHANTEST_MIXER_OUTPUT) {
        show_page(CHANTEST_STICK_INPUT);
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_LEFT) && cp->type == CHANTEST_STICK_INPUT) {
        show_page(CHANTEST_MIXER_OUTPUT);
        return 1;
    }
    // The rows hold nothing to select, so the toolkit's navigation would not move them.
    if (buttons == BUTTON_MASK(BUT_DOWN) || buttons == BUTTON_MASK(BUT_UP)) {
        scroll(buttons == BUTTON_MASK(BUT_DOWN) ? 1 : -1);
        return 1;
    }
    return 0;
}

static void show_page(int type)
{
    PAGE_RemoveAllObjects();
    cp->type = type;
    collect_bars();
    for (unsigned i = 0; i < cp->num_bars; i++)
        cp->pctvalue[i] = bar_percent(i);
    PAGE_ShowHeader(type == CHANTEST_MIXER_OUTPUT ? "Mixer output" : "Stick input");
    u8 top = Display.metrics.header_height;
    GUI_CreateLabelBox(&objs->arrow, ARROW_X, 0, ARROW_WIDTH, (u16)(top - 1), &Display.font[DEFAULT_FONT], arrow_cb,
                       NULL, NULL);
    u8 pitch = type == CHANTEST_MIXER_OUTPUT ? ROW_PITCH_OUTPUT : (u8)(Display.metrics.line_height + 5);
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, (u16)(LCD_HEIGHT - top), pitch,
                         (u8)((cp->num_bars + 1) / 2), row_cb, NULL, NULL, NULL);
}

void PAGE_ChantestInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    PAGE_SetActionCB(chantest_action);
    cp->return_page = NULL;
    cp->return_val = 0;
    show_page(CHANTEST_MIXER_OUTPUT);
}

void PAGE_ChantestEvent(void)
{
    struct guiScrollable *sc = &objs->scrollable;
    int first = GUI_ScrollableCurrentRow(sc);
    int shown = GUI_ScrollableVisibleRows(sc);
    for (unsigned i = 0; i < cp->num_bars; i++) {
        s16 v = bar_percent(i);
        if (v == cp->pctvalue[i])
            continue;
        cp->pctvalue[i] = v;
        int row = (int)i / 2 - first;
        if (row < 0 || row >= shown || row >= CHANTEST_MAX_ROWS)
            continue;
        struct chantest_bar_obj *o = &objs->bar[row][i % 2];
        GUI_Redraw(&o->value.header);
        GUI_Redraw(&o->bar.header);
    }
}

void PAGE_ChantestExit(void) {}
