// The "Model setup" page: file actions, name, icon, type, transmit power, PPM input, protocol with
// its bind button, fixed ID and channel count; and its sub-screens (helicopter swash settings,
// protocol options, PPM input / trainer settings). Every edit goes straight into Model.
#include <stdint.h>
#include <stdlib.h>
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
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"
#include "screen/lcd_string.h"

// Shows the settings as a scrollable list in which row_cb builds the widgets of a visible row and
// getobj_cb finds them again, so the two must agree on the layout of a row. The selectors' value
// callbacks both apply a change, given by dir, and return the text to show. PAGE_ModelInit is the
// way back from the keyboards, the sub-screens and the load/save screen: it clears the page memory
// and builds the list anew. These screens share one object storage, so old objects are removed
// before new ones are created, and remember_row has to run before that for the selection to come
// back.
#define CTRL_X 63
#define CTRL_W 59
#define SUB_CTRL_W 60
#define NAME_MAX_LEN 20
#define FIXED_ID_MAX 999999
#define MAX_OPTIONS 8

enum { ROW_FILE, ROW_NAME, ROW_ICON, ROW_TYPE, ROW_POWER, ROW_PPMIN, ROW_PROTO, ROW_FIXEDID, ROW_CHANNELS,
       NUM_ROWS };

static struct model_obj *const objs = &gui_objs.u.model;
static struct model_page *const mp = &pagemem.model_page;
// Lives outside the page memory because PAGE_ModelInit clears that on a rebuild and the position
// has to survive it.
static u16 current_selected;
static u8 keyboard_done;        // a keyboard closed with DONE (1) or Exit (0)
static char namebuf[INPUT_NAME_SIZE];

// The first three stand in the order of the load/save modes, since file_press_cb passes the index
// on as the mode. The width of 11 just fits "Copy To..." with its terminator.
static const char file_actions[][11] = {"Load...", "Copy To...", "Template..", "Reset"};
static const char model_types[][6] = {"Heli", "Plane", "Multi"};
static const char powers[TXPOWER_LAST][6] = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW",
                                             "150mW"};
static const char ppmin_modes[][8] = {"None", "Channel", "Stick", "Extend"};
// The protocol row has no label because its selector takes the label's place.
static const char *const row_labels[NUM_ROWS] = {"File", "Model name", "Icon", "Model type", "Tx power",
                                                 "PPM In", NULL, "Fixed ID", "# Channels"};

static struct LabelDesc left_desc(void)
{
    struct LabelDesc desc = labelDesc;
    desc.style = STYLE_LEFT;
    return desc;
}

// The data pointer of the callbacks carries the row number itself and must not be dereferenced.
static int row_of(const void *data)
{
    return (int)(intptr_t)data;
}

static struct guiObject *row_obj(int row, int col)
{
    return GUI_GetScrollableObj(&objs->scrollable, row, col);
}

static void redraw_row(int row, int col)
{
    // A row that has no widget at the moment needs no redraw: row_cb reads the current Model when
    // it builds the row.
    struct guiObject *obj = row_obj(row, col);
    if (obj)
        GUI_Redraw(obj);
}

// Shortens text to fit a button: while it is wider than width - 2, its end becomes "..", one
// character less each pass.
static const char *fit_text(const char *text, int width, u8 font)
{
    strlcpy(tempstring, text, TEMPSTRING_SIZE);
    // The text is measured in the font that is set, so the button's own is used for the loop and
    // the former one put back afterwards.
    u8 old = LCD_SetFont(font);
    int len = (int)strlen(tempstring);
    for (;;) {
        u16 w, h;
        LCD_GetStringDimensions(tempstring, &w, &h);
        // The text loses one character in a pass and two characters end the loop, so even a very
        // narrow button cannot keep it running.
        if ((int)w <= width - 2 || len <= 2)
            break;
        // The first pass turns "abcdef" into "abc..", 6 characters into 5; the text then ends in a
        // dot and later passes take the other branch.
        if (tempstring[len - 1] != '.') {
            if (len < 3)
                break;
            tempstring[len - 3] = '.';
            tempstring[len - 2] = '.';
            tempstring[len - 1] = 0;
            len--;
        } else {
            // "abc.." -> "ab..": the character before the final ".." goes.
            memmove(tempstring + len - 3, tempstring + len - 2, 3);
            len--;
        }
    }
    LCD_SetFont(old);
    return tempstring;
}

