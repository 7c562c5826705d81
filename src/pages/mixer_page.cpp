// The "Mixer" page: the list of output and virtual channels, the template editor of one channel
// ("None" ... "Cyclic3") with its live graphs, and the channel reorder. The template editor edits
// the copy in pagemem.mixer_page; only "Save" or a long press of Enter stores it in the model.
#include <stdint.h>
#include <string.h>
#include "pages/mixer_page.h"
#include "misc.h"
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "mixer/buttons.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "protocol/protocol.h"

static struct mixer_list_obj *const lobj = &gui_objs.u.mixer.u.list;
static struct mixer_template_obj *const tobj = &gui_objs.u.mixer.u.tmpl;
// All editor state lives in this one page memory, which mixpage_show_list() zeroes each time the
// list is built. Anything that must survive a return to the list has to be kept elsewhere.
static struct mixer_page *const mp = &pagemem.mixer_page;

// Row offset of the list's selection. It is kept outside the page memory so that clearing that
// memory does not lose it, and MIXPAGE_Reset() puts it back to the first row.
u16 mixpage_current_selected;
static u8 template_shown;       // the template editor is on screen (for the live graphs)

#define NO_MIXER 0xFF           // a row that edits the current mixer of the complex screen

// ---- Channel names ----

// Heli models whose output channels use a cyclic template show Virt1..Virt3 as the swash inputs.
static int is_cyclic_virtual(unsigned ch)
{
    // One output channel with any of the three cyclic templates is enough. Virtual channels beyond
    // the third keep their ordinary names.
    if (Model.type != MODELTYPE_HELI || ch < NUM_OUT_CHANNELS || ch > NUM_OUT_CHANNELS + 2)
        return 0;
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
        if (Model.templates[i] >= MIXERTEMPLATE_CYC1 && Model.templates[i] <= MIXERTEMPLATE_CYC3)
            return 1;
    return 0;
}

const char *MIXPAGE_ChanName(char *str, unsigned ch)
{
    static const char cyclic[3][4] = {"AIL", "ELE", "COL"};
    if (is_cyclic_virtual(ch)) {
        tfp_sprintf(str, "%s-%s", "CYC", cyclic[ch - NUM_OUT_CHANNELS]);
        return str;
    }
    // The range test must come first: limits are looked up only for output channels, so a virtual
    // channel never gets the "!" mark for reversed.
    const char *rev = ch < NUM_OUT_CHANNELS && (Model.limits[ch].flags & CH_REVERSE) ? "!" : "";
    const u8 *order = PROTOCOL_ChannelMap(Model.protocol);
    char name[INPUT_NAME_SIZE];
    // With a protocol channel map the name is built from the channel number counted from 1 and the
    // mapped input. Reversed channel index 2 gives "!3-" followed by the abbreviation of order[2].
    // Channels past the map use their plain source name.
    if (order && ch < PROTO_MAP_LEN) {
        tfp_sprintf(str, "%s%d-%s", rev, (int)ch + 1, INPUT_SourceNameAbbrevSwitch(name, order[ch]));
        return str;
    }
    tfp_sprintf(str, "%s%s", rev, INPUT_SourceName(name, ch + NUM_SOURCE_OUT_START));
    return str;
}

const char *MIXPAGE_ChannelNameCB(struct guiObject *obj, const void *data)
{
    (void)obj;
    // Plain source name, without the reverse mark, the protocol map or the cyclic names that
    // MIXPAGE_ChanName() adds. The text sits in the shared tempstring and lasts only until its
    // next use.
    return INPUT_SourceName(tempstring, (unsigned)(uintptr_t)data + NUM_SOURCE_OUT_START);
}

const char *MIXPAGE_ChanNameProtoCB(struct guiObject *obj, const void *data)
{
    (void)obj;
    return MIXPAGE_ChanName(tempstring, (unsigned)(uintptr_t)data);
}

// ---- Channel list ----

static int num_out_channels(void)
{
    return Model.num_channels > NUM_OUT_CHANNELS ? (int)NUM_OUT_CHANNELS : (int)Model.num_channels;
}

// The channel shown on list row r: the model's output channels, then the ten virtual channels.
static unsigned channel_of_row(int row)
{
    // Output channels the model does not use are skipped. With 6 channels, rows 0 to 5 are
    // channels 0 to 5 and row 6 is already NUM_OUT_CHANNELS, the first virtual one.
    int n = num_out_channels();
    return row < n ? (unsigned)row : (unsigned)NUM_OUT_CHANNELS + (unsigned)(row - n);
}

static void remember_list_position(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // A selection outside the list leaves the earlier position untouched.
    if (obj && GUI_FindScrollableParent(obj) == &lobj->scrollable)
        mixpage_current_selected = (u16)GUI_ScrollableGetObjRowOffset(&lobj->scrollable, obj);
}

static const char *template_name_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    return MIXER_TemplateName(MIXER_GetTemplate((unsigned)(uintptr_t)data));
}

static const char *first_source_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    unsigned ch = (unsigned)(uintptr_t)data;
    // The walk stops at the first mixer without a source, so the model's used mixers must be
    // stored without gaps. The first one that feeds the channel decides the text. With a fixed
    // curve the source has no effect on the output, so the cell stays blank.
    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src; i++) {
        const struct Mixer *m = &Model.mixers[i];
        if (m->dest == ch)
            return m->curve.type == CURVE_FIXED ? "" : INPUT_SourceName(tempstring, m->src);
    }
    return "";
}

static void open_template(unsigned ch);
static void open_limits(struct guiObject *obj, const void *data);
static void open_rename(struct guiObject *obj, const void *data);

static void template_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    remember_list_position();
    open_template((unsigned)(uintptr_t)data);
}

