// The "Trims" page: each trim's input, step and up button, and the trim editor (input, step, buttons
// and the trim-set switch), which works on a copy saved by its "Save" button.
#include <stdint.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"

// Draws two screens over one set of page objects: a scrollable list of the model's trims and an
// editor for one of them. Changing a step in the list writes straight into Model.trims, while
// pressing a trim's input button copies that trim into tp->trim and opens the editor. Editor
// callbacks change only the copy; "Save" writes it back and Exit drops it, and both then rebuild
// the list. The list row is kept in current_selected, so it has to be recorded before the editor
// replaces the objects.
#define STEP_POSITIONS 194      // stored steps 1..194 as selector positions 0..193
#define EDIT_ROWS 5

// The list and the editor both build on the same scrollable and select objects, so each screen
// removes all objects before creating its own.
static struct trim_obj *const objs = &gui_objs.u.trim;
static struct trim_page *const tp = &pagemem.trim_page;
// Outlives the page's objects, so the list reopens on the row last used until PAGE_TrimReset sets
// it back to 0.
static u16 current_selected;
static char namebuf[INPUT_NAME_SIZE];

static void trim_editor(unsigned idx);

// The selector runs "On/Off", "Toggle", "Momentary", "3 Pos", then 0.1 .. 9.9 and 10 .. 100.
static int step_to_position(u8 step)
{
    if (step < 1 || step > STEP_POSITIONS)
        step = 1;
    // Rotates the range so that the four switch kinds, stored as 191..194, come first: 191 gives
    // 194 % 194 = 0, 194 gives 3, 1 gives 4 and 190 gives 193.
    return (step + 3) % STEP_POSITIONS;
}

// Exact inverse of step_to_position for positions 0..193: 0 gives 190 % 194 + 1 = 191, 4 gives 1
// and 193 gives 190. A change to one formula needs the matching change in the other.
static u8 position_to_step(int pos)
{
    return (u8)((pos + 190) % STEP_POSITIONS + 1);
}

static const char *step_text(u8 step)
{
    switch (step) {
    case TRIM_SWITCH_ONOFF: return "On/Off";
    case TRIM_SWITCH_TOGGLE: return "Toggle";
    case TRIM_SWITCH_MOMENTARY: return "Momentary";
    case TRIM_SWITCH_3POS: return "3 Pos";
    default: break;
    }
    // Steps 1..99 are tenths, so 25 reads "2.5"; from 100 on they are whole numbers offset by 90,
    // so 100 reads "10" and 190 reads "100". The text lives in the shared tempstring and lasts
    // only until that is next written.
    if (step < 100)
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d.%d", step / 10, step % 10);
    else
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", step - 90);
    return tempstring;
}

// Steps a stored trim step by dir (1, or 5 for a long press) without wrapping around.
static u8 step_value(u8 step, int dir, int *changed)
{
    // Stepping is done on positions, not stored values, so going down from 0.1 (stored 1, position
    // 4) reaches position 3, the "3 Pos" switch stored as 194.
    int pos = GUI_TextSelectHelper(step_to_position(step), 0, STEP_POSITIONS - 1, dir, 1, 5, changed);
    return position_to_step(pos);
}

static struct LabelDesc left_desc(void)
{
    struct LabelDesc desc = labelDesc;
    desc.style = STYLE_LEFT;
    return desc;
}

// The callbacks carry a row number in their data pointer; it is never a real address and must not
// be dereferenced.
static unsigned index_of(const void *data)
{
    return (unsigned)(uintptr_t)data;
}

// Leaves the slot untouched and returns 0 when nothing is selected or the selection lies outside
// the scrollable, so the earlier row survives.
static u8 remember(u16 *slot)
{
    struct guiObject *obj = GUI_GetSelected();
    if (!obj || GUI_FindScrollableParent(obj) != &objs->scrollable)
        return 0;
    *slot = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
    return 1;
}

// ---- The list ----

static const char *input_name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return INPUT_SourceName(namebuf, MIXER_MapChannel(Model.trims[index_of(data)].src));
}

static const char *list_step_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    struct Trim *t = &Model.trims[index_of(data)];
    // Written on a plain read (dir 0) too, so a stored step outside 1..194 is replaced through the
    // fallback in step_to_position.
    t->step = step_value(t->step, dir, NULL);
    return step_text(t->step);
}