static void set_fixed_id_text(void)
{
    // A fixed_id of 0 stands for no fixed ID.
    if (Model.fixed_id)
        tfp_snprintf(mp->fixed_id, sizeof(mp->fixed_id), "%d", (int)Model.fixed_id);
    else
        strlcpy(mp->fixed_id, "None", sizeof(mp->fixed_id));
}

static void remember_row(void)
{
    struct guiObject *obj = GUI_GetSelected();
    // A selected object outside the list leaves the remembered row as it was.
    if (obj && GUI_FindScrollableParent(obj) == &objs->scrollable)
        current_selected = (u16)GUI_ScrollableGetObjRowOffset(&objs->scrollable, obj);
}

static void rebuild(void)
{
    PAGE_ModelInit(-1);
}

// ---- Keyboards ----

static void name_done_cb(struct guiObject *obj, int *result)
{
    (void)obj;
    keyboard_done = result && *result == 1;
    if (keyboard_done) {
        // Has to come before rebuild, which clears mp->name with the rest of the page memory.
        // After Exit the typed text is dropped and Model.name stays.
        strlcpy(Model.name, mp->name, sizeof(Model.name));
        CONFIG_SaveModelIfNeeded();
    }
    rebuild();
}

static void fixed_id_done_cb(struct guiObject *obj, int *result)
{
    (void)obj;
    keyboard_done = result && *result == 1;
    // atoi turns an emptied field into 0, so clearing the field and closing with DONE removes the
    // fixed ID.
    if (keyboard_done)
        Model.fixed_id = (u32)atoi(mp->fixed_id);
    rebuild();
}

static void name_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    remember_row();
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    // The keyboard edits this copy, so Model.name changes only when name_done_cb sees DONE. The
    // size counts the terminator: 20 characters and a 0.
    strlcpy(mp->name, Model.name, NAME_MAX_LEN + 1);
    mp->kb_result = 0;
    GUI_CreateKeyboard(&objs->keyboard, KEYBOARD_ALPHA, mp->name, NAME_MAX_LEN, name_done_cb, &mp->kb_result);
}

static void fixed_id_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    remember_row();
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    // With no fixed ID the current one is offered as a starting value. An ID of 0 or above 999999
    // is not offered, and the field starts empty.
    u32 id = Model.fixed_id ? Model.fixed_id : PROTOCOL_CurrentID();
    if (id && id <= FIXED_ID_MAX)
        tfp_snprintf(mp->fixed_id, sizeof(mp->fixed_id), "%d", (int)id);
    else
        mp->fixed_id[0] = 0;
    mp->kb_result = 0;
    GUI_CreateKeyboard(&objs->keyboard, KEYBOARD_NUM, mp->fixed_id, FIXED_ID_MAX, fixed_id_done_cb, &mp->kb_result);
}

// ---- Rows ----

static const char *file_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    mp->file_action = (u8)GUI_TextSelectHelper(mp->file_action, 0, 3, dir, 1, 1, NULL);
    return file_actions[mp->file_action];
}

static void file_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    remember_row();
    // Actions 0 to 2 are load/save modes as they stand. Index 3 must not go that way: there mode 3
    // is the icon chooser, while here it is the reset below.
    if (mp->file_action < 3) {
        MODELPage_ShowLoadSave(mp->file_action, PAGE_ModelInit);
        return;
    }
    CONFIG_ResetModel();
    CONFIG_SaveModelIfNeeded();
    rebuild();
}

static const char *name_text_cb(struct guiObject *obj, const void *data)
{
    (void)data;
    return fit_text(Model.name, obj->box.width, ((struct guiButton *)obj)->desc.font);
}

static const char *fixed_id_text_cb(struct guiObject *obj, const void *data)
{
    (void)data;
    return fit_text(mp->fixed_id, obj->box.width, ((struct guiButton *)obj)->desc.font);
}

static const char *icon_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (!Model.icon[0])
        return "Default";
    // "modelico/heli.bmp" shows as "heli". The cutting is done in tempstring, so the path in Model
    // stays whole.
    const char *name = strrchr(Model.icon, '/');
    strlcpy(tempstring, name ? name + 1 : Model.icon, TEMPSTRING_SIZE);
    char *dot = strrchr(tempstring, '.');
    if (dot)
        *dot = 0;
    return tempstring;
}

