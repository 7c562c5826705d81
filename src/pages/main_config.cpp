// The "Main page config" page: a list of the layout's elements by kind, each with its source, the four
// quick-page slots, a row that adds an element and the "Load" button that takes a layout from a file.
// A long press of ENT opens the graphical layout editor.
#include <stdint.h>
#include <string.h>
#include "pages/pages.h"
#include "target.h"
#include "misc.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "mixer/inputs.h"
#include "protocol/protocol.h"
#include "services/telemetry.h"

// Shows a scrollable list built from Model.elem and edits that array in place, so there is no
// separate copy to store back. The toolkit has row_cb build the rows and getobj_cb find their
// selectable objects; the two agree through row_kind. When the number of elements changes,
// build_list recreates everything at a given list position. A deletion is just noted in the press
// callback and carried out by PAGE_MainLayoutEvent. PAGE_MainLayoutExit saves the selected
// position, and PAGE_MainLayoutInit returns to it.
#define SRC_DELETE 0xff             // a source byte with bit 7 set offers "Delete"
#define BOX_SRC_TELEM_START 5
#define BOX_SRC_TELEM_END 32
#define BOX_SRC_CHAN_START 33
#define BOX_SRC_END 58
#define TELEM_STATE_ON 1
#define LOADSAVE_LAYOUT 4
#define NUM_QUICK_ROWS NUM_QUICKPAGES
#define NUM_EXTRA_ROWS (NUM_QUICK_ROWS + 2)  // the quick pages, the add row, the "Load" row

enum RowKind { ROW_ELEM, ROW_QUICK, ROW_ADD, ROW_LOAD };

static struct maincfg_obj *const objs = &gui_objs.u.maincfg;
static struct mainlayout_page *const mp = &pagemem.mainlayout_page;
static u16 current_selected;        // remembered list position (row offset form)
// Indexed by the relative row: row_cb writes the kind and getobj_cb reads it to know which union
// member is in use.
static u8 row_kind[MAINCFG_MAX_ROWS];

// The element groups in list order, with their titles.
static const struct {
    u8 type;
    char title[8];
} groups[] = {
    {ELEM_SMALLBOX, "Box"}, {ELEM_TOGGLE, "Toggle"}, {ELEM_BAR, "Bar"}, {ELEM_VTRIM, "Trimbar"},
    {ELEM_MODELICO, "Model"}, {ELEM_BATTERY, "Battery"}, {ELEM_TXPOWER, "TxPower"},
};

static int num_elems(void)
{
    // Used elements stand without gaps at the front of the array, so the first unused one ends the
    // count; delete_elem keeps it that way.
    int n = 0;
    while (n < NUM_ELEMS && ELEM_USED(Model.elem[n]))
        n++;
    return n;
}

// The element of list row `row` (grouped order), or -1 past the element rows; *group gets its group.
static int elem_of_row(int row, int *group)
{
    // Takes each group's count off the row until the rest falls inside a group. With two boxes, no
    // toggle and one bar, row 2 becomes row 0 of the bars, and row 3 gives -1 if nothing else is
    // there.
    for (unsigned g = 0; g < ARRAY_SIZE(groups); g++) {
        int count = elem_get_count(groups[g].type);
        if (row < count) {
            *group = (int)g;
            return elem_rel_to_abs(groups[g].type, row);
        }
        row -= count;
    }
    return -1;
}

static void build_list(int offset);

// ---- Element rows ----

static const char *elem_title_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    int idx = (int)(intptr_t)data;
    unsigned type = Model.elem[idx].type;
    for (unsigned g = 0; g < ARRAY_SIZE(groups); g++) {
        unsigned gt = groups[g].type;
        // Big boxes are listed as boxes and horizontal trims as trim bars, since the table holds
        // one type of each pair. The number shown starts at 1.
        if (gt == type || (gt == ELEM_SMALLBOX && type == ELEM_BIGBOX) || (gt == ELEM_VTRIM && type == ELEM_HTRIM)) {
            tfp_snprintf(tempstring, sizeof(tempstring), "%s%d", groups[g].title, elem_abs_to_rel(idx) + 1);
            return tempstring;
        }
    }
    return "";
}