static int list_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (relrow >= MIXER_LIST_ROWS)
        return 0;
    // The channel, not the row, goes into every object's callback data. open_channel_reorder()
    // reads it back from the selected button.
    unsigned ch = channel_of_row(absrow);
    const void *cd = (const void *)(uintptr_t)ch;
    u8 h = Display.metrics.line_height;
    const struct LabelDesc *button = &Display.font[BUTTON_FONT];
    // Number of objects in the row that can be selected: the name button and the template button.
    // It must agree with what list_getobj_cb() returns for the columns.
    int selectable = 2;
    if (ch < NUM_OUT_CHANNELS) {
        GUI_CreateButtonPlateText(&lobj->name[relrow], 0, y, 35, h, button, MIXPAGE_ChanNameProtoCB, open_limits, cd);
    } else if (is_cyclic_virtual(ch)) {
        // A swash input has a fixed name, so it gets a label instead of a rename button and only
        // the template button is selectable.
        GUI_CreateLabelBox(&lobj->name_label[relrow], 0, y, 35, h, &labelDesc, MIXPAGE_ChanNameProtoCB, NULL, cd);
        selectable = 1;
    } else {
        GUI_CreateButtonPlateText(&lobj->name[relrow], 0, y, 35, h, button, MIXPAGE_ChanNameProtoCB, open_rename, cd);
    }
    GUI_CreateButtonPlateText(&lobj->tmpl[relrow], 36, y, 46, h, button, template_name_cb, template_press, cd);
    GUI_CreateLabelBox(&lobj->src[relrow], 85, y, 45, h, &labelDesc, first_source_cb, NULL, cd);
    return selectable;
}

static struct guiObject *list_getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= MIXER_LIST_ROWS)
        return NULL;
    // Rows whose name is a label have no used name button, so column 0 falls through to the
    // template button.
    if (col == 0 && (lobj->name[relrow].header.flags & OBJ_USED))
        return &lobj->name[relrow].header;
    return &lobj->tmpl[relrow].header;
}

static const char *channel_entry_text(u8 entry)
{
    // One static buffer serves all entries, so a returned name is overwritten by the next call.
    // Entries count from 1, and 0 is an empty place.
    static char name[16];
    return entry ? MIXPAGE_ChanName(name, entry - 1u) : "";
}

// Takes the reorder screen's new channel order: position j gets what channel list[j] - 1 had.
static void channel_reorder_done(const u8 *list)
{
    // A null list brings no new order; the mixer list is simply shown again and the model stays as
    // it is.
    if (!list) {
        mixpage_show_list();
        return;
    }
    MIXER_ReorderChannels(list);
}

static void open_channel_reorder(void)
{
    unsigned selected = 0;
    struct guiObject *obj = GUI_GetSelected();
    // This has to run while the list's objects still exist, because the position is read from the
    // selected object.
    remember_list_position();
    // The cast relies on both selectable objects of a list row being buttons with the channel as
    // data. The reorder screen covers all channels, so it needs this channel number: the row
    // number would be wrong when the model uses fewer outputs than the maximum.
    if (obj && GUI_FindScrollableParent(obj) == &lobj->scrollable)
        selected = (unsigned)(uintptr_t)((struct guiButton *)obj)->cb_data;
    PAGE_ShowReorderList(mp->list, NUM_CHANNELS, (u8)selected, 0, channel_entry_text, channel_reorder_done);
}

static unsigned list_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    if (buttons == BUTTON_MASK(BUT_EXIT) && (flags & BUTTON_PRESS)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    // Only the long press opens the reorder; a short press of Right falls through to the final
    // return 0.
    if (buttons == BUTTON_MASK(BUT_RIGHT) && (flags & BUTTON_LONGPRESS)) {
        open_channel_reorder();
        return 1;
    }
    return 0;
}