static void icon_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    remember_row();
    MODELPage_ShowLoadSave(3, PAGE_ModelInit);
}

static const char *type_cb(struct guiObject *obj, int dir, void *data)
{
    (void)data;
    int changed = 0;
    // A stored type out of range is shown as a helicopter, but Model keeps it until the user
    // changes the selection.
    u32 type = Model.type <= MODELTYPE_MULTI ? Model.type : (u32)MODELTYPE_HELI;
    type = (u32)GUI_TextSelectHelper((int)type, MODELTYPE_HELI, MODELTYPE_MULTI, dir, 1, 1, &changed);
    if (changed) {
        Model.type = type;
        // Only a helicopter has the standard mixer's swash functions.
        if (type != MODELTYPE_HELI)
            Model.mixer_mode = MIXERMODE_ADVANCED;
        // A press opens the swash settings, which apply to helicopters only. Going back to a
        // helicopter does not bring the standard mixer mode back.
        GUI_TextSelectEnablePress((struct guiTextSelect *)obj, type == MODELTYPE_HELI);
    }
    return model_types[type];
}

static void type_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    if (Model.type == MODELTYPE_HELI) {
        remember_row();
        MODELPAGE_Config();
    }
}

static const char *power_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    // Returns before the selector helper runs, so without a power amplifier the stored tx_power
    // cannot be changed from this row.
    if (!PROTOCOL_HasPowerAmp(Model.protocol))
        return "Default";
    int changed = 0;
    u32 power = Model.tx_power < TXPOWER_LAST ? Model.tx_power : (u32)TXPOWER_150mW;
    power = (u32)GUI_TextSelectHelper((int)power, 0, TXPOWER_LAST - 1, dir, 1, 1, &changed);
    if (changed) {
        Model.tx_power = power;
        // Remembered for change_protocol, which sets 150 mW for a protocol without an amplifier
        // and takes this value again for the next one that has it.
        mp->last_power = (u8)power;
    }
    return powers[power];
}

static void set_ppm_map(unsigned mode)
{
    // -1 means unmapped; inputs that get no target below keep it.
    for (int i = 0; i < NUM_PPM_IN; i++)
        Model.ppm_map[i] = -1;
    if (mode == PPM_IN_TRAIN1) {
        // Channels count from 0 here: with 6 channels the first inputs get 0 to 5 and further ones
        // stay unmapped.
        int n = Model.num_channels < (int)NUM_PPM_IN ? Model.num_channels : (int)NUM_PPM_IN;
        for (int i = 0; i < n; i++)
            Model.ppm_map[i] = (s8)i;
    } else if (mode == PPM_IN_TRAIN2) {
        // Sources count from 1, as train_cb takes 0 for no source, so the first entry is stored as
        // 1.
        for (int i = 0; i < NUM_STICKS; i++)
            Model.ppm_map[i] = (s8)(i + 1);
    }
}

static const char *ppmin_cb(struct guiObject *obj, int dir, void *data)
{
    (void)data;
    int changed = 0;
    unsigned old = Model.ppmin_mode;
    unsigned mode = (unsigned)GUI_TextSelectHelper((int)old, PPM_IN_OFF, PPM_IN_SOURCE, dir, 1, 1, &changed);
    if (changed) {
        // The PPM input is started on leaving None and stopped on entering it; a change between
        // the other modes does neither.
        if (old == PPM_IN_OFF)
            PPMin_Start();
        else if (mode == PPM_IN_OFF)
            PPMin_Stop();
        // An entry of the map is a channel in Channel mode and an input source in Stick mode, so
        // old entries would be misread after a change. Entering Extend leaves the map as it is.
        if (mode == PPM_IN_TRAIN1 || mode == PPM_IN_TRAIN2)
            set_ppm_map(mode);
        Model.ppmin_mode = mode & 3;
        GUI_TextSelectEnablePress((struct guiTextSelect *)obj, mode != PPM_IN_OFF);
    }
    return ppmin_modes[Model.ppmin_mode];
}

static void ppmin_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    if (Model.ppmin_mode != PPM_IN_OFF) {
        remember_row();
        MODELTRAIN_Config();
    }
}