static void toggle_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    TGLICO_Select((int)(intptr_t)data);
}

// Steps a box source by one, leaving out the telemetry values the protocol does not deliver.
static unsigned step_box_source(unsigned src, int dir)
{
    int v = (int)src + (dir > 0 ? 1 : -1);
    if (v < 0 || v > BOX_SRC_END)
        return src;
    if (v >= BOX_SRC_TELEM_START && v <= BOX_SRC_TELEM_END) {
        // Sources after last are jumped over up to the channels. With 10 telemetry values last is
        // 14: up from 14 lands on 33, down from 33 lands on 14. Without telemetry last is 4, so
        // the whole range is skipped.
        int last = BOX_SRC_TELEM_START - 1;      // no telemetry value offered
        if (PROTOCOL_GetTelemetryState() == TELEM_STATE_ON)
            last = (int)TELEMETRY_GetNumTelemSrc() + BOX_SRC_TELEM_START - 1;
        if (v > last)
            v = dir > 0 ? BOX_SRC_CHAN_START : last;
    }
    return (unsigned)v;
}

static unsigned step_source(const struct LayoutElem *e, int dir)
{
    unsigned src = e->src;
    switch (e->type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        return step_box_source(src, dir);
    case ELEM_TOGGLE:
        return INPUT_SelectAbbrevSource(src, dir > 0 ? 1 : -1);
    case ELEM_BAR:
        // Bars, like the trims below, run from 0, shown as None, up to their highest number and
        // stop there instead of wrapping round.
        return dir > 0 ? (src < NUM_CHANNELS ? src + 1 : src) : (src > 0 ? src - 1 : 0);
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        return dir > 0 ? (src < NUM_TRIMS ? src + 1 : src) : (src > 0 ? src - 1 : 0);
    default:
        return 0;
    }
}

static const char *source_text(const struct LayoutElem *e)
{
    static char name[24];
    unsigned src = e->src;
    if (src & SRC_INV_MASK)
        return "Delete";
    switch (e->type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        return GetBoxSource(name, src);
    case ELEM_TOGGLE:
        return INPUT_SourceNameAbbrevSwitch(name, src);
    case ELEM_BAR:
        // Bars store a channel number counted from 1; adding NUM_INPUTS turns it into a source
        // number, as the channels come after the inputs.
        return src ? INPUT_SourceName(name, src + NUM_INPUTS) : "None";
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        if (!src)
            return "None";
        tfp_snprintf(name, sizeof(name), "%s%d", "Trim", (int)src);
        return name;
    default:
        return "None";
    }
}

static const char *source_value_cb(struct guiObject *obj, int dir, void *data)
{
    struct LayoutElem *e = &Model.elem[(intptr_t)data];
    // Below 0 comes the delete mark; from there a step up returns to 0 and a step down does
    // nothing. Since this is tested ahead of step_source, elements without a source can reach it
    // too.
    if (dir < 0 && e->src == 0) {
        e->src = SRC_DELETE;
    } else if (e->src & SRC_INV_MASK) {
        if (dir > 0)
            e->src = 0;
    } else if (dir) {
        e->src = (u8)step_source(e, dir);
    }
    // A press has a meaning just while "Delete" shows, so each step renews the setting. A call
    // with dir 0 merely fetches the text.
    if (dir)
        GUI_TextSelectEnablePress((struct guiTextSelect *)obj, (e->src & SRC_INV_MASK) ? 1 : 0);
    return source_text(e);
}

static void delete_elem(int k)
{
    // Moves the later elements down one place and clears the last slot, which would otherwise stay
    // as a duplicate. Indexes above k change, so rows that carry them must be rebuilt afterwards.
    int last = num_elems() - 1;
    for (int i = k; i < last; i++)
        Model.elem[i] = Model.elem[i + 1];
    if (last >= 0)
        memset(&Model.elem[last], 0, sizeof(Model.elem[last]));
}