void mixpage_show_list(void)
{
    PAGE_SetModal(0);
    // The rate tracking of the "Expo&DR" editor may still be registered. It is dropped before the
    // objects it compares against are removed.
    GUI_SelectionNotify(NULL);
    template_shown = 0;
    // This throws away the template copy, which is how Exit in the editor cancels. Whoever wants
    // to keep the edits must commit before calling here.
    memset(mp, 0, sizeof(*mp));
    PAGE_SetActionCB(list_action);
    PAGE_RemoveAllObjects();
    PAGE_ShowHeader("Mixer    Reorder:Hold R+");
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&lobj->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         (u8)(num_out_channels() + NUM_VIRT_CHANNELS), list_row_cb, list_getobj_cb, NULL, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&lobj->scrollable, mixpage_current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void MIXPAGE_Reset(void)
{
    mixpage_current_selected = 0;
}

void PAGE_MixerInit(int page)
{
    (void)page;
    mixpage_show_list();
}

void PAGE_MixerExit(void)
{
    // From the template editor there is nothing to remember: template_press() stored the list
    // position before opening it.
    if (!template_shown && !PAGE_GetModal())
        remember_list_position();
}

void PAGE_MixerEvent(void)
{
    // The flag is cleared before the limit copy is stored, so one change is stored once.
    if (mp->are_limits_changed) {
        mp->are_limits_changed = 0;
        MIXER_SetLimit(mp->channel, &mp->limit);
        GUI_RedrawAllObjects();     // a reversed channel's name changes
    }
    // Only the templates from "Simple" to "Complex" have graphs. A set edit_done holds the redraw
    // back until mixpage_template_done() clears it. The cached inputs are compared last, so they
    // are not touched while no graph can be redrawn.
    if (template_shown && !mp->edit_done && mp->cur_template >= MIXERTEMPLATE_SIMPLE &&
        mp->cur_template <= MIXERTEMPLATE_COMPLEX && MIXER_GetCachedInputs(mp->raw, 100))
        MIXPAGE_RedrawGraphs();
}

// ---- Virtual channel names ----

static void rename_done(struct guiObject *obj, int *result)
{
    // For an output channel the unsigned subtraction wraps to a huge number, which the range test
    // below rejects along with virtual channels past the end.
    unsigned v = mp->channel - NUM_OUT_CHANNELS;
    if (*result == 1 && v < NUM_VIRT_CHANNELS) {
        // Clearing first leaves no remains of a longer old name behind the new terminator.
        memset(Model.virtname[v], 0, sizeof(Model.virtname[v]));
        strlcpy(Model.virtname[v], mp->name, sizeof(Model.virtname[v]));
    }
    GUI_RemoveObj(obj);
    PAGE_SetModal(0);
    GUI_RedrawAllObjects();
}

static void open_rename(struct guiObject *obj, const void *data)
{
    (void)obj;
    unsigned ch = (unsigned)(uintptr_t)data;
    // An output channel wraps to a large value here and is refused by the next test.
    unsigned v = ch - NUM_OUT_CHANNELS;
    if (v >= NUM_VIRT_CHANNELS)
        return;
    // rename_done() gets no channel, so it finds its target through this field.
    mp->channel = (u8)ch;
    // The stored name may fill all ten bytes; the keyboard edits nine and the terminator.
    memset(mp->name, 0, sizeof(mp->name));
    // An unnamed channel starts with its default text, such as "Virt3" for index 2. Copying one
    // byte less than the buffer keeps the zero from the memset as terminator.
    if (Model.virtname[v][0])
        memcpy(mp->name, Model.virtname[v], sizeof(mp->name) - 1);
    else
        tfp_snprintf(mp->name, sizeof(mp->name), "Virt%d", (int)v + 1);
    PAGE_SetModal(1);
    GUI_CreateKeyboard(&lobj->keyboard, KEYBOARD_ALPHA, mp->name, sizeof(mp->name) - 1, rename_done,
                       &mp->keyboard_result);
}

// ---- Template editor: the copy ----

// Keeps the copy consistent with its template; the first num_mixers copies are what a commit stores.
static void sync_mixers(void)
{
    // Runs after every edit and before every store. It derives the fields the user cannot set in
    // the current template, so the rows, the graphs and the commit all see the same mixers.
    struct Mixer *m = mp->mixer;
    switch (mp->cur_template) {
    case MIXERTEMPLATE_SIMPLE:
        mp->num_mixers = 1;
        m[0].sw = 0;
        MIXER_SET_MUX(&m[0], MUX_REPLACE);
        break;
    case MIXERTEMPLATE_EXPO_DR:
        mp->num_mixers = 1;
        // Copy 1 is the mid rate and copy 2 the low rate; each is in use only while its switch is
        // set. With only Switch2 set, num_mixers becomes 3 and copy 1 has source 0. With only
        // Switch1 set it becomes 2.
        for (int k = 1; k <= 2; k++) {
            struct Mixer *r = &m[k];
            if (r->sw) {
                // A low rate counts even without a mid rate: the copy between is stored as nothing.
                mp->num_mixers = (u8)(k + 1);
                r->src = m[0].src;
                r->dest = m[0].dest;
                r->offset = 0;
                // Only the trim flag is taken over from the high rate; the mux is forced to
                // replace.
                r->flags = (u8)((m[0].flags & MIXER_APPLY_TRIM) | MUX_REPLACE);
            } else {
                // Source 0 marks the copy as unused, but its curve and scale stay, so setting the
                // switch again brings the rate back.
                r->src = 0;
            }
            // A linked rate follows each change of the high-rate curve, even while its switch is
            // off. Whatever curve it had is overwritten.
            if (mp->link_curves & (k == 1 ? MIXER_PAGE_LINK_MID : MIXER_PAGE_LINK_LOW))
                r->curve = m[0].curve;
        }
        MIXER_SET_MUX(&m[0], MUX_REPLACE);
        m[0].offset = 0;
        m[0].sw = 0;
        break;
    case MIXERTEMPLATE_COMPLEX:
        // Source, switch, mux and offset are left as the user set them; only the count is derived.
        mp->num_mixers = mp->num_complex_mixers;
        break;
    default:
        // "None" and the cyclic templates have no mixers of their own, so a commit passes a count
        // of zero.
        mp->num_mixers = 0;
        break;
    }
}

void mixpage_sync(void)
{
    sync_mixers();
}

static void commit(void)
{
    // The sync comes first because num_mixers must match the template that is about to be stored.
    sync_mixers();
    MIXER_SetLimit(mp->channel, &mp->limit);
    MIXER_SetTemplate(mp->channel, mp->cur_template);
    MIXER_SetMixers(mp->mixer, mp->num_mixers);
}

static void open_template(unsigned ch)
{
    template_shown = 0;
    PAGE_SetModal(1);
    mp->channel = (u8)ch;
    MIXER_GetLimit(ch, &mp->limit);
    mp->cur_template = MIXER_GetTemplate(ch);
    mp->num_mixers = 1;
    // Every slot is prepared for this channel but left without a source, so slots that
    // MIXER_GetMixers() does not fill count as unused.
    for (int i = 0; i < MIXER_PAGE_MAX_MIXERS; i++) {
        memset(&mp->mixer[i], 0, sizeof(mp->mixer[i]));
        MIXER_InitMixer(&mp->mixer[i], ch);
        mp->mixer[i].src = 0;
    }
    if (mp->cur_template != MIXERTEMPLATE_NONE)
        mp->num_mixers = (u8)MIXER_GetMixers((int)ch, mp->mixer, MIXER_PAGE_MAX_MIXERS);
    // The complex screen needs at least one mixer to show, even when the channel has none stored.
    mp->num_complex_mixers = mp->num_mixers ? mp->num_mixers : 1;
    // Links are not read from the model but worked out from the curves: a rate is linked unless
    // its stored curve differs from the high rate's. With two mixers and different curves only the
    // mid link is cleared. An unlinked rate with an identical curve therefore opens as linked.
    mp->link_curves = MIXER_PAGE_LINK_MID | MIXER_PAGE_LINK_LOW;
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR) {
        if (mp->num_mixers >= 2 && memcmp(&mp->mixer[1].curve, &mp->mixer[0].curve, sizeof(struct Curve)))
            mp->link_curves &= ~MIXER_PAGE_LINK_MID;
        if (mp->num_mixers >= 3 && memcmp(&mp->mixer[2].curve, &mp->mixer[0].curve, sizeof(struct Curve)))
            mp->link_curves &= ~MIXER_PAGE_LINK_LOW;
    }
    mp->cur_mixer = 0;
    mp->graph_mixer = 0;
    memset(mp->raw, 0, sizeof(mp->raw));
    MIXER_GetCachedInputs(mp->raw, 0);
    // This comes last because it builds the screen from the fields set above.
    MIXPAGE_ChangeTemplate(1);
}