static void update_power_row(void)
{
    struct guiObject *obj = row_obj(ROW_POWER, 0);
    if (obj)
        GUI_TextSelectEnable((struct guiTextSelect *)obj, PROTOCOL_HasPowerAmp(Model.protocol));
}

static void change_protocol(u32 proto)
{
    // Must be fetched while Model still names the old protocol, because RemapChannelsForProtocol
    // below needs the map that is being left.
    const u8 *old_map = PROTOCOL_ChannelMap(Model.protocol);
    // The order matters: the running protocol is shut down before Model names another, and the new
    // one is loaded before its default channel count is asked for. PROTOCOL_Init is not called
    // here; bind_press_cb does that.
    PROTOCOL_DeInit();
    Model.protocol = proto;
    PROTOCOL_Load();
    Model.num_channels = (u8)PROTOCOL_DefaultNumChannels();
    Model.tx_power = PROTOCOL_HasPowerAmp(proto) ? mp->last_power : (u32)TXPOWER_150mW;
    // Options are stored by position, so the old protocol's values would be taken for unrelated
    // options of the new one.
    memset(Model.proto_opts, 0, sizeof(Model.proto_opts));
    update_power_row();
    redraw_row(ROW_POWER, 0);
    redraw_row(ROW_CHANNELS, 0);
    if (Model.mixer_mode == MIXERMODE_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    else
        RemapChannelsForProtocol(old_map);
    // The text of the bind button depends on whether the protocol binds by itself, which may have
    // changed.
    redraw_row(ROW_PROTO, 1);
}

static const char *proto_cb(struct guiObject *obj, int dir, void *data)
{
    (void)data;
    int changed = 0;
    u32 proto = Model.protocol < PROTOCOL_COUNT ? Model.protocol : (u32)PROTOCOL_NONE;
    proto = (u32)GUI_TextSelectHelper((int)proto, 0, PROTOCOL_COUNT - 1, dir, 1, 5, &changed);
    if (changed) {
        change_protocol(proto);
        // Asked after change_protocol, so the answer concerns the protocol just loaded; without
        // options there is no sub-screen for a press to open.
        GUI_TextSelectEnablePress((struct guiTextSelect *)obj, PROTOCOL_GetOptions() != NULL);
    }
    // A protocol that has no module is marked with "*" but can still be selected.
    if (proto == PROTOCOL_NONE || PROTOCOL_HasModule(proto))
        return ProtocolNames[proto];
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "*%s", ProtocolNames[proto]);
    return tempstring;
}

static void proto_press_cb(struct guiObject *obj, void *data)
{
    (void)obj;
    (void)data;
    if (PROTOCOL_GetOptions()) {
        remember_row();
        MODELPROTO_Config();
    }
}

static const char *bind_text_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    return PROTOCOL_AutoBindEnabled() ? "Re-Init" : "Bind";
}

static void bind_press_cb(struct guiObject *obj, const void *data)
{
    (void)obj;
    (void)data;
    if (PROTOCOL_AutoBindEnabled())
        PROTOCOL_Init(0);
    else
        PROTOCOL_Bind();
}

static const char *channels_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)data;
    int max = PROTOCOL_NumChannels();
    Model.num_channels = (u8)GUI_TextSelectHelper(Model.num_channels, 1, max, dir, 1, 1, NULL);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.num_channels);
    return tempstring;
}