static void source_press_cb(struct guiObject *obj, void *data)
{
    int idx = (int)(intptr_t)data;
    if (!(Model.elem[idx].src & SRC_INV_MASK))
        return;
    // The selector is still at work in this call: the list is rebuilt at the next slow tick.
    mp->delete_pending = (u8)(idx + 1);
    // Kept so that the rebuilt list opens where the deleted row was. The pending field holds the
    // index plus one, because 0 means that nothing is waiting.
    mp->delete_offset = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}

// ---- Quick pages ----

static const char *quick_label_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    tfp_snprintf(tempstring, sizeof(tempstring), "%s %d", "Menu", (int)(intptr_t)data + 1);
    return tempstring;
}

static const char *quick_value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    u8 *slot = &Model.quickpage[(intptr_t)data];
    if (dir) {
        int step = dir > 0 ? 1 : -1;
        // Pages that are not valid are stepped over: if 5 and 6 are not, going up from 4 gives 7.
        // If the search runs past either limit, the slot keeps its page.
        int v = *slot + step;
        while (v >= PAGE_GetStartPage() && v < PAGE_GetNumPages() && !PAGE_IsValid(v))
            v += step;
        if (v >= PAGE_GetStartPage() && v < PAGE_GetNumPages())
            *slot = (u8)v;
    }
    return PAGE_GetName(*slot);
}

// ---- Adding and loading ----

static const char *add_type_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed;
    mp->add_type = (u8)GUI_TextSelectHelper(mp->add_type, 0, ELEM_LAST - 1, dir, 1, 1, &changed);
    return GetElemName(mp->add_type);
}

static void add_press_cb(struct guiObject *obj, const void *data)
{
    (void)data;
    // The first free slot is right behind the used ones; with the array full, the press does
    // nothing.
    int i = num_elems();
    if (i >= NUM_ELEMS)
        return;
    u16 w, h;
    GetElementSize(mp->add_type, &w, &h);
    struct LayoutElem *e = &Model.elem[i];
    memset(e, 0, sizeof(*e));
    e->type = mp->add_type;
    e->x = (LCD_WIDTH - w) / 2;
    // Centres the element in a band of 54 pixels starting at 10: a height of 10 gives (54 - 10) /
    // 2 + 10 = 32.
    e->y = (54 - h) / 2 + 10;
    // The new element's row comes in above the add row: one row further down keeps the add row selected.
    build_list(GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj) + 256);
}

static void load_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    PAGE_RemoveAllObjects();
    MODELPage_ShowLoadSave(LOADSAVE_LAYOUT, PAGE_MainLayoutInit);
}

// ---- The list ----

static int size_cb(int absrow, void *data)
{
    (void)data;
    int n = num_elems();
    // A quick-page row takes two lines, the label and the selector below it; this must match what
    // row_cb draws.
    return absrow >= n && absrow < n + NUM_QUICK_ROWS ? 2 : 1;
}