// ---- Template editor: rows ----

enum RowItem { IT_SRC, IT_CURVE, IT_SCALE, IT_OFFSET, IT_SWITCH, IT_MUX, IT_COUNT, IT_PAGE, IT_TRIM, IT_LINK };

struct template_row {          // no pointers: the tables stay constant data in any build
    // Ten bytes are just enough for "High-Rate" and its terminator; a longer label needs a larger
    // field.
    char label[10];
    u8 item;
    u8 mixer;                   // index into the copy, NO_MIXER for the current one
};

static const struct template_row simple_rows[] = {
    {"Src", IT_SRC, 0}, {"Curve", IT_CURVE, 0}, {"Scale", IT_SCALE, 0}, {"Offset", IT_OFFSET, 0},
};
// Three rows for each rate, in the order high, mid, low. body_row_cb() and expo_selection() rely
// on rows 3 and 6 being the first rows of the second and third group.
static const struct template_row expo_rows[] = {
    {"Src", IT_SRC, 0}, {"High-Rate", IT_CURVE, 0}, {"Scale", IT_SCALE, 0},
    {"Switch1", IT_SWITCH, 1}, {"Mid-Rate", IT_LINK, 1}, {"Scale1", IT_SCALE, 1},
    {"Switch2", IT_SWITCH, 2}, {"Low-Rate", IT_LINK, 2}, {"Scale2", IT_SCALE, 2},
};
static const struct template_row complex_rows[] = {
    {"Mixers", IT_COUNT, NO_MIXER}, {"Page", IT_PAGE, NO_MIXER}, {"Switch", IT_SWITCH, NO_MIXER},
    {"Mux", IT_MUX, NO_MIXER}, {"Src", IT_SRC, NO_MIXER}, {"Curve", IT_CURVE, NO_MIXER},
    {"Scale", IT_SCALE, NO_MIXER}, {"Offset", IT_OFFSET, NO_MIXER}, {"Trim", IT_TRIM, NO_MIXER},
};

// A null result means the template has only the header and no rows, as with "None" and the cyclic
// templates.
static const struct template_row *body_rows(int *count)
{
    switch (mp->cur_template) {
    case MIXERTEMPLATE_SIMPLE: *count = ARRAY_SIZE(simple_rows); return simple_rows;
    case MIXERTEMPLATE_EXPO_DR: *count = ARRAY_SIZE(expo_rows); return expo_rows;
    case MIXERTEMPLATE_COMPLEX: *count = ARRAY_SIZE(complex_rows); return complex_rows;
    default: *count = 0; return NULL;
    }
}

static const struct template_row *row_at(int absrow)
{
    int count;
    const struct template_row *rows = body_rows(&count);
    // Row numbers come from callback data and scroll positions, so anything outside the current
    // table gives null, which callers have to test.
    return rows && absrow >= 0 && absrow < count ? &rows[absrow] : NULL;
}

static struct Mixer *row_mixer(const struct template_row *row)
{
    // The current mixer is looked up on each call, so changing "Page" redirects all the complex
    // rows without rebuilding them.
    return &mp->mixer[row->mixer == NO_MIXER ? mp->cur_mixer : row->mixer];
}

static u8 link_bit(const struct template_row *row)
{
    // Meant for rows of copies 1 and 2 only; everything other than 1 yields the low-rate bit.
    return row->mixer == 1 ? MIXER_PAGE_LINK_MID : MIXER_PAGE_LINK_LOW;
}

// The "Src" row stays editable while some mixer it feeds has a curve that reads its input.
static int source_enabled(void)
{
    const struct Mixer *m = mp->mixer;
    // The high rate's source is copied to both rates, so the row is needed as long as any active
    // one reads it. A rate without a switch does not count.
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR)
        return m[0].curve.type != CURVE_FIXED || (m[1].sw && m[1].curve.type != CURVE_FIXED) ||
               (m[2].sw && m[2].curve.type != CURVE_FIXED);
    return mp->mixer[mp->cur_mixer].curve.type != CURVE_FIXED;
}

// Whether a row's value can be changed now (the rate rows of "Expo&DR" need their switch).
static int row_enabled(const struct template_row *row)
{
    const struct Mixer *m = row_mixer(row);
    if (row->item == IT_SRC)
        return source_enabled();
    if (mp->cur_template != MIXERTEMPLATE_EXPO_DR || row->mixer == 0)
        return 1;
    switch (row->item) {
    // A linked curve is locked because the next sync would overwrite any change with the high-rate
    // curve.
    case IT_LINK: return m->sw != 0 && !(mp->link_curves & link_bit(row));
    case IT_SCALE: return m->sw != 0;
    // The switch rows stay editable, since setting the switch is what enables the rest of the
    // rate.
    default: return 1;
    }
}

// Data of a row's objects: the absolute row.
static int row_of_data(const void *data)
{
    // Objects carry the row number rather than a pointer to the row, and callbacks resolve it with
    // row_at() when they run.
    return (int)(uintptr_t)data;
}

static void update_body(void)
{
    struct guiScrollable *s = &tobj->scrollable;
    // Widgets are updated in place, without being recreated, so this can run from within one of
    // their own callbacks.
    for (int r = 0; r < GUI_ScrollableVisibleRows(s) && r < MIXER_LIST_ROWS; r++) {
        const struct template_row *row = row_at(GUI_ScrollableCurrentRow(s) + r);
        if (!row)
            continue;
        if (tobj->value[r].header.flags & OBJ_USED) {
            GUI_TextSelectEnable(&tobj->value[r], (u8)row_enabled(row));
            GUI_Redraw(&tobj->value[r].header);
        }
        if (tobj->button[r].header.flags & OBJ_USED) {
            if (row->item == IT_LINK)
                GUI_ButtonEnable(&tobj->button[r].header, row_mixer(row)->sw != 0);
            else
                GUI_SetHidden(&tobj->button[r].header, !MIXER_SourceHasTrim(SRC_NUM(row_mixer(row)->src)));
            GUI_Redraw(&tobj->button[r].header);
        }
    }
}