static int row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    // absrow is the setting and relrow the visible line, whose widgets are used again for other
    // settings as the list scrolls. The result is the number of selectable objects built: 2 for
    // the protocol row, 1 for the others, 0 when there is no such row.
    if (relrow >= MODEL_PAGE_ROWS || absrow >= NUM_ROWS)
        return 0;
    u8 h = Display.metrics.line_height;
    struct LabelDesc desc = left_desc();
    const struct LabelDesc *sel = &Display.font[TEXTSEL_FONT];
    const struct LabelDesc *but = &Display.font[BUTTON_FONT];
    struct guiTextSelect *ts = &objs->select[relrow];
    struct guiButton *bt = &objs->button[relrow];
    void *d = (void *)(intptr_t)absrow;
    if (row_labels[absrow])
        GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, &desc, NULL, NULL, row_labels[absrow]);
    switch (absrow) {
    case ROW_FILE:
        GUI_CreateTextSelectPlate(ts, CTRL_X, y, CTRL_W, h, sel, file_press_cb, file_cb, d);
        break;
    case ROW_NAME:
        GUI_CreateButtonPlateText(bt, CTRL_X, y, CTRL_W, h, but, name_text_cb, name_press_cb, d);
        break;
    case ROW_ICON:
        GUI_CreateButtonPlateText(bt, CTRL_X, y, CTRL_W, h, but, icon_text_cb, icon_press_cb, d);
        break;
    case ROW_TYPE:
        GUI_CreateTextSelectPlate(ts, CTRL_X, y, CTRL_W, h, sel, type_press_cb, type_cb, d);
        GUI_TextSelectEnablePress(ts, Model.type == MODELTYPE_HELI);
        break;
    case ROW_POWER:
        GUI_CreateTextSelectPlate(ts, CTRL_X, y, CTRL_W, h, sel, NULL, power_cb, d);
        GUI_TextSelectEnable(ts, PROTOCOL_HasPowerAmp(Model.protocol));
        break;
    case ROW_PPMIN:
        GUI_CreateTextSelectPlate(ts, CTRL_X, y, CTRL_W, h, sel, ppmin_press_cb, ppmin_cb, d);
        GUI_TextSelectEnablePress(ts, Model.ppmin_mode != PPM_IN_OFF);
        break;
    case ROW_PROTO:
        // The selector starts at x 0, in the label's place, and the bind button stands at 63 like
        // the controls of the other rows.
        GUI_CreateTextSelectPlate(ts, 0, y, CTRL_W, h, sel, proto_press_cb, proto_cb, d);
        GUI_TextSelectEnablePress(ts, PROTOCOL_GetOptions() != NULL);
        GUI_CreateButtonPlateText(bt, CTRL_X, y, CTRL_W, h, but, bind_text_cb, bind_press_cb, d);
        return 2;
    case ROW_FIXEDID:
        GUI_CreateButtonPlateText(bt, CTRL_X, y, CTRL_W, h, but, fixed_id_text_cb, fixed_id_press_cb, d);
        break;
    default:
        GUI_CreateTextSelectPlate(ts, CTRL_X, y, CTRL_W, h, sel, NULL, channels_cb, d);
        break;
    }
    return 1;
}

static struct guiObject *getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    if (relrow < 0 || relrow >= MODEL_PAGE_ROWS)
        return NULL;
    // With row 2 on top, relrow 1 is row 3, the model type. The cases mirror row_cb: a row built
    // with a button must return the button, and the protocol row has its selector in column 0 and
    // its button in column 1.
    int absrow = GUI_ScrollableCurrentRow(&objs->scrollable) + relrow;
    switch (absrow) {
    case ROW_NAME:
    case ROW_ICON:
    case ROW_FIXEDID:
        return col == 0 ? &objs->button[relrow].header : NULL;
    case ROW_PROTO:
        return col == 0 ? &objs->select[relrow].header : col == 1 ? &objs->button[relrow].header : NULL;
    default:
        return col == 0 ? &objs->select[relrow].header : NULL;
    }
}

static unsigned model_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    // Runs on a press while the list objects still exist; the releases were already consumed
    // above.
    remember_row();
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        PAGE_ChangeByID(PAGEID_MENU, -1);
        return 1;
    }
    return 0;
}

void PAGE_ModelInit(int page)
{
    (void)page;
    PAGE_SetActionCB(model_action);
    PAGE_SetModal(0);
    PAGE_RemoveAllObjects();
    struct model_page zero = {};
    *mp = zero;
    // This and the fixed ID text refill what the clearing above removed. Both must be in place
    // before the scrollable is created, since its rows read them.
    mp->last_power = (u8)(Model.tx_power < TXPOWER_LAST ? Model.tx_power : (u32)TXPOWER_150mW);
    set_fixed_id_text();
    PAGE_ShowHeader(PAGE_GetName(PAGEID_MODEL));
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         NUM_ROWS, row_cb, getobj_cb, NULL, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, current_selected);
    if (obj)
        GUI_SetSelected(obj);
}

void PAGE_ModelEvent(void) {}

void PAGE_ModelExit(void)
{
    remember_row();
}

void PAGE_ModelReset(void)
{
    current_selected = 0;
    keyboard_done = 0;
}