static const char *pos_name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return INPUT_ButtonName(Model.trims[index_of(data)].pos);
}

static void input_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    // Must come before trim_editor, which removes the list's objects and reuses its scrollable.
    remember(&current_selected);
    trim_editor(index_of(data));
}

static int list_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    // relrow indexes the fixed object arrays, which have TRIM_PAGE_ROWS entries.
    if (relrow >= TRIM_PAGE_ROWS)
        return 0;
    void *d = (void *)(uintptr_t)absrow;
    u8 h = Display.metrics.line_height;
    struct LabelDesc desc = left_desc();
    GUI_CreateButtonPlateText(&objs->input[relrow], 0, y, 30, h, &Display.font[BUTTON_FONT], input_name_cb,
                              input_press_cb, d);
    struct LabelDesc tiny = Display.font[TINY_FONT];
    tiny.style = STYLE_CENTER;
    GUI_CreateTextSelectPlate(&objs->select[relrow], 32, y, 50, h, &tiny, NULL, list_step_cb, d);
    GUI_CreateLabelBox(&objs->button_name[relrow], 84, y, 41, h, &desc, pos_name_cb, NULL, d);
    // Two selectable objects per row, the input button and the step selector, matching the columns
    // list_getobj_cb hands out.
    return 2;
}

static struct guiObject *list_getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= TRIM_PAGE_ROWS)
        return NULL;
    return col == 0 ? &objs->input[relrow].header : &objs->select[relrow].header;
}

static void show_list(void)
{
    // Undoes the modal state set by trim_editor, since this also runs on the way back from the
    // editor.
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(PAGE_ExitToMenuCB);
    PAGE_ShowHeader("Input");
    u8 hh = Display.metrics.header_height;
    u8 h = Display.metrics.line_height;
    struct LabelDesc desc = left_desc();
    GUI_CreateLabelBox(&objs->step_title, 46, 0, 30, h, &desc, NULL, NULL, "Step");
    GUI_CreateLabelBox(&objs->pos_title, 88, 0, 30, h, &desc, NULL, NULL, "Trim +");
    GUI_CreateScrollable(&objs->scrollable, 0, hh, LCD_WIDTH, LCD_HEIGHT - hh, Display.metrics.line_space,
                         NUM_TRIMS, list_row_cb, list_getobj_cb, NULL, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_TrimInit(int page)
{
    (void)page;
    show_list();
}

void PAGE_TrimEvent(void) {}

void PAGE_TrimReset(void)
{
    current_selected = 0;
}

void PAGE_TrimExit(void)
{
    remember(&current_selected);
}

// ---- The editor ----

enum { ROW_INPUT, ROW_STEP, ROW_NEG, ROW_POS, ROW_SWITCH };

// Steps a trim button choice by dir among none and the buttons the transmitter has; no wrapping.
static u8 step_button(u8 button, int dir)
{
    int step = dir > 0 ? 1 : -1;
    // Skips ignored buttons one at a time: from 3 upwards with 4 ignored, the result is 5 if that
    // is below BUT_LAST. Choice 0, "None", is accepted whatever the ignore mask holds. If no
    // choice is left in that direction, the current one stays.
    for (int b = button + step; b >= 0 && b < BUT_LAST; b += step) {
        if (b == 0 || !(Transmitter.ignore_buttons & (1u << b)))
            return (u8)b;
    }
    return button;
}

// "Trim -" is unused by the toggle and momentary switches, the trim-set switch by every switch kind.
static u8 neg_enabled(void)
{
    return tp->trim.step != TRIM_SWITCH_TOGGLE && tp->trim.step != TRIM_SWITCH_MOMENTARY;
}

static u8 switch_enabled(void)
{
    return tp->trim.step < TRIM_SWITCH_ONOFF;
}

// Enables the "Trim -" and "Switch" selectors for the step kinds that use them.
static void update_enabled(void)
{
    struct guiObject *o;
    // A row that has no object at the moment is skipped; edit_row_cb applies the same condition
    // when it builds the row.
    if ((o = GUI_GetScrollableObj(&objs->scrollable, ROW_NEG, 0)))
        GUI_TextSelectEnable((struct guiTextSelect *)o, neg_enabled());
    if ((o = GUI_GetScrollableObj(&objs->scrollable, ROW_SWITCH, 0)))
        GUI_TextSelectEnable((struct guiTextSelect *)o, switch_enabled());
}

static const char *edit_value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    struct Trim *t = &tp->trim;
    switch (index_of(data)) {
    case ROW_INPUT: {
        // Sticks are stored by position; the selector shows and chooses them by control (stick mode).
        unsigned src = MIXER_MapChannel(t->src);
        if (dir) {
            src = SRC_NUM(INPUT_SelectSource(src, dir, NULL));
            // The same mapping converts stored to shown and shown to stored, so it has to be its
            // own inverse.
            t->src = (u8)MIXER_MapChannel(src);
        }
        return INPUT_SourceName(namebuf, src);
    }
    case ROW_STEP: {
        int changed = 0;
        t->step = step_value(t->step, dir, &changed);
        if (changed)
            update_enabled();
        return step_text(t->step);
    }
    case ROW_NEG:
    case ROW_POS: {
        u8 *b = index_of(data) == ROW_NEG ? &t->neg : &t->pos;
        // Only the display changes: the stored button is kept, and reappears if the step goes back
        // to a kind that uses it.
        if (index_of(data) == ROW_NEG && !neg_enabled())
            return "None";
        if (dir)
            *b = step_button(*b, dir);
        return *b ? INPUT_ButtonName(*b) : "None";
    }
    case ROW_SWITCH:
        if (!switch_enabled())
            return "None";
        if (dir)
            t->sw = (u8)INPUT_SelectAbbrevSource(t->sw, dir);
        return INPUT_SourceNameAbbrevSwitch(namebuf, t->sw);
    default:
        return "";
    }
}

// Ten characters just hold "Trim Step" and its terminator; a longer label needs a wider array.
static const char edit_labels[EDIT_ROWS][10] = {"Input", "Trim Step", "Trim -", "Trim +", "Switch"};

static int edit_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow >= TRIM_PAGE_ROWS || absrow >= EDIT_ROWS)
        return 0;
    u8 h = Display.metrics.line_height;
    struct LabelDesc desc = left_desc();
    GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, &desc, NULL, NULL, edit_labels[absrow]);
    GUI_CreateTextSelectPlate(&objs->select[relrow], 60, y, 63, h, &Display.font[TEXTSEL_FONT], NULL, edit_value_cb,
                              (void *)(uintptr_t)absrow);
    if (absrow == ROW_NEG)
        GUI_TextSelectEnable(&objs->select[relrow], neg_enabled());
    else if (absrow == ROW_SWITCH)
        GUI_TextSelectEnable(&objs->select[relrow], switch_enabled());
    return 1;
}