static void body_changed(void)
{
    // The order matters: graphs and enabled states read the mixer count and the linked curves that
    // the sync sets.
    sync_mixers();
    MIXPAGE_RedrawGraphs();
    update_body();
}

// Indexed by the mux value, so the names must keep the order of the mux constants.
static const char *mux_names[MUX_LAST] = {"replace", "mult", "add", "max", "min", "delay", "beep"};

// Serves both to show a value, with dir 0, and to change it. Each case writes the edit into the
// copy, and one common step at the end refreshes everything that depends on it.
static const char *value_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    const struct template_row *row = row_at(row_of_data(data));
    if (!row)
        return "";
    struct Mixer *m = row_mixer(row);
    int changed = 0;
    u8 src_changed = 0;
    const char *text = tempstring;
    switch (row->item) {
    case IT_SRC:
        if (dir)
            m->src = (u8)INPUT_SelectSource(m->src, dir, &src_changed);
        // "None" is only shown here; the stored source is kept and reappears when a curve reads it
        // again.
        text = source_enabled() ? INPUT_SourceName(tempstring, m->src) : "None";
        break;
    case IT_SWITCH:
        if (dir)
            m->sw = (u8)INPUT_SelectSource(m->sw, dir, &src_changed);
        text = INPUT_SourceName(tempstring, m->sw);
        break;
    case IT_LINK:
    case IT_CURVE:
        m->curve.type = GUI_TextSelectHelper(m->curve.type, 0, CURVE_MAX - 1, dir, 1, 1, &changed);
        // "Linked" appears whenever the row is locked, so also for a rate whose switch is off.
        if (row->item == IT_LINK && !row_enabled(row))
            text = "Linked";
        else
            text = CURVE_GetName(tempstring, &m->curve);
        break;
    case IT_SCALE:
        m->scalar = (s8)GUI_TextSelectHelper(m->scalar, -125, 125, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", m->scalar);
        break;
    case IT_OFFSET:
        m->offset = (s8)GUI_TextSelectHelper(m->offset, -125, 125, dir, 1, 5, &changed);
        tfp_sprintf(tempstring, "%d", m->offset);
        break;
    case IT_MUX: {
        // A mux value outside the table is treated as replace, which keeps the index into
        // mux_names valid. It is written back below even when nothing was changed.
        int mux = GUI_TextSelectHelper(MIXER_MUX(m) < MUX_LAST ? MIXER_MUX(m) : MUX_REPLACE, 0, MUX_LAST - 1,
                                       dir, 1, 1, &changed);
        MIXER_SET_MUX(m, mux);
        text = mux_names[mux];
        break;
    }
    case IT_COUNT: {
        int old = mp->num_complex_mixers;
        // The lower bound keeps the mixer now on screen inside the count: on page 3, cur_mixer is
        // 2 and the count cannot go below 3.
        int n = GUI_TextSelectHelper(old, mp->cur_mixer + 1, MIXER_PAGE_MAX_MIXERS, dir, 1, 1, &changed);
        mp->num_complex_mixers = (u8)n;
        // The mixer coming into use starts from the first source, whatever it held while it was
        // beyond the count (a mixer without a source would not be stored at all).
        if (n > old) {
            mp->mixer[n - 1].src = 1;
            mp->mixer[n - 1].dest = mp->channel;
        }
        tfp_sprintf(tempstring, "%d", n);
        break;
    }
    case IT_PAGE: {
        int cur = GUI_TextSelectHelper(mp->cur_mixer, 0, mp->num_complex_mixers - 1, dir, 1, 1, &changed);
        mp->cur_mixer = (u8)cur;
        // The graph follows the page. The number shown counts from 1 while cur_mixer counts from
        // 0.
        mp->graph_mixer = (u8)cur;
        tfp_sprintf(tempstring, "%d", cur + 1);
        break;
    }
    default:
        text = "";
        break;
    }
    if (changed || src_changed)
        body_changed();
    return text;
}

static void toggle_inverted(u8 *src)
{
    // Without this test an empty source would become nonzero through the inversion bit, and checks
    // such as "if (r->sw)" would take it for a real switch.
    if (SRC_NUM(*src))
        *src ^= SRC_INV_MASK;
}

static void open_mixer_reorder(void);
static void remember_body_position(void);

static void value_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    const struct template_row *row = row_at(row_of_data(data));
    if (!row)
        return;
    struct Mixer *m = row_mixer(row);
    switch (row->item) {
    case IT_SRC:
        if (!source_enabled())
            return;
        toggle_inverted(&m->src);
        break;
    case IT_SWITCH:
        toggle_inverted(&m->sw);
        break;
    case IT_CURVE:
    case IT_LINK:
        // Curve types up to CURVE_FIXED have no editor to open, and a linked or switched-off rate
        // is not editable.
        if (m->curve.type > CURVE_FIXED && row_enabled(row)) {
            // The position is read from the selected object, so it has to be saved before the
            // curve editor replaces the screen. mixpage_template_done() uses it on the way back.
            remember_body_position();
            MIXPAGE_EditCurves(m, mixpage_template_done);
        }
        return;
    case IT_PAGE:
        remember_body_position();
        open_mixer_reorder();
        return;
    default:
        return;
    }
    body_changed();
}

static void value_input_cb(struct guiObject *obj, int src, int value, void *data)
{
    (void)obj;
    (void)value;
    const struct template_row *row = row_at(row_of_data(data));
    if (!row)
        return;
    struct Mixer *m = row_mixer(row);
    u8 changed = 0;
    // Here the new source comes from the input reported in src rather than from stepping through
    // the list, and only a real change triggers the refresh.
    if (row->item == IT_SRC && source_enabled())
        m->src = (u8)INPUT_SelectInput(m->src, (unsigned)src, &changed);
    else if (row->item == IT_SWITCH)
        m->sw = (u8)INPUT_SelectInput(m->sw, (unsigned)src, &changed);
    if (changed)
        body_changed();
}