// ---- Sub-screens ----

static unsigned sub_action(u32 buttons, u8 flags, void *data)
{
    (void)data;
    if (!(flags & (BUTTON_PRESS | BUTTON_LONGPRESS)))
        return 1;
    // Exit leads back to the model page, not to the menu. remember_row is not called, since the
    // selected row belongs to the sub-screen and would overwrite the main list's position.
    if (buttons == BUTTON_MASK(BUT_EXIT)) {
        rebuild();
        return 1;
    }
    return 0;
}

static struct guiObject *sub_getobj_cb(int relrow, int col, void *data)
{
    (void)data;
    return col == 0 && relrow >= 0 && relrow < MODEL_PAGE_ROWS ? &objs->select[relrow].header : NULL;
}

// Starts a sub-screen: its header and a list of rows of a label and a 60-wide selector.
static void show_sub_screen(const char *title, int rows, guiScrollableRowCb cb)
{
    // The sub-screen uses the same scrollable, labels and selectors as the main list, so those
    // must be removed before they are created again.
    PAGE_RemoveAllObjects();
    PAGE_SetModal(1);
    PAGE_SetActionCB(sub_action);
    PAGE_ShowHeader(title);
    u8 top = Display.metrics.header_height;
    GUI_CreateScrollable(&objs->scrollable, 0, top, LCD_WIDTH, LCD_HEIGHT - top, Display.metrics.line_space,
                         (u8)rows, cb, sub_getobj_cb, NULL, NULL);
    struct guiObject *obj = GUI_ShowScrollableRowOffset(&objs->scrollable, 0);
    if (obj)
        GUI_SetSelected(obj);
}

// One row of a sub-screen: the label and the selector; returns 1 (one selectable object).
static int sub_row(int relrow, int y, const char *label, guiTextSelectPressCb press, guiTextSelectValueCb value,
                   int absrow)
{
    if (relrow >= MODEL_PAGE_ROWS)
        return 0;
    struct LabelDesc desc = left_desc();
    u8 h = Display.metrics.line_height;
    GUI_CreateLabelBox(&objs->label[relrow], 0, y, 0, h, &desc, NULL, NULL, label);
    GUI_CreateTextSelectPlate(&objs->select[relrow], CTRL_X, y, SUB_CTRL_W, h, &Display.font[TEXTSEL_FONT], press,
                              value, (void *)(intptr_t)absrow);
    return 1;
}

// ---- Helicopter ----

enum { SWASH_TYPE, SWASH_ELE_INV, SWASH_AIL_INV, SWASH_COL_INV, SWASH_ELE_MIX, SWASH_AIL_MIX, SWASH_COL_MIX,
       SWASH_ROWS };
static const char swash_labels[SWASH_ROWS][10] = {"SwashType", "ELE Inv", "AIL Inv", "COL Inv", "ELE Mix",
                                                  "AIL Mix", "COL Mix"};
// Bits of swash_invert and entries of swashmix (aileron, elevator, collective) per row.
static const u8 invert_bit[SWASH_ROWS] = {0, 0x01, 0x02, 0x04, 0, 0, 0};
// The array starts with the aileron but the screen with the elevator, hence 1, 0, 2. The zeros of
// the first four rows are fillers that swash_cb does not read.
static const u8 mix_index[SWASH_ROWS] = {0, 0, 0, 0, 1, 0, 2};

static const char *swash_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int row = row_of(data);
    if (row == SWASH_TYPE) {
        u32 type = Model.swash_type < SWASH_TYPE_LAST ? Model.swash_type : (u32)SWASH_TYPE_NONE;
        Model.swash_type = (u32)GUI_TextSelectHelper((int)type, 0, SWASH_TYPE_LAST - 1, dir, 1, 1, NULL);
        return MIXER_SwashType(Model.swash_type);
    }
    // Relies on the order of the enum: the type, then the three invert rows, then the three mix
    // rows.
    if (row <= SWASH_COL_INV) {
        u8 bit = invert_bit[row];
        int on = (Model.swash_invert & bit) ? 1 : 0;
        on = GUI_TextSelectHelper(on, 0, 1, dir, 1, 1, NULL);
        // Changes just this row's bit: 0x05 with the elevator row set to normal becomes 0x04.
        Model.swash_invert = (u8)(on ? (Model.swash_invert | bit) : (Model.swash_invert & ~bit));
        return on ? "Inverted" : "Normal";
    }
    u8 *mix = &Model.swashmix[mix_index[row]];
    *mix = (u8)GUI_TextSelectHelper(*mix, 0, 100, dir, 1, 5, NULL);
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *mix);
    return tempstring;
}