// Builds one row and returns its number of selectable objects: two for a toggle and for the add
// row, one for the others, 0 when relrow is out of range. The element index travels in the
// callbacks' data pointer, so rows go stale once elements are removed.
static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow >= MAINCFG_MAX_ROWS)
        return 0;
    const struct disp_metrics *m = &Display.metrics;
    const struct LabelDesc *font = &Display.font[DEFAULT_FONT];
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    union maincfg_col0 *c0 = &objs->col0[relrow];
    union maincfg_col1 *c1 = &objs->col1[relrow];
    int n = num_elems();
    int group;
    int idx = elem_of_row(absrow, &group);
    if (idx >= 0) {
        row_kind[relrow] = ROW_ELEM;
        void *d = (void *)(intptr_t)idx;
        int count = 1;
        if (groups[group].type == ELEM_TOGGLE) {
            GUI_CreateButtonPlateText(&c0->button, 0, y, 50, m->line_height, &Display.font[BUTTON_FONT],
                                      elem_title_cb, toggle_press_cb, d);
            count++;
        } else {
            struct LabelDesc desc = *font;
            desc.style = STYLE_LEFT;
            GUI_CreateLabelBox(&c0->label, 0, y, 56, m->line_height, &desc, elem_title_cb, NULL, d);
        }
        GUI_CreateTextSelectPlate(&c1->select, 56, y, 68, m->line_height, sel, source_press_cb, source_value_cb,
                                  d);
        // A row may be built while its source carries the delete mark, so the press setting is
        // taken from the model.
        GUI_TextSelectEnablePress(&c1->select, (Model.elem[idx].src & SRC_INV_MASK) ? 1 : 0);
        return count;
    }
    int extra = absrow - n;
    if (extra < NUM_QUICK_ROWS) {
        row_kind[relrow] = ROW_QUICK;
        void *d = (void *)(intptr_t)extra;
        struct LabelDesc desc = *font;
        desc.style = STYLE_LEFT;
        GUI_CreateLabelBox(&c0->label, 0, y, 0, m->line_height, &desc, quick_label_cb, NULL, d);
        GUI_CreateTextSelectPlate(&c1->select, 0, y + m->line_space, 124, m->line_height, sel, NULL, quick_value_cb,
                                  d);
        return 1;
    }
    if (extra == NUM_QUICK_ROWS) {
        row_kind[relrow] = ROW_ADD;
        GUI_CreateTextSelectPlate(&c0->select, 0, y, 68, m->line_height, sel, NULL, add_type_cb, NULL);
        GUI_CreateButtonPlateText(&c1->button, 68, y, 50, m->line_height, &Display.font[BUTTON_FONT], NULL,
                                  add_press_cb, "Add");
        return 2;
    }
    row_kind[relrow] = ROW_LOAD;
    GUI_CreateButtonPlateText(&c0->button, 0, y, 124, m->line_height, &Display.font[BUTTON_FONT], NULL,
                              load_press_cb, "Load");
    return 1;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= MAINCFG_MAX_ROWS)
        return NULL;
    switch (row_kind[relrow]) {
    case ROW_ELEM:
        // Column 0 of an element row is a label or, for a toggle, a button in the same union; the
        // header's type tells them apart. With a label the selector is the row's one selectable
        // object.
        return col == 0 && objs->col0[relrow].button.header.Type == Button ? &objs->col0[relrow].button.header
                                                                           : &objs->col1[relrow].select.header;
    case ROW_QUICK:
        return &objs->col1[relrow].select.header;
    case ROW_ADD:
        return col == 0 ? &objs->col0[relrow].select.header : &objs->col1[relrow].button.header;
    default:
        return &objs->col0[relrow].button.header;
    }
}

static unsigned config_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    // Events that are neither a press nor a long press end here; the 0 at the end reports a button
    // as not handled.
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT) && !(flags & BUTTON_LONGPRESS)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_ENTER) && (flags & BUTTON_LONGPRESS)) {
        // The position must be saved while the list still exists, because MAINPAGE_ShowLayout
        // removes its objects.
        PAGE_MainLayoutExit();
        MAINPAGE_ShowLayout();
        return 1;
    }
    return 0;
}

// (Re)creates the list and selects the object at the list position `offset`.
static void build_list(int offset)
{
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(config_action);
    PAGE_ShowHeader("Layout: Long-Press ENT");
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         (u8)(num_elems() + NUM_EXTRA_ROWS), row_cb, getobj_cb, size_cb, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, offset);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_MainLayoutInit(int page)
{
    (void)page;
    PAGE_SetModal(0);
    // Objects are removed before their memory is cleared, so that the toolkit is not left with
    // links into zeroed objects. Clearing mp also drops a deletion still waiting.
    PAGE_RemoveAllObjects();
    memset(mp, 0, sizeof(*mp));
    memset(objs, 0, sizeof(*objs));
    build_list(current_selected);
}

void PAGE_MainLayoutEvent(void)
{
    if (!mp->delete_pending || PAGE_GetModal())
        return;
    int idx = mp->delete_pending - 1;
    // Cleared so that the next tick does not also delete the element that moves into this index.
    mp->delete_pending = 0;
    delete_elem(idx);
    build_list(mp->delete_offset);
}

void PAGE_MainLayoutExit(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // A selection outside this list leaves the earlier position in place.
    if (obj && GUI_FindScrollableParent(obj) == &objs->scrollable)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}

void MAINPAGE_ConfigReset(void)
{
    current_selected = 0;
}