static const char *button_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    const struct template_row *row = row_at(row_of_data(data));
    if (!row)
        return "";
    if (row->item == IT_TRIM)
        return (row_mixer(row)->flags & MIXER_APPLY_TRIM) ? "Trim" : "No Trim";
    return row->label;
}

static void button_press_cb(struct guiObject *obj, const void *data)
{
    const struct template_row *row = row_at(row_of_data(data));
    // A rate without a switch has its link button disabled, and a press on it must not toggle the
    // link.
    if (!row || !GUI_IsButtonEnabled(obj))
        return;
    if (row->item == IT_TRIM)
        row_mixer(row)->flags ^= MIXER_APPLY_TRIM;
    else
        mp->link_curves ^= link_bit(row);
    body_changed();
}

static int body_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    const struct template_row *row = row_at(absrow);
    if (!row || relrow >= MIXER_LIST_ROWS)
        return 0;
    const void *cd = (const void *)(uintptr_t)absrow;
    u8 ls = Display.metrics.line_space, h = Display.metrics.line_height;
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    const struct LabelDesc *but = &Display.font[BUTTON_FONT];
    if (row->item == IT_TRIM) {
        GUI_CreateButtonPlateText(&tobj->button[relrow], 0, y, 60, h, but, button_text_cb, button_press_cb, cd);
        // The button is created even when hidden, so update_body() can show it once the source has
        // a trim. While hidden, the row offers nothing to select.
        int shown = MIXER_SourceHasTrim(SRC_NUM(row_mixer(row)->src));
        GUI_SetHidden(&tobj->button[relrow].header, !shown);
        return shown;
    }
    int selectable = 1;
    if (row->item == IT_LINK) {
        GUI_CreateButtonPlateText(&tobj->button[relrow], 0, y, 60, h, but, button_text_cb, button_press_cb, cd);
        GUI_ButtonEnable(&tobj->button[relrow].header, row_mixer(row)->sw != 0);
        // The link button and the curve value below it are both selectable.
        selectable = 2;
    } else if (mp->cur_template == MIXERTEMPLATE_EXPO_DR && absrow == 3) {
        // The line's colours are set on a local copy, so the shared labelDesc stays unchanged. The
        // label moves down one pixel and loses one in height, so it still ends at the same place.
        struct LabelDesc line = labelDesc;
        line.fill_color = line.outline_color = 0xffff;
        GUI_CreateRect(&tobj->separator, 0, y, 60, 1, &line);
        GUI_CreateLabelBox(&tobj->label[relrow], 0, y + 1, 60, h - 1, &labelDesc, NULL, NULL, row->label);
    } else {
        GUI_CreateLabelBox(&tobj->label[relrow], 0, y, 60, h, &labelDesc, NULL, NULL, row->label);
    }
    int pressable = row->item == IT_SRC || row->item == IT_SWITCH || row->item == IT_CURVE ||
                    row->item == IT_LINK || row->item == IT_PAGE;
    // Source and switch rows use the widget that also takes value_input_cb(). The value sits one
    // line below its label, so a row takes up two lines.
    if (row->item == IT_SRC || row->item == IT_SWITCH)
        GUI_CreateTextSourcePlate(&tobj->value[relrow], 0, y + ls, 60, h, sel, value_press_cb, value_cb,
                                  value_input_cb, (void *)(uintptr_t)absrow);
    else
        GUI_CreateTextSelectPlate(&tobj->value[relrow], 0, y + ls, 60, h, sel, pressable ? value_press_cb : NULL,
                                  value_cb, (void *)(uintptr_t)absrow);
    GUI_TextSelectEnable(&tobj->value[relrow], (u8)row_enabled(row));
    return selectable;
}

static struct guiObject *body_getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= MIXER_LIST_ROWS)
        return NULL;
    if (tobj->button[relrow].header.flags & OBJ_USED) {
        // The trim row has a button but no value, so every column gives the button there.
        if (col == 0 || !(tobj->value[relrow].header.flags & OBJ_USED))
            return &tobj->button[relrow].header;
    }
    return &tobj->value[relrow].header;
}

static int expo_size_cb(int absrow, void *data)
{
    (void)absrow;
    (void)data;
    // The "Expo&DR" body scrolls in steps of a single line, so each row, label plus value, counts
    // as two units.
    return 2;
}

// The "Expo&DR" graph plots the rate whose rows are selected.
static void expo_selection(struct guiObject *obj)
{
    if (!obj || mp->cur_template != MIXERTEMPLATE_EXPO_DR)
        return;
    struct guiScrollable *s = &tobj->scrollable;
    if (GUI_FindScrollableParent(obj) != s)
        return;
    for (int r = 0; r < GUI_ScrollableVisibleRows(s) && r < MIXER_LIST_ROWS; r++) {
        if (obj != &tobj->value[r].header && obj != &tobj->button[r].header)
            continue;
        int absrow = GUI_ScrollableCurrentRow(s) + r;
        // Each rate owns three rows: row 4, "Mid-Rate", gives 1 and row 7, "Low-Rate", gives 2.
        u8 m = absrow >= 6 ? 2 : absrow >= 3 ? 1 : 0;
        if (m != mp->graph_mixer) {
            mp->graph_mixer = m;
            MIXPAGE_RedrawGraphs();
        }
        return;
    }
}

// ---- Template editor: graphs ----

static struct Mixer *graph_mixer(void)
{
    if (mp->cur_template == MIXERTEMPLATE_COMPLEX)
        return &mp->mixer[mp->cur_mixer];
    // Anything outside the three rates falls back to the high rate.
    if (mp->cur_template == MIXERTEMPLATE_EXPO_DR)
        return &mp->mixer[mp->graph_mixer < 3 ? mp->graph_mixer : 0];
    return &mp->mixer[0];
}

static s32 clamp(s32 v, s32 limit)
{
    return v > limit ? limit : v < -limit ? -limit : v;
}