static void swash_invert_press_cb(struct guiObject *obj, void *data)
{
    Model.swash_invert ^= invert_bit[row_of(data)];
    GUI_Redraw(obj);
}

static int swash_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    if (absrow >= SWASH_ROWS)
        return 0;
    u8 inv = absrow >= SWASH_ELE_INV && absrow <= SWASH_COL_INV;
    return sub_row(relrow, y, swash_labels[absrow], inv ? swash_invert_press_cb : NULL, swash_cb, absrow);
}

void MODELPAGE_Config(void)
{
    show_sub_screen("Helicopter", SWASH_ROWS, swash_row_cb);
}

// ---- Protocol options ----

// The option named at row `row` of the table, or NULL past its end (or past 8 options).
static const char **option_at(int row)
{
    // Walks the table from its start on each call. The row is also the index into
    // Model.proto_opts, so the limit of 8 bounds that index too.
    const char **opt = PROTOCOL_GetOptions();
    for (int i = 0; opt && *opt && i < MAX_OPTIONS; i++, opt = PROTOCOL_NextOption(opt))
        if (i == row)
            return opt;
    return NULL;
}

static const char *option_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int row = row_of(data);
    const char **opt = option_at(row);
    if (!opt)
        return "";
    s16 *value = &Model.proto_opts[row];
    int changed = 0;
    if (PROTOCOL_OptionIsNumeric(opt)) {
        int min = exact_atoi(opt[1]), max = exact_atoi(opt[2]);
        // The optional third value packs both steps, the small one in the low 16 bits and the big
        // one above: 655361 is 10 * 65536 + 1, a step of 1 and a big step of 10. A missing small
        // step counts as 1 and a missing big step as the small one.
        u32 steps = PROTOCOL_OptionValueCount(opt) > 2 ? (u32)exact_atoi(opt[3]) : 0;
        int step = (int)(steps & 0xFFFF);
        if (step == 0)
            step = 1;
        int bigstep = (int)(steps >> 16);
        if (bigstep == 0)
            bigstep = step;
        *value = (s16)GUI_TextSelectHelper(*value, min, max, dir, step, bigstep, &changed);
        // The protocol is told only of real changes, as this callback also supplies the text for
        // drawing.
        if (changed)
            PROTOCOL_SetOptions();
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", *value);
        return tempstring;
    }
    int count = (int)PROTOCOL_OptionValueCount(opt);
    // Without values the range below would run from 0 to -1 and there would be no text to return.
    if (count == 0)
        return "";
    *value = (s16)GUI_TextSelectHelper(*value, 0, count - 1, dir, 1, 1, &changed);
    if (changed)
        PROTOCOL_SetOptions();
    // opt[0] is the option's name, so value 0 selects the text at opt[1].
    return opt[1 + *value];
}

static int option_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    const char **opt = option_at(absrow);
    return opt ? sub_row(relrow, y, opt[0], NULL, option_cb, absrow) : 0;
}

void MODELPROTO_Config(void)
{
    int rows = 0;
    // option_at returns NULL past the end of the table or past 8 options, which ends the count.
    while (option_at(rows))
        rows++;
    show_sub_screen(ProtocolNames[Model.protocol < PROTOCOL_COUNT ? Model.protocol : 0], rows, option_row_cb);
}

// ---- PPM input / trainer ----

enum { TRAIN_CENTER, TRAIN_DELTA, TRAIN_SW_OR_NUM, TRAIN_MAP0, TRAIN_ROWS = TRAIN_MAP0 + NUM_PPM_IN };