static struct guiObject *edit_getobj_cb(int relrow, int col, void *data)
{
    (void)col;
    (void)data;
    return relrow >= 0 && relrow < TRIM_PAGE_ROWS ? &objs->select[relrow].header : NULL;
}

static const char *save_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return "Save";
}

static void save_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (tp->index < NUM_TRIMS)
        Model.trims[tp->index] = tp->trim;
    // Runs after the copy because the saved trim may name different buttons.
    MIXER_RegisterTrimButtons();
    show_list();
}

static unsigned editor_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        // Leaves without touching Model.trims, so the edits in tp->trim are lost.
        show_list();
        return 1;
    }
    return 0;
}

static void trim_editor(unsigned idx)
{
    PAGE_SetModal(1);
    PAGE_SetActionCB(editor_action);
    tp->index = idx < NUM_TRIMS ? (u8)idx : 0;
    // The copy must be in place before the scrollable is created, because building the rows reads
    // tp->trim to enable or disable selectors.
    tp->trim = Model.trims[tp->index];
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader("Edit");
    u8 hh = Display.metrics.header_height;
    GUI_CreateButtonPlateText(&objs->save, 77, 0, 50, Display.metrics.line_height, &Display.font[BUTTON_FONT],
                              save_text_cb, save_cb, NULL);
    GUI_CreateScrollable(&objs->scrollable, 0, hh, LCD_WIDTH, LCD_HEIGHT - hh, Display.metrics.line_space,
                         EDIT_ROWS, edit_row_cb, edit_getobj_cb, NULL, NULL);
    // Starts at the first row and leaves current_selected alone, as that still holds the place in
    // the list.
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, 0);
    if (obj)
        GUI_SetSelected(obj);
}