static s32 mixer_output(const struct Mixer *m, s32 x)
{
    // Inversion is applied to the input before the curve, scale and offset after it; switch, mux
    // and trim are left out. If the curve returns 5000, a scale of 50 and an offset of 10 give
    // 2500 + 1000 = 3500.
    s32 v = SRC_IS_INV(m->src) ? -x : x;
    v = CURVE_Evaluate(v, &m->curve);
    v = v * m->scalar / 100 + m->offset * 100;
    return clamp(v, 12500);
}

static s32 graph_value_cb(s32 xval, void *data)
{
    (void)data;
    return mixer_output(graph_mixer(), xval);
}

static u8 graph_point_cb(s16 *x, s16 *y, u8 pos, void *data)
{
    (void)data;
    const struct Mixer *m = graph_mixer();
    // There is a single point, marking the live input on the curve, and none when the mixer has no
    // source.
    if (pos != 0 || !SRC_NUM(m->src))
        return 0;
    // The input is limited to the graph's horizontal range. Together with the 12500 limit of
    // mixer_output(), this keeps both results within 16 bits.
    s32 v = clamp(MIXER_GetInputs()[SRC_NUM(m->src)], 10000);
    *x = (s16)v;
    *y = (s16)mixer_output(m, v);
    return 1;
}

// The channel's output as the copy would make it now: the model's other mixers, then the copy,
// then the limit copy.
static s32 bar_value_cb(void *data)
{
    (void)data;
    s32 raw[NUM_SOURCES];
    // The preview calculates on its own copy of the inputs, so the live values are not disturbed.
    memcpy(raw, MIXER_GetInputs(), sizeof(raw));
    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src; i++) {
        // The channel's stored mixers are left out because the edited copy takes their place in
        // the next loop.
        if (Model.mixers[i].dest == mp->channel)
            continue;
        // MIXER_ApplyMixer() gets a local copy, so whatever it writes to the mixer reaches neither
        // the model nor the edit.
        struct Mixer m = Model.mixers[i];
        MIXER_ApplyMixer(&m, raw, NULL);
    }
    for (int i = 0; i < mp->num_mixers && i < MIXER_PAGE_MAX_MIXERS; i++) {
        struct Mixer m = mp->mixer[i];
        MIXER_ApplyMixer(&m, raw, NULL);
    }
    // Limits exist only for output channels; a virtual channel shows its mixed value directly.
    s32 v = mp->channel < NUM_OUT_CHANNELS ? MIXER_ApplyLimits(mp->channel, &mp->limit, raw, NULL, APPLY_ALL)
                                           : raw[NUM_SOURCE_OUT_START + mp->channel];
    return clamp(v, 10000);
}

void MIXPAGE_RedrawGraphs(void)
{
    // Not every template has both objects: the bar belongs to "Complex", and "None" and the cyclic
    // templates have neither.
    if (tobj->graph.header.flags & OBJ_USED)
        GUI_Redraw(&tobj->graph.header);
    if (tobj->bar.header.flags & OBJ_USED)
        GUI_Redraw(&tobj->bar.header);
}

// ---- Template editor: screen ----

static const char *template_select_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int changed = 0;
    // Only helicopter models can reach the cyclic templates; for other models the selection ends
    // at "Complex".
    int max = Model.type == MODELTYPE_HELI ? MIXERTEMPLATE_CYC3 : MIXERTEMPLATE_COMPLEX;
    u32 t = mp->cur_template > (u32)max ? (u32)max : mp->cur_template;
    t = (u32)GUI_TextSelectHelper((int)t, 0, max, dir, 1, 1, &changed);
    if (changed) {
        mp->cur_template = t;
        // The 0 keeps the header, because the widget running this callback is part of it.
        MIXPAGE_ChangeTemplate(0);
    }
    return MIXER_TemplateName(mp->cur_template);
}

static void save_press(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    // The commit must come before the list, which clears the copy.
    commit();
    mixpage_show_list();
}

void mixpage_swallow_release(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // The type is tested because the cast is valid only for a text select. Only the top bit of its
    // state is set; the other bits stay.
    if (obj && obj->Type == TextSelect)
        ((struct guiTextSelect *)obj)->state |= (s8)0x80;
}

static unsigned template_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    // Exit leaves on the press and drops the edits. Its long press is answered here too, without
    // doing anything.
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        if (flags & BUTTON_PRESS)
            mixpage_show_list();
        return 1;
    }
    if (buttons == BUTTON_MASK(BUT_ENTER) && (flags & BUTTON_LONGPRESS)) {
        // Enter held saves and stays in the editor. The sync makes sure that the count being saved
        // fits the template.
        sync_mixers();
        PAGE_SaveMixerSetup(mp);
        mixpage_swallow_release();
        return 1;
    }
    return 0;
}