static const char *train_cb(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    int row = row_of(data);
    switch (row) {
    case TRAIN_CENTER:
        Model.ppmin_centerpw = (u16)GUI_TextSelectHelper(Model.ppmin_centerpw, 1000, 1800, dir, 10, 50, NULL);
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.ppmin_centerpw);
        return tempstring;
    case TRAIN_DELTA:
        Model.ppmin_deltapw = (u16)GUI_TextSelectHelper(Model.ppmin_deltapw, 100, 700, dir, 10, 50, NULL);
        tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.ppmin_deltapw);
        return tempstring;
    case TRAIN_SW_OR_NUM:
        if (Model.ppmin_mode == PPM_IN_SOURCE) {
            Model.num_ppmin_channels =
                (u8)GUI_TextSelectHelper(Model.num_ppmin_channels, 1, NUM_PPM_IN, dir, 1, 1, NULL) & 0x3F;
            tfp_snprintf(tempstring, TEMPSTRING_SIZE, "%d", Model.num_ppmin_channels);
            return tempstring;
        }
        // With dir 0 the stored switch stays untouched and just its name is returned.
        if (dir)
            Model.train_sw = (u8)INPUT_SelectSource(Model.train_sw, dir, NULL);
        return INPUT_SourceName(namebuf, Model.train_sw);
    default:
        break;
    }
    s8 *map = &Model.ppm_map[row - TRAIN_MAP0];
    if (Model.ppmin_mode == PPM_IN_TRAIN2) {
        // In Stick mode an entry is a source number, and no source is stored as -1. In Channel
        // mode below the same entry is a channel counted from 0, so a stored 3 shows there as
        // "Ch4".
        unsigned src = *map > 0 ? (unsigned)*map : 0;
        if (dir)
            src = INPUT_SelectAbbrevSource(src, dir);
        *map = src ? (s8)src : -1;
        return INPUT_SourceNameAbbrevSwitch(namebuf, src);
    }
    // The channel count may have been lowered since the map was set: with 6 channels an entry of 7
    // becomes none.
    if (*map >= Model.num_channels)
        *map = -1;
    *map = (s8)GUI_TextSelectHelper(*map, -1, Model.num_channels - 1, dir, 1, 1, NULL);
    if (*map < 0)
        return "None";
    tfp_snprintf(tempstring, TEMPSTRING_SIZE, "Ch%d", *map + 1);
    return tempstring;
}

static void train_sw_press_cb(struct guiObject *obj, void *data)
{
    (void)data;
    // In Extend mode this row holds a channel count, and without a chosen source there is nothing
    // to invert.
    if (Model.ppmin_mode != PPM_IN_SOURCE && SRC_NUM(Model.train_sw)) {
        Model.train_sw ^= SRC_INV_MASK;
        GUI_Redraw(obj);
    }
}

static int train_row_cb(int absrow, int relrow, int y, void *data)
{
    (void)data;
    switch (absrow) {
    case TRAIN_CENTER: return sub_row(relrow, y, "Center PW", NULL, train_cb, absrow);
    case TRAIN_DELTA: return sub_row(relrow, y, "Delta PW", NULL, train_cb, absrow);
    case TRAIN_SW_OR_NUM:
        if (Model.ppmin_mode == PPM_IN_SOURCE)
            return sub_row(relrow, y, "Num Channels", NULL, train_cb, absrow);
        return sub_row(relrow, y, "Trainer Sw", train_sw_press_cb, train_cb, absrow);
    default:
        break;
    }
    // Checked before labels is indexed, since a row past the end would write outside the array.
    if (absrow >= TRAIN_ROWS || relrow >= MODEL_PAGE_ROWS)
        return 0;
    // Each row's label needs text that outlives the call: the row's own label number.
    static char labels[NUM_PPM_IN][6];
    int i = absrow - TRAIN_MAP0;
    tfp_snprintf(labels[i], sizeof(labels[i]), "PPM%d", i + 1);
    return sub_row(relrow, y, labels[i], NULL, train_cb, absrow);
}

void MODELTRAIN_Config(void)
{
    const char *title = Model.ppmin_mode == PPM_IN_TRAIN1   ? "Trainer Cfg (Channel)"
                        : Model.ppmin_mode == PPM_IN_TRAIN2 ? "Trainer Cfg (Stick)"
                                                            : "PPMIn Cfg (Extend)";
    // Extend shows just the three rows before TRAIN_MAP0, because the map is edited in the two
    // trainer modes only.
    show_sub_screen(title, Model.ppmin_mode == PPM_IN_SOURCE ? 3 : TRAIN_ROWS, train_row_cb);
}