// Builds the editor for the current template. With show_header set the whole screen is made anew;
// otherwise only the part below the header is replaced.
void MIXPAGE_ChangeTemplate(int show_header)
{
    // A current mixer other than the first exists only in "Complex", and only within its count.
    if (mp->cur_template != MIXERTEMPLATE_COMPLEX || mp->cur_mixer >= mp->num_complex_mixers)
        mp->cur_mixer = 0;
    if (Model.type == MODELTYPE_PLANE && mp->cur_template > MIXERTEMPLATE_COMPLEX)
        mp->cur_template = MIXERTEMPLATE_NONE;
    if (mp->cur_mixer != mp->graph_mixer && mp->cur_template != MIXERTEMPLATE_EXPO_DR)
        mp->graph_mixer = mp->cur_mixer;
    // Must follow the corrections above, since the mixer count depends on the final template.
    sync_mixers();
    u8 hh = Display.metrics.header_height;
    if (show_header) {
        GUI_SelectionNotify(NULL);
        PAGE_RemoveAllObjects();
        PAGE_SetActionCB(template_action);
        struct LabelDesc title = Display.font[DEFAULT_FONT];
        title.style = STYLE_UNDERLINE;
        GUI_CreateLabelBox(&tobj->chan, 0, 0, 40, hh, &title, MIXPAGE_ChanNameProtoCB, NULL,
                           (const void *)(uintptr_t)mp->channel);
        GUI_CreateTextSelectPlate(&tobj->tmpl, 40, 0, 50, Display.metrics.header_widget_height,
                                  &Display.font[TEXTSEL_FONT], NULL, template_select_cb, NULL);
        GUI_CreateButtonPlateText(&tobj->save, 90, 0, 38, Display.metrics.header_widget_height,
                                  &Display.font[BUTTON_FONT], NULL, save_press, "Save");
        GUI_SetSelected(&tobj->tmpl.header);
    } else {
        // Everything created after the Save button is removed, so Save has to stay the last header
        // object created.
        GUI_RemoveHierObjects(tobj->save.header.next);
        // Clears the structure from the scrollable to its end, which also resets the used flags
        // tested elsewhere. Header objects must therefore be declared before the scrollable, and
        // body objects from there on.
        memset(&tobj->scrollable, 0, sizeof(*tobj) - offsetof(struct mixer_template_obj, scrollable));
    }
    template_shown = 1;
    int count;
    if (!body_rows(&count))
        return;
    u8 ls = Display.metrics.line_space;
    int units = (LCD_HEIGHT - hh) / ls;
    // An even number of lines keeps label and value together: 7 available lines become 6.
    units -= units % 2;
    int expo = mp->cur_template == MIXERTEMPLATE_EXPO_DR;
    // "Expo&DR" scrolls by one line with two units per row, the others by whole rows of two lines,
    // so rows are equally high in both.
    GUI_CreateScrollable(&tobj->scrollable, 0, hh, 64, (u16)(units * ls), expo ? ls : 2 * ls, (u8)count,
                         body_row_cb, body_getobj_cb, expo ? expo_size_cb : NULL, NULL);
    if (mp->cur_template == MIXERTEMPLATE_COMPLEX)
        GUI_CreateBarGraph(&tobj->bar, 70, 15, 5, 48, -10000, 10000, BAR_VERTICAL, bar_value_cb, NULL);
    // The vertical range goes slightly past the 12500 limit of mixer_output(), so a curve at its
    // limit still lies inside the graph.
    GUI_CreateXYGraph(&tobj->graph, 77, 16, 48, 48, -10000, -12510, 10000, 12510, 0, 0, graph_value_cb,
                      graph_point_cb, NULL, NULL);
    // After a change to another template the callback may stay registered; expo_selection() then
    // returns at its template check.
    if (expo)
        GUI_SelectionNotify(expo_selection);
    update_body();
}

// Remembers where the template editor's selection is, before a sub-screen replaces it.
static void remember_body_position(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // 0xFFFF stands for no position, for when the selection is not in the body.
    mp->body_position = 0xFFFF;
    if (obj && GUI_FindScrollableParent(obj) == &tobj->scrollable)
        mp->body_position = (u16)GUI_ScrollableGetObjRowOffset(&tobj->scrollable, obj);
}

// Rebuilds the template editor with the selection where it was.
static void return_to_template(void)
{
    MIXPAGE_ChangeTemplate(1);
    // The body exists only for templates with rows, so the scrollable is checked before the
    // position is restored.
    if (mp->body_position != 0xFFFF && (tobj->scrollable.header.flags & OBJ_USED)) {
        struct guiObject *obj = GUI_ShowScrollableRowOffset(&tobj->scrollable, mp->body_position);
        if (obj)
            GUI_SetSelected(obj);
    }
}

void mixpage_template_done(void)
{
    // Clearing this lets PAGE_MixerEvent() redraw the graphs for live inputs again.
    mp->edit_done = NULL;
    mp->edit_mixer = NULL;
    return_to_template();
}

// ---- Mixer reorder (the complex screen's "Page") ----

static const char *mixer_entry_text(u8 entry)
{
    static char text[12];
    // 255 is the entry for a new mixer; other entries are mixer numbers counted from 1.
    if (entry == 255)
        return "New";
    tfp_snprintf(text, sizeof(text), "%s %d", "Mixer", (int)entry);
    return text;
}

static void mixer_reorder_done(const u8 *list)
{
    if (!list) {
        return_to_template();
        return;
    }
    // Slots are overwritten while others are still to be read. For the list 2, 1 the second step
    // needs the old first mixer, which the first step has already replaced.
    struct Mixer old[MIXER_PAGE_MAX_MIXERS];
    memcpy(old, mp->mixer, sizeof(old));
    int count = 0;
    int cur = -1;
    for (int j = 0; j < MIXER_PAGE_MAX_MIXERS && list[j]; j++) {
        struct Mixer *m = &mp->mixer[count];
        // A new entry gets source 1, because a mixer without a source would count as unused.
        if (list[j] == 255 || list[j] > MIXER_PAGE_MAX_MIXERS) {
            memset(m, 0, sizeof(*m));
            MIXER_InitMixer(m, mp->channel);
            m->src = 1;
        } else {
            *m = old[list[j] - 1];
            // The editor stays on the mixer it was showing: with the first one current, the list
            // 2, 1 makes slot 1 current. If it is listed twice, the first place counts.
            if (list[j] - 1 == mp->cur_mixer && cur < 0)
                cur = count;
        }
        count++;
    }
    // An empty list leaves the mixers and the count as they were, so at least one always remains.
    if (count == 0)
        return;
    mp->num_complex_mixers = (u8)count;
    // If the current mixer was dropped from the list, the last one becomes current.
    mp->cur_mixer = (u8)(cur >= 0 ? cur : count - 1);
    mp->graph_mixer = mp->cur_mixer;
}

static void open_mixer_reorder(void)
{
    PAGE_ShowReorderList(mp->list, mp->num_complex_mixers, mp->cur_mixer, MIXER_PAGE_MAX_MIXERS, mixer_entry_text,
                         mixer_reorder_done);
}

// ---- Limits editor entry from the list ----

static void open_limits(struct guiObject *obj, const void *data)
{
    (void)obj;
    // The position is taken while the list is still on screen, and the channel is set beforehand
    // because MIXPAGE_EditLimits() takes no argument.
    remember_list_position();
    mp->channel = (u8)(uintptr_t)data;
    MIXPAGE_EditLimits();
}

