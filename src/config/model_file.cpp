// The model file: reading a model, a template or a layout into Model, writing Model back, and
// telling whether it changed since it was loaded.
#include <ctype.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "config/ini.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/curves.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "services/datalog.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "misc.h"
#include "target.h"

// Turns a text of sections and name=value pairs into the global Model and back. Reading clears the
// record first, then the INI reader passes each pair to the model handler, which picks a section
// handler by name; these use typed key tables for plain fields and code of their own for the rest.
// Writing leaves out many values that equal their default, so clears and tables must agree. Order
// in a file matters: the protocol precedes its options and telemetry alarms, and a mixer's source
// its other keys. A checksum taken at load tells later whether something was edited.
#define MODEL_PATH_SIZE 40
#define NAME_SIZE 32            // large enough for every source, page, telemetry and option name
#define ICON_PREFIX "modelico/"
#define TEMPLATE_DIR "template/"

static u32 crc_at_load;         // checksum of Model taken when it was last loaded
static u8 auto_map;             // set by the file's "automap" key
static u8 mixer_dropped;        // the current mixer was dropped (no slot, no source or no destination)

// ---- Names of enumerated values ----
static const char model_types[][6] = {"heli", "plane", "multi"};
// The row number is what Model stores and the text is what the file holds. Rows therefore keep the
// order of MixerMode, just as tx_powers, mux_names, curve_names, swash_names, timer_names and
// elem_names keep that of their enums. Moving a row changes the meaning of stored numbers;
// changing a text makes existing files lose that setting.
static const char mixer_modes[][9] = {"Advanced", "Standard"};
static const char tx_powers[][6] = {"100uW", "300uW", "1mW", "3mW", "10mW", "30mW", "100mW",
                                    "150mW"};
static const char mux_names[][9] = {"replace", "multiply", "add", "max", "min", "delay", "beep"};
static const char curve_names[][15] = {"none", "fixed", "min/max", "zero/max", "greater-than-0",
    "less-than-0", "absval", "expo", "deadband", "3point", "5point", "7point", "9point",
    "11point", "13point"};
static const char template_names[][8] = {"none", "simple", "expo_dr", "complex", "cyclic1",
                                              "cyclic2", "cyclic3"};
static const char swash_names[][5] = {"None", "120", "120X", "140", "90"};
static const char timer_names[][11] = {"stopwatch", "stop-prop", "countdown", "cntdn-prop",
                                       "permanent"};
static const char safety_names[][5] = {"none", "min", "zero", "max"};
static const char ppmin_modes[][8] = {"none", "channel", "stick", "extend"};
static const char datalog_rates[][7] = {"1 sec", "5 sec", "10 sec", "30 sec", "60 sec"};
// Row 0 is both the text for a zero button byte and the result of get_button for an unknown name.
static const char button_names[][8] = {"None", "TRIMLV-", "TRIMLV+", "TRIMRV-", "TRIMRV+",
    "TRIMLH-", "TRIMLH+", "TRIMRH-", "TRIMRH+", "Left", "Right", "Down", "Up", "Enter", "Exit"};
// Row i names source i + 1, so a trim on source 2 is written as "LEFT_V".
static const char stick_positions[][8] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};
static const char elem_names[][10] = {"Small-box", "Big-box", "Toggle", "Bargraph", "V-trim",
                                      "H-trim", "Model", "Battery", "TxPower"};
static const char type_icons[][19] = {"modelico/heli.bmp", "modelico/plane.bmp",
                                      "modelico/multi.bmp"};
#define NOICON "media/noicon.bmp"
#define LAYOUT_SECTION "gui-128x64"

// The name lists are arrays of fixed-size texts (no pointers, so they stay constant data in any
// build): count texts of size bytes each, one after the other from names.
// Index of text in names (any case), or -1.
static int find_name(const char *names, unsigned size, unsigned count, const char *text)
{
    for (unsigned i = 0; i < count; i++)
        if (strcasecmp(names + i * size, text) == 0)
            return (int)i;
    return -1;
}
// names must be a real two-dimensional array, because the row size and the row count are taken
// from its type; a pointer would give a wrong stride.
#define FIND(names, text) find_name(names[0], sizeof names[0], ARRAY_SIZE(names), text)

// Name i of a table, or "" when a stored value lies outside it.
static const char *name_of(const char *names, unsigned size, unsigned count, unsigned i)
{
    // A writer thus prints "key=" with an empty value instead of reading past the table.
    return i < count ? names + i * size : "";
}
#define NAME_OF(names, i) name_of(names[0], sizeof names[0], ARRAY_SIZE(names), i)

static int map_char(char c)
{
    // The cast matters: tolower is undefined for negative values other than EOF, and a plain char
    // above 127 can be negative.
    return c == '_' ? ' ' : tolower((unsigned char)c);
}

int mapstrcasecmp(const char *s1, const char *s2)
{
    for (;; s1++, s2++) {
        // Both characters are folded before they are compared, so "expo_dr" equals "EXPO DR". The
        // order is that of signed characters, which puts bytes above 127 before the letters.
        signed char c1 = (signed char)map_char(*s1), c2 = (signed char)map_char(*s2);
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
        if (!c1)
            return 0;
    }
}

// The usual leading-sign decimal conversion; the result keeps the low 32 bits of the number.
static s32 to_int(const char *value)
{
    // Where long has 64 bits, a number above the signed range keeps its bits: 4294967295 becomes
    // -1, write_int prints it as -1, and reading that gives the same field again. Text that does
    // not start with a number gives 0.
    return (s32)(u32)(unsigned long)strtol(value, NULL, 10);
}

static u8 is_true(const char *value)
{
    // Only numbers count: "1" and "-1" are true, while "yes" or "on" convert to 0 and are false.
    return to_int(value) != 0;
}

// The source byte of a name (the stable names, stick positions and aliases of the inputs module);
// 0 when nothing matches. An inverted "None" is no source either.
static u8 get_source(const char *value)
{
    u8 src = INPUT_SourceFromName(value);
    return SRC_NUM(src) ? src : 0;
}

static u8 get_button(const char *value)
{
    int b = FIND(button_names, value);
    return b < 0 ? 0 : (u8)b;
}

// The first source 0..48 whose abbreviated switch name matches; -1 when none does.
static int get_switch(const char *value)
{
    char name[NAME_SIZE];
    for (unsigned i = 0; i < NUM_SOURCES; i++)
        if (mapstrcasecmp(INPUT_SourceNameAbbrevSwitchReal(name, i), value) == 0)
            return (int)i;
    return -1;
}

// Section number after a prefix: "channel3" gives 3; anything that is not a number gives 0.
static int section_num(const char *section, unsigned prefix_len)
{
    long n = strtol(section + prefix_len, NULL, 10);
    // The limits keep the cast to int in range. 1000 lies above the record counts of all numbered
    // sections, so "channel99999" is skipped as too high, while a negative number is faulty like
    // 0.
    return n < 0 ? -1 : n > 1000 ? 1000 : (int)n;
}

// ---- Integer lists ----
enum { LIST_S8, LIST_U8, LIST_S16 };

// Reads up to max comma-separated items ("-" and digits; an empty item is 0) into dest as the
// kind says, clamped to its range. Any other character ends the list; *rest (when given) points
// at it, past a comma that followed the last item. Returns the number of items read.
static int parse_int_list(const char *value, void *dest, int max, int kind, const char **rest)
{
    const char *p = value;
    int count = 0;
    while (count < max) {
        const char *start = p;
        // With "10,20,Ch1" and max 5, the items 10 and 20 are stored; the third scan finds neither
        // a digit nor a comma at "C", so the loop ends with count 2 and rest at "Ch1".
        while (*p == '-' || (*p >= '0' && *p <= '9'))
            p++;
        // An empty item counts only when a comma follows it: ",5" gives 0 and 5, but the end of
        // the text adds no item.
        if (p == start && *p != ',')
            break;
        long v = strtol(start, NULL, 10);
        // The kind must match the element type of dest, which needs room for max items. Elements
        // beyond the items read keep their old values.
        switch (kind) {
        case LIST_S8:
            ((s8 *)dest)[count] = (s8)(v < -127 ? -127 : v > 127 ? 127 : v);
            break;
        case LIST_U8:
            ((u8 *)dest)[count] = (u8)(v < 0 ? 0 : v > 255 ? 255 : v);
            break;
        default:
            ((s16 *)dest)[count] = (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
            break;
        }
        count++;
        // The comma after the last allowed item is stepped over as well, so the five numbers of a
        // toggle leave rest right at the switch name.
        if (*p != ',')
            break;
        p++;
    }
    if (rest)
        *rest = p;
    return count;
}

// ---- Typed key tables ----
enum { KIND_U8 = 0, KIND_U16, KIND_SOURCE, KIND_S32, KIND_S8, KIND_S16, KIND_BUTTON, KIND_U32 };
// Marks the fields that write_int passes over; their section writers print them by hand under
// conditions of their own. 65535 can therefore not serve as a real default.
#define DEFAULT_NEVER_WRITE 65535

// Ties a key to a field. The offset counts from the start of the record passed as base, so a table
// built on Mixer must be used with a Mixer. The kind gives width and conversion. The default
// should match what the clears put into the field, because write_int omits an equal value and the
// next read then relies on the clear.
struct struct_map {
    // Room for 15 characters and the terminator, which "permanent_timer" uses up completely.
    char name[16];
    u16 offset;
    u8 kind;
    u16 defval;
};

#define OFF(type, field) ((u16)offsetof(struct type, field))
static const struct struct_map top_map[] = {
    {"permanent_timer", OFF(Model, permanent_timer), KIND_S32, 0},
};
static const struct struct_map radio_map[] = {
    {"num_channels", OFF(Model, num_channels), KIND_U8, 0},
    {"fixed_id", OFF(Model, fixed_id), KIND_S32, 0},
};
// 100 is the scalar both clears give to every mixer, so a mixer at 100 percent gets no scalar
// line.
static const struct struct_map mixer_map[] = {
    {"switch", OFF(Mixer, sw), KIND_SOURCE, 0},
    {"scalar", OFF(Mixer, scalar), KIND_S8, 100},
    {"offset", OFF(Mixer, offset), KIND_S8, 0},
};
static const struct struct_map limit_map[] = {
    {"safetysw", OFF(Limit, safetysw), KIND_SOURCE, 0},
    {"safetyval", OFF(Limit, safetyval), KIND_S16, 0},
    {"max", OFF(Limit, max), KIND_U8, 150},
    {"speed", OFF(Limit, speed), KIND_U8, 0},
    {"scalar", OFF(Limit, scalar), KIND_U8, 100},
    {"scalar-", OFF(Limit, scalar_neg), KIND_U8, 0},
    {"subtrim", OFF(Limit, subtrim), KIND_S16, 0},
};
static const struct struct_map trim_map[] = {
    {"src", OFF(Trim, src), KIND_SOURCE, DEFAULT_NEVER_WRITE},
    {"pos", OFF(Trim, pos), KIND_BUTTON, 0},
    {"neg", OFF(Trim, neg), KIND_BUTTON, 0},
    {"step", OFF(Trim, step), KIND_U8, 1},
};
static const struct struct_map swash_map[] = {
    {"ail_mix", OFF(Model, swashmix[0]), KIND_U8, 60},
    {"ele_mix", OFF(Model, swashmix[1]), KIND_U8, 60},
    {"col_mix", OFF(Model, swashmix[2]), KIND_U8, 60},
};
// The start time and the stored value matter for some timer types only, so
// write_swash_timers_alarms prints them itself after checking the type.
static const struct struct_map timer_map[] = {
    {"time", OFF(Timer, time), KIND_U16, DEFAULT_NEVER_WRITE},
    {"val", OFF(Timer, val), KIND_S32, DEFAULT_NEVER_WRITE},
    {"src", OFF(Timer, src), KIND_SOURCE, 0},
    {"resetsrc", OFF(Timer, resetsrc), KIND_SOURCE, 0},
};
// The default 0 differs from the 1500 and 400 that the clears set, so these usual widths are
// written out as well.
static const struct struct_map ppmin_map[] = {
    {"centerpw", OFF(Model, ppmin_centerpw), KIND_U16, 0},
    {"deltapw", OFF(Model, ppmin_deltapw), KIND_U16, 0},
    {"switch", OFF(Model, train_sw), KIND_SOURCE, DEFAULT_NEVER_WRITE},
};
#undef OFF

// Fills the field of the record at base that the table names key; 1 if the key is in the table.
static int assign_int(void *base, const struct struct_map *map, unsigned len, const char *key,
                      const char *value)
{
    for (unsigned i = 0; i < len; i++) {
        if (strcasecmp(key, map[i].name) != 0)
            continue;
        u8 *field = (u8 *)base + map[i].offset;
        s32 v = to_int(value);
        switch (map[i].kind) {
        // A number is cut to the width of the field, not clamped as in parse_int_list: 300 in a
        // one-byte field is stored as 44. Signed and unsigned kinds share a case because their
        // bits are the same.
        case KIND_U8: case KIND_S8: { u8 b = (u8)v; memcpy(field, &b, 1); break; }
        case KIND_U16: case KIND_S16: { u16 h = (u16)v; memcpy(field, &h, 2); break; }
        // A name that matches nothing stores 0, so such a line clears the field instead of keeping
        // its earlier value.
        case KIND_SOURCE: *field = get_source(value); break;
        case KIND_BUTTON: *field = get_button(value); break;
        default: memcpy(field, &v, 4); break;
        }
        return 1;
    }
    return 0;
}
#define ASSIGN(base, map, key, value) assign_int(base, map, ARRAY_SIZE(map), key, value)

// The value of a table field as a number (sources and buttons as their byte).
static s32 field_value(const void *base, const struct struct_map *m)
{
    const u8 *field = (const u8 *)base + m->offset;
    switch (m->kind) {
    case KIND_U8: case KIND_SOURCE: case KIND_BUTTON: return *field;
    // Signed kinds need their own cases so that the sign is extended: the byte 0x9C is -100 as s8
    // but 156 as u8.
    case KIND_S8: return (s8)*field;
    case KIND_U16: { u16 h; memcpy(&h, field, 2); return h; }
    case KIND_S16: { s16 h; memcpy(&h, field, 2); return h; }
    default: { s32 w; memcpy(&w, field, 4); return w; }
    }
}

// Writes every table field that differs from its default.
static void write_int(FILE *fh, const void *base, const struct struct_map *map, unsigned len)
{
    char name[NAME_SIZE];
    for (unsigned i = 0; i < len; i++) {
        if (map[i].defval == DEFAULT_NEVER_WRITE)
            continue;
        s32 v = field_value(base, &map[i]);
        if (v == (s32)map[i].defval)
            continue;
        // Sources and buttons go out as names because assign_int looks them up by name again.
        if (map[i].kind == KIND_SOURCE)
            tfp_fprintf(fh, "%s=%s\n", map[i].name, INPUT_SourceNameReal(name, (u8)v));
        else if (map[i].kind == KIND_BUTTON)
            tfp_fprintf(fh, "%s=%s\n", map[i].name, NAME_OF(button_names, (u8)v));
        else
            tfp_fprintf(fh, "%s=%d\n", map[i].name, v);
    }
}
#define WRITE_INT(fh, base, map) write_int(fh, base, map, ARRAY_SIZE(map))

// ---- Protocol options ----
// Number of value texts of the option whose name is at opt.
static unsigned option_value_count(const char **opt)
{
    unsigned n = 0;
    // In the option table each option is its name, its value texts and a NULL; a NULL in place of
    // a name closes the table. For {"A", "x", "y", NULL} the count is 2, and next_option moves on
    // by 4 entries.
    while (opt[1 + n])
        n++;
    return n;
}

// A numeric option has "min", "max" and optionally a non-zero "step", min and max not both 0.
static int option_is_numeric(const char **opt)
{
    unsigned n = option_value_count(opt);
    if (n != 2 && n != 3)
        return 0;
    // When the first two texts both convert to 0, the option is a list of choices, and its stored
    // value is an index rather than a number.
    if (exact_atoi(opt[1]) == 0 && exact_atoi(opt[2]) == 0)
        return 0;
    return n == 2 || exact_atoi(opt[3]) != 0;
}

// The option after the one at opt, or a pointer to the table's closing NULL.
static const char **next_option(const char **opt)
{
    return opt + 1 + option_value_count(opt) + 1;
}

// The option table of the model's protocol. Without its radio module the protocol has no loaded
// handler, so the table comes from the protocol table itself: a model read and saved on such a
// transmitter keeps the options its file holds.
static const char **model_options(void)
{
    const char **opt = PROTOCOL_GetOptions();
    // A NULL is the final answer when no protocol is set or its module is fitted; only a protocol
    // without its module goes on to the table handler.
    if (opt || Model.protocol == PROTOCOL_NONE || PROTOCOL_HasModule(Model.protocol))
        return opt;
    ProtoCmdFn cmds = PROTOCOL_TableHandler(Model.protocol);
    return cmds ? (const char **)cmds(PROTO_CMD_GET_OPTIONS) : NULL;
}

// PROTOCOL_Load gives a protocol without its radio module no handler, and so no telemetry kind.
// The file's telemetry alarms are named in the kind of its own protocol, so here that kind is
// taken from the protocol's table handler, as PROTOCOL_Load does for a fitted module.
static void load_unfitted_telemetry_kind(void)
{
    if (PROTOCOL_HasModule(Model.protocol))
        return;
    ProtoCmdFn cmds = PROTOCOL_TableHandler(Model.protocol);
    // Without a handler, or with -1 as the telemetry state, Telemetry stays as it is.
    if (!cmds || cmds(PROTO_CMD_GET_TELEMETRY_STATE) == -1)
        return;
    // Zeroed before the type is set, so that no value held under the former kind remains.
    memset(&Telemetry, 0, sizeof(Telemetry));
    TELEMETRY_SetType((int)cmds(PROTO_CMD_GET_TELEMETRY_TYPE));
}

// Finds the option by name, then stores either the number or the index of the matching value text.
// Model.protocol must already be that of the file, since it selects the table. Without a table
// every key is accepted; with one, an unknown key is faulty.
static int handle_protocol_opt(const char *key, const char *value)
{
    const char **opt = model_options();
    if (!opt || !*opt)
        return 1;
    // i and opt advance together, so proto_opts[i] belongs to the i-th option of the table.
    // Options beyond NUM_PROTO_OPTS are not reached, here or in write_protocol_opts.
    for (unsigned i = 0; *opt && i < NUM_PROTO_OPTS; i++, opt = next_option(opt)) {
        if (mapstrcasecmp(*opt, key) != 0)
            continue;
        if (option_is_numeric(opt)) {
            Model.proto_opts[i] = (s16)to_int(value);
            return 1;
        }
        unsigned n = option_value_count(opt);
        for (unsigned j = 0; j < n; j++) {
            // For the choices "Off" and "On" the value "on" stores 1. A text that matches no
            // choice keeps the earlier value and still counts as accepted.
            if (mapstrcasecmp(opt[1 + j], value) == 0) {
                Model.proto_opts[i] = (s16)j;
                break;
            }
        }
        return 1;
    }
    return 0;
}

// ---- The layout handler ----
static int elem_is_free(const struct LayoutElem *e)
{
    // The position 0,0 marks an unused slot, so no element can be kept there: the next one read
    // takes its slot, and write_layout stops at it.
    return e->x == 0 && e->y == 0;
}

// Box source code of a name: a timer, a telemetry value, then a channel or virtual channel.
static u8 box_source(const char *text)
{
    char name[NAME_SIZE];
    // The codes join without gaps: 1..4 are the timers, 5..32 the telemetry values 1..28, and
    // 33..58 the channels. Another number of timers would run into the telemetry codes.
    for (unsigned i = 0; i < NUM_TIMERS; i++)
        if (mapstrcasecmp(TIMER_Name(name, i), text) == 0)
            return (u8)(1 + i);
    for (unsigned id = 1; id <= 28; id++) {
        TELEMETRY_Name(name, id);
        // A telemetry value without a name is passed over, so an empty text cannot match it.
        if (name[0] && mapstrcasecmp(name, text) == 0)
            return (u8)(4 + id);
    }
    // Only channels and virtual channels have box codes (33..58); anything else shows nothing.
    // A box shows a value, so an inversion mark on the name does not change which one.
    u8 src = SRC_NUM(get_source(text));
    // Source 15 (Ch1) becomes 33 and source 40 (Virt10) becomes 58.
    if (src >= NUM_SOURCE_OUT_START && src < NUM_SOURCE_PPM_START)
        return (u8)(src + 18);
    return 0;
}

// Stores one element or quickpage line in Model. It returns 1 for every pair, even one it cannot
// use, so foreign sections and unknown element names do not make a layout faulty.
// CONFIG_ReadLayout uses it for whole files, the model handler for sections whose name begins with
// "gui-".
static int layout_ini_handler(void *user, const char *section, const char *name, const char *value)
{
    (void)user;
    if (strncasecmp(name, "quickpage", 9) == 0) {
        // "quickpage1" gives index 0; a missing digit or one outside 1..4 fails the range check.
        // Since this comes before the section test, a layout file may hold these lines in any
        // section.
        int k = name[9] - '1';
        if (k < 0 || k >= NUM_QUICKPAGES)
            return 1;
        for (int id = 0; id <= 16; id++) {
            if (mapstrcasecmp(PAGE_GetName(id), value) == 0) {
                Model.quickpage[k] = (u8)id;
                break;
            }
        }
        return 1;
    }
    if (strcasecmp(section, LAYOUT_SECTION) != 0)
        return 1;
    int slot = -1;
    for (int i = 0; i < NUM_ELEMS; i++) {
        // Elements fill the slots in file order. The slot is only chosen here and filled at the
        // very end, so a line rejected in between leaves no gap.
        if (elem_is_free(&Model.elem[i])) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return 1;
    int type = -1;
    for (unsigned i = 0; i < ARRAY_SIZE(elem_names); i++)
        if (mapstrcasecmp(elem_names[i], name) == 0)
            type = (int)i;
    if (type < 0)
        return 1;
    s16 num[5] = {0, 0, 0, 0, 0};
    const char *text;
    // The numbers come first, and text is left at what follows them: a switch, source or box name.
    // Fewer than two numbers give no position, so the line is ignored.
    int count = parse_int_list(value, num, 5, LIST_S16, &text);
    if (count < 2)
        return 1;
    // The element is built in a local copy, so that a rejected line does not touch Model. Zeroing
    // it also clears the reserved bits, which the checksum of Model covers.
    struct LayoutElem e;
    memset(&e, 0, sizeof(e));
    e.x = (u32)num[0];
    e.y = (u32)num[1];
    e.type = (u32)type;
    switch (type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX:
        if (count != 2)
            return 1;
        e.src = box_source(text);
        break;
    case ELEM_TOGGLE: {
        if (count != 5)
            return 1;
        for (int i = 0; i < 3; i++)
            e.extra[i] = (u8)num[2 + i];
        // A switch name that matches nothing gives source 0, but the toggle itself is kept.
        int sw = get_switch(text);
        e.src = sw < 0 ? 0 : (u8)sw;
        break;
    }
    case ELEM_BAR: {
        if (count != 2)
            return 1;
        u8 src = SRC_NUM(get_source(text));
        // Bars count from 1 at Ch1: source 15 is stored as 1, and 0 stands for no source.
        // write_layout adds the 14 again. Unlike boxes, bars also take the PPM sources up to 48.
        e.src = src >= NUM_SOURCE_OUT_START && src < NUM_SOURCES ? (u8)(src - 14) : 0;
        break;
    }
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        // The main page indexes the trims by this number: one that names no trim is ignored.
        // Without a third number the bar shows no trim (0), as the editor's "None" does.
        if (num[2] < 0 || num[2] > NUM_TRIMS)
            return 1;
        e.src = (u8)num[2];
        break;
    default:
        // count is at most 5, so i - 2 stays within the three bytes of extra.
        for (int i = 2; i < count; i++)
            e.extra[i - 2] = (u8)num[i];
        break;
    }
    Model.elem[slot] = e;
    return 1;
}

// ---- The model handler ----
static struct Mixer *current_mixer(void)
{
    // New mixers go into the first free slot, so the used slots form a run from 0 and the last of
    // them is the mixer being filled. After a drop there is no such mixer; without this test the
    // remaining keys would change the one before it.
    if (mixer_dropped)
        return NULL;
    struct Mixer *last = NULL;
    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src; i++)
        last = &Model.mixers[i];
    return last;
}

// Each "src" opens a new mixer, and the other keys go to the one opened last. Section headers are
// not seen here, so "src" must be the first key of every mixer section, and write_mixers puts it
// there. Known keys of a dropped mixer are accepted and ignored.
static int handle_mixer(const char *key, const char *value)
{
    if (strcasecmp(key, "src") == 0) {
        for (unsigned i = 0; i < NUM_MIXERS; i++) {
            if (!Model.mixers[i].src) {
                Model.mixers[i].src = get_source(value);
                // A source that names nothing would leave the slot free: the next "src" reuses it.
                mixer_dropped = Model.mixers[i].src == 0;
                return 1;
            }
        }
        // All slots are in use; without the flag the keys that follow would overwrite the last
        // mixer.
        mixer_dropped = 1;
        return 1;
    }
    static const char keys[][10] = {"dest", "switch", "scalar", "offset", "usetrim", "muxtype",
                                    "curvetype", "points", "smooth"};
    // Unknown keys are refused up front because the last branch below takes what is left,
    // "smooth", without a test of its own.
    if (FIND(keys, key) < 0)
        return 0;
    struct Mixer *m = current_mixer();
    if (!m)
        return 1;
    if (ASSIGN(m, mixer_map, key, value))
        return 1;
    if (strcasecmp(key, "dest") == 0) {
        // The destination is the source number alone: an inversion mark means nothing here.
        u8 src = SRC_NUM(get_source(value));
        // Only channels and virtual channels are destinations. A mixer without one would act on
        // Ch1, so it goes whole, as one whose source names nothing: its slot is free again, with
        // the slot defaults, and the rest of its section is ignored.
        if (src < NUM_SOURCE_OUT_START || src >= NUM_SOURCE_PPM_START) {
            // m is the last used slot, so freeing it leaves no gap in the run that current_mixer
            // walks.
            memset(m, 0, sizeof(*m));
            m->scalar = 100;
            m->flags = MIXER_APPLY_TRIM;
            mixer_dropped = 1;
            return 0;
        }
        // Ch3 is source 17 and gives 2; Virt1 is source 31 and gives 16.
        m->dest = (u8)(src - NUM_SOURCE_OUT_START);
    } else if (strcasecmp(key, "usetrim") == 0) {
        m->flags = (u8)(is_true(value) ? m->flags | MIXER_APPLY_TRIM : m->flags & ~MIXER_APPLY_TRIM);
    } else if (strcasecmp(key, "muxtype") == 0) {
        int mux = FIND(mux_names, value);
        // A known name replaces bits 0..3 only, so the trim flag survives; an unknown one changes
        // nothing.
        if (mux >= 0)
            m->flags = (u8)((m->flags & ~MIXER_MUX_MASK) | mux);
    } else if (strcasecmp(key, "curvetype") == 0) {
        int type = FIND(curve_names, value);
        if (type >= 0)
            m->curve.type = (u8)type;
    } else if (strcasecmp(key, "points") == 0) {
        // Takes up to 13 points, limited to -127..127. Points missing from the list stay 0 in a
        // newly opened mixer.
        parse_int_list(value, m->curve.points, MAX_POINTS, LIST_S8, NULL);
    } else {
        m->curve.smooth = is_true(value);
    }
    return 1;
}

// The numbered sections: number 0 is faulty; a number beyond the records is skipped whole,
// whatever its keys.
static int handle_channel(int n, const char *key, const char *value)
{
    static const char keys[][10] = {"reverse", "failsafe", "min", "template", "safetysw",
                                    "safetyval", "max", "speed", "scalar", "scalar-", "subtrim"};
    if (n <= 0)
        return 0;
    if (n > NUM_OUT_CHANNELS)
        return 1;
    // The list also holds the keys of limit_map. After this check and the table, only "reverse",
    // "failsafe", "min" and "template" are left, so the final branch needs no test.
    if (FIND(keys, key) < 0)
        return 0;
    struct Limit *l = &Model.limits[n - 1];
    if (ASSIGN(l, limit_map, key, value))
        return 1;
    if (strcasecmp(key, "reverse") == 0) {
        l->flags = (u8)(is_true(value) ? l->flags | CH_REVERSE : l->flags & ~CH_REVERSE);
    } else if (strcasecmp(key, "failsafe") == 0) {
        // A number sets the value and switches failsafe on together, so "0" is an active failsafe
        // at 0 percent; only "off" disables it.
        if (strcasecmp(value, "off") == 0) {
            l->flags &= (u8)~CH_FAILSAFE_EN;
        } else {
            l->failsafe = (s8)to_int(value);
            l->flags |= CH_FAILSAFE_EN;
        }
    } else if (strcasecmp(key, "min") == 0) {
        // The file holds the lower limit with its sign, the record its magnitude: "-150" is stored
        // as 150.
        l->min = (u8)-to_int(value);
    } else {
        int t = FIND(template_names, value);
        if (t >= 0)
            Model.templates[n - 1] = (u8)t;
    }
    return 1;
}

static int handle_virtchan(int n, const char *key, const char *value)
{
    int is_template = strcasecmp(key, "template") == 0;
    if (n <= 0)
        return 0;
    if (n > NUM_VIRT_CHANNELS)
        return 1;
    if (!is_template && strcasecmp(key, "name") != 0)
        return 0;
    if (is_template) {
        int t = FIND(template_names, value);
        // Virtual channels follow the 16 outputs in templates, so virtchan 2 uses index 17.
        if (t >= 0)
            Model.templates[NUM_OUT_CHANNELS + n - 1] = (u8)t;
    } else {
        strlcpy(Model.virtname[n - 1], value, sizeof(Model.virtname[0]));
    }
    return 1;
}

static int handle_trim(int n, const char *key, const char *value)
{
    static const char keys[][7] = {"src", "pos", "neg", "step", "switch", "value"};
    if (n <= 0)
        return 0;
    if (n > NUM_TRIMS)
        return 1;
    // As with the channels, this check lets the last branch below take "value" without naming it.
    if (FIND(keys, key) < 0)
        return 0;
    struct Trim *t = &Model.trims[n - 1];
    if (ASSIGN(t, trim_map, key, value))
        return 1;
    if (strcasecmp(key, "switch") == 0) {
        int sw = get_switch(value);
        if (sw >= 0)
            t->sw = (u8)sw;
    } else {
        // A list with fewer than six numbers leaves the remaining values as they were.
        parse_int_list(value, t->value, (int)ARRAY_SIZE(t->value), LIST_S8, NULL);
    }
    return 1;
}

static int handle_swash(const char *key, const char *value)
{
    if (ASSIGN(&Model, swash_map, key, value))
        return 1;
    if (strcasecmp(key, "type") == 0) {
        int t = FIND(swash_names, value);
        if (t >= 0)
            Model.swash_type = (u32)t;
        return 1;
    }
    static const char inv_keys[][8] = {"ele_inv", "ail_inv", "col_inv"};
    int bit = FIND(inv_keys, key);
    if (bit < 0)
        return 0;
    // The bits follow the rows above: ele_inv is 1, ail_inv 2 and col_inv 4.
    // write_swash_timers_alarms has its own copy of the list, which must keep this order. A line
    // with 0 changes nothing, since both clears have zeroed the byte before a file is read.
    if (is_true(value))
        Model.swash_invert |= (u8)(1 << bit);
    return 1;
}

static int handle_timer(int n, const char *key, const char *value)
{
    static const char keys[][9] = {"type", "time", "val", "src", "resetsrc"};
    if (n <= 0)
        return 0;
    if (n > NUM_TIMERS)
        return 1;
    if (FIND(keys, key) < 0)
        return 0;
    struct Timer *t = &Model.timer[n - 1];
    if (ASSIGN(t, timer_map, key, value))
        return 1;
    // Only "type" gets this far, as the other accepted keys are in timer_map. An unknown type is
    // accepted and keeps the earlier one.
    int type = FIND(timer_names, value);
    if (type >= 0)
        t->type = (u32)type;
    return 1;
}

// Alarm n uses index n - 1 of the arrays and bit n - 1 of telem_flags, so alarm 3 has the mask 4.
// Source names are looked up in the telemetry kind now set, and a name unknown to that kind is
// faulty.
static int handle_telemalarm(int n, const char *key, const char *value)
{
    static const char keys[][7] = {"source", "above", "value"};
    if (n <= 0)
        return 0;
    if (n > NUM_TELEM_ALARMS)
        return 1;
    if (FIND(keys, key) < 0)
        return 0;
    if (strcasecmp(key, "source") == 0) {
        char name[NAME_SIZE];
        unsigned count = TELEMETRY_GetNumTelemSrc();
        for (unsigned id = 1; id <= count; id++) {
            if (strcasecmp(TELEMETRY_ShortName(name, id), value) == 0) {
                Model.telem_alarm[n - 1] = (u8)id;
                return 1;
            }
        }
        return 0;
    }
    if (strcasecmp(key, "above") == 0) {
        u8 bit = (u8)(1 << (n - 1));
        Model.telem_flags = (u8)(is_true(value) ? Model.telem_flags | bit : Model.telem_flags & ~bit);
    } else {
        Model.telem_alarm_val[n - 1] = to_int(value);
    }
    return 1;
}

static int handle_datalog(const char *key, const char *value)
{
    if (strcasecmp(key, "switch") == 0) {
        Model.datalog_enable = get_source(value);
    } else if (strcasecmp(key, "rate") == 0) {
        for (unsigned i = 0; i < ARRAY_SIZE(datalog_rates); i++)
            if (mapstrcasecmp(datalog_rates[i], value) == 0)
                Model.datalog_rate = (u8)i;
    } else if (strcasecmp(key, "source") == 0) {
        char name[NAME_SIZE];
        for (unsigned i = 0; i < NUM_DATALOG_SOURCES; i++) {
            DATALOG_Source(name, i);
            if (name[0] && mapstrcasecmp(name, value) == 0) {
                // One bit per source, eight to a byte: source 10 is bit 2 of byte 1. Repeated
                // "source" lines add up.
                Model.datalog_source[i / 8] |= (u8)(1 << (i % 8));
                break;
            }
        }
    }
    // Unknown keys, rates and source names are accepted without effect.
    return 1;
}

static int handle_safety(const char *key, const char *value)
{
    unsigned src;
    if (strcasecmp(key, "auto") == 0) {
        src = 0;
    } else {
        // Here the key is itself a source name. An inverted one has bit 7 set, which makes it 128
        // or more, so the range check refuses it. Entry 0 can be reached through "auto" only.
        src = get_source(key);
        if (src == 0 || src >= NUM_SOURCES)
            return 0;
    }
    int v = FIND(safety_names, value);
    if (v < 0)
        return 0;
    Model.safety[src] = (u8)v;
    return 1;
}

static int handle_ppmin(const char *key, const char *value)
{
    if (ASSIGN(&Model, ppmin_map, key, value))
        return 1;
    if (strcasecmp(key, "num_channels") == 0) {
        // The mask fits the number to the six-bit field.
        Model.num_ppmin_channels = (u8)(to_int(value) & 0x3F);
    } else if (strcasecmp(key, "mode") == 0) {
        for (unsigned i = 0; i < ARRAY_SIZE(ppmin_modes); i++)
            if (mapstrcasecmp(ppmin_modes[i], value) == 0)
                Model.ppmin_mode = (u8)(i & 3);
    } else if (strncasecmp(key, "map", 3) == 0) {
        int k = section_num(key, 3);
        if (k < 1 || k > NUM_PPM_IN)
            return 1;
        s8 src = (s8)get_source(value);
        // In "channel" mode the entry is an output index: Ch1, source 15, is stored as 0, and a
        // source that is not above 14 as -1, which means unmapped. The other modes keep the source
        // byte. The mode must therefore have been read before the map lines.
        if (Model.ppmin_mode == PPM_IN_TRAIN1)
            src = src > 14 ? (s8)(src - NUM_SOURCE_OUT_START) : (s8)-1;
        Model.ppm_map[k - 1] = src;
    } else {
        return 0;
    }
    return 1;
}

// Routes a pair by its section. Numbered sections are matched by prefix, and the rest of the name
// gives the number. No section name tested here begins with another, so the order of the tests
// does not matter; a new name has to keep it that way. An unknown section is faulty, but reading
// goes on.
static int model_ini_handler(void *user, const char *section, const char *name, const char *value)
{
    if (section[0] == '\0') {
        if (strcasecmp(name, "name") == 0) {
            strlcpy(Model.name, value, 23);
        } else if (strcasecmp(name, "template") == 0) {
        } else if (strcasecmp(name, "icon") == 0) {
            // An empty name would make the directory itself the icon: it means the type's icon.
            if (value[0])
                CONFIG_ParseIconName(Model.icon, value);
            else
                Model.icon[0] = '\0';
        } else if (ASSIGN(&Model, top_map, name, value)) {
        } else if (strcasecmp(name, "type") == 0) {
            int t = FIND(model_types, value);
            // An unknown type is reported as faulty, whereas an unknown mixer mode is accepted and
            // keeps the earlier one.
            if (t < 0)
                return 0;
            Model.type = (u32)t;
        } else if (strcasecmp(name, "automap") == 0) {
            // Only noted here; CONFIG_ReadModel and CONFIG_ReadTemplate remap the channels once
            // the whole file has been read.
            auto_map = is_true(value);
        } else if (strcasecmp(name, "mixermode") == 0) {
            int mode = FIND(mixer_modes, value);
            if (mode >= 0)
                Model.mixer_mode = (u32)mode;
        } else {
            return 0;
        }
        return 1;
    }
    if (strcasecmp(section, "radio") == 0) {
        if (strcasecmp(name, "protocol") == 0) {
            int p = PROTOCOL_FindByName(value);
            if (p >= 0) {
                Model.protocol = (u32)p;
                // Loading at once gives the following lines the option table and telemetry names
                // of this protocol. That is why "radio" has to precede "protocol_opts" and
                // "telemalarm" in a file.
                PROTOCOL_Load();
                load_unfitted_telemetry_kind();
            }
            return 1;
        }
        if (ASSIGN(&Model, radio_map, name, value))
            return 1;
        if (strcasecmp(name, "tx_power") == 0) {
            int p = FIND(tx_powers, value);
            if (p >= 0)
                Model.tx_power = (u32)p;
            return 1;
        }
        return 0;
    }
    if (strcasecmp(section, "protocol_opts") == 0)
        return handle_protocol_opt(name, value);
    if (strncasecmp(section, "mixer", 5) == 0)
        return handle_mixer(name, value);
    if (strncasecmp(section, "channel", 7) == 0)
        return handle_channel(section_num(section, 7), name, value);
    if (strncasecmp(section, "virtchan", 8) == 0)
        return handle_virtchan(section_num(section, 8), name, value);
    if (strncasecmp(section, "trim", 4) == 0)
        return handle_trim(section_num(section, 4), name, value);
    if (strcasecmp(section, "swash") == 0)
        return handle_swash(name, value);
    if (strncasecmp(section, "timer", 5) == 0)
        return handle_timer(section_num(section, 5), name, value);
    if (strncasecmp(section, "telemalarm", 10) == 0)
        return handle_telemalarm(section_num(section, 10), name, value);
    if (strcasecmp(section, "datalog") == 0)
        return handle_datalog(name, value);
    if (strncasecmp(section, "safety", 6) == 0)
        return handle_safety(name, value);
    if (strncasecmp(section, "gui-", 4) == 0)
        return layout_ini_handler(user, section, name, value);
    if (strcasecmp(section, "ppm-in") == 0)
        return handle_ppmin(name, value);
    return 0;
}

int CONFIG_ModelIniHandler(void *user, const char *section, const char *name, const char *value)
{
    return model_ini_handler(user, section, name, value);
}

// ---- Reading ----
static void model_path(char *path, u8 model_num)
{
    // Number 0 is the default model; number 7 gives "models/model7.ini".
    if (model_num)
        tfp_snprintf(path, MODEL_PATH_SIZE, "models/model%d.ini", model_num);
    else
        tfp_snprintf(path, MODEL_PATH_SIZE, "models/default.ini");
}

// The model file that exists but could not be read at its load: it is never written over, so a
// passing I/O error costs the session's edits, not the user's model.
static char unreadable_model[MODEL_PATH_SIZE];

// Parses a file with the model handler, with the per-file state of the handler reset.
static int parse_model_file(const char *path)
{
    // The flag may still be set from the end of the file read before.
    mixer_dropped = 0;
    return CONFIG_IniParse(path, model_ini_handler, NULL);
}

// Loads a model in a fixed order: clear, parse, complete, take the checksum, then set up what
// depends on the model. The clear has to come first because files leave out values at their
// defaults. A missing file or a faulty line does not stop the load: what could not be read keeps
// its default, and the result is 1 in each case.
u8 CONFIG_ReadModel(u8 model_num)
{
    char path[MODEL_PATH_SIZE];
    crc_at_load = 0;
    Transmitter.current_model = model_num;
    CONFIG_ClearModel();
    auto_map = 0;
    model_path(path, model_num);
    unreadable_model[0] = '\0';
    // A missing file gives INI_MISSING instead, so it is not marked, and a new model can be saved
    // under that number.
    if (parse_model_file(path) == INI_UNREADABLE) {
        // Work on the defaults, not on what a read error left half loaded.
        strlcpy(unreadable_model, path, sizeof(unreadable_model));
        CONFIG_ClearModel();
    }
    // A free first slot means that the file brought no element. The default layout then replaces
    // the quickpages too, since CONFIG_ReadLayout clears both.
    if (elem_is_free(&Model.elem[0]))
        CONFIG_ReadLayout("layout/default.ini");
    // The power read from the file holds only for a protocol with a power amplifier.
    if (!PROTOCOL_HasPowerAmp(Model.protocol))
        Model.tx_power = TXPOWER_150mW;
    MIXER_SetMixers(NULL, 0);
    if (auto_map)
        RemapChannelsForProtocol(EATRG);
    TIMER_Init();
    MIXER_RegisterTrimButtons();
    // Later edits are measured against the record as completed above, so the default layout and
    // the remapped channels do not count as changes.
    crc_at_load = CONFIG_ModelChecksum();
    if (Model.name[0] == '\0')
        tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
    // PPM input is also stopped explicitly, because the model loaded before may have used it.
    if (Model.ppmin_mode)
        PPMin_Start();
    else
        PPMin_Stop();
    STDMIXER_Preset();
    return 1;
}

// Replaces the mixers, templates, trims and swash settings by those of the file, while the name or
// the protocol, for example, stays unless the file sets it. The checksum of the last load is left
// alone, so what a template changes counts as an edit.
u8 CONFIG_ReadTemplate(const char *file_name)
{
    char path[64];
    // The file lists may hand over a name that already carries the directory.
    if (strncmp(file_name, TEMPLATE_DIR, strlen(TEMPLATE_DIR)) == 0)
        strlcpy(path, file_name, sizeof(path));
    else
        tfp_snprintf(path, sizeof(path), "%s%s", TEMPLATE_DIR, file_name);
    CONFIG_ClearModelTemplate();
    auto_map = 0;
    // Not just a missing file but a single faulty line is enough to end here, before remapping and
    // trim registration.
    if (parse_model_file(path) != 0)
        return 0;
    if (auto_map)
        RemapChannelsForProtocol(EATRG);
    MIXER_RegisterTrimButtons();
    STDMIXER_Preset();
    if (Model.mixer_mode == MIXERMODE_STANDARD)
        STDMIXER_SetChannelOrderByProtocol();
    return 1;
}

u8 CONFIG_ReadLayout(const char *path)
{
    // The handler fills free slots only, so old elements left in place would stay ahead of the new
    // ones or use up the room.
    memset(Model.elem, 0, sizeof(Model.elem));
    memset(Model.quickpage, 0, sizeof(Model.quickpage));
    // As the handler accepts every pair, 0 means that the file could not be read or that a line
    // was malformed.
    return CONFIG_IniParse(path, layout_ini_handler, NULL) == 0;
}

void CONFIG_ResetModel(void)
{
    // CONFIG_ReadModel(0) sets current_model to 0. The number is kept here and put back
    // afterwards, or the next save would go to the default model's file.
    u8 model_num = Transmitter.current_model;
    PROTOCOL_DeInit();
    // This load also replaces the mark for an unreadable file, so the file of the current number
    // can be written again.
    CONFIG_ReadModel(0);
    Transmitter.current_model = model_num;
    tfp_snprintf(Model.name, sizeof(Model.name), "Model%d", model_num);
}

u8 CONFIG_ModelUnreadable(void)
{
    return unreadable_model[0] != '\0';
}

u8 CONFIG_IsModelChanged(void)
{
    // The reference value is set by CONFIG_ReadModel alone; saving does not move it.
    return CONFIG_ModelChecksum() != crc_at_load;
}

// ---- Icons and types ----
const char *CONFIG_GetIcon(u32 type)
{
    return type < ARRAY_SIZE(type_icons) ? type_icons[type] : type_icons[0];
}

const char *CONFIG_GetCurrentIcon(void)
{
    // The result can point into Model itself, so the text behind it changes when another model is
    // loaded.
    if (Model.icon[0])
        return fexists(Model.icon) ? Model.icon : NOICON;
    return CONFIG_GetIcon(Model.type);
}

void CONFIG_ParseIconName(char *dest, const char *file_name)
{
    // dest must offer the 24 bytes of Model.icon. The prefix takes 9 of the 23 usable characters,
    // which leaves 14 for the file name.
    tfp_snprintf(dest, sizeof(Model.icon), "%s%s", ICON_PREFIX, file_name);
}

u32 CONFIG_ParseModelType(const char *text)
{
    int t = FIND(model_types, text);
    return t < 0 ? 0 : (u32)t;
}

// ---- Writing ----
static void write_mixers(FILE *fh, unsigned dest, int *count)
{
    char name[NAME_SIZE];
    // One pass per destination groups the mixers by channel and keeps their order within it.
    // Reading fills the slots in file order, so slot numbers may differ after a reload, but the
    // order for each destination stays the same.
    for (unsigned i = 0; i < NUM_MIXERS; i++) {
        const struct Mixer *m = &Model.mixers[i];
        if (!m->src || m->dest != dest)
            continue;
        (*count)++;
        tfp_fprintf(fh, "[%s]\n", "mixer");
        tfp_fprintf(fh, "%s=%s\n", "src", INPUT_SourceNameReal(name, m->src));
        tfp_fprintf(fh, "%s=%s\n", "dest", INPUT_SourceNameReal(name, m->dest + NUM_SOURCE_OUT_START));
        WRITE_INT(fh, m, mixer_map);
        // Only the off state needs a line, since the clears switch trim on for every mixer.
        if (!(m->flags & MIXER_APPLY_TRIM))
            tfp_fprintf(fh, "%s=%d\n", "usetrim", 0);
        unsigned mux = m->flags & MIXER_MUX_MASK;
        if (mux != MUX_REPLACE)
            tfp_fprintf(fh, "%s=%s\n", "muxtype", NAME_OF(mux_names, mux));
        if (m->curve.type != CURVE_NONE) {
            tfp_fprintf(fh, "%s=%s\n", "curvetype", NAME_OF(curve_names, m->curve.type));
            unsigned points = CURVE_NumPoints(&m->curve);
            if (points > 0) {
                tfp_fprintf(fh, "%s=", "points");
                for (unsigned j = 0; j < points && j < MAX_POINTS; j++)
                    tfp_fprintf(fh, j ? ",%d" : "%d", m->curve.points[j]);
                tfp_fprintf(fh, "\n");
            }
        }
        if (m->curve.smooth)
            tfp_fprintf(fh, "%s=%d\n", "smooth", 1);
    }
}

static void write_protocol_opts(FILE *fh)
{
    const char **opt = model_options();
    if (!opt || !*opt)
        return;
    tfp_fprintf(fh, "[%s]\n", "protocol_opts");
    for (unsigned i = 0; *opt && i < NUM_PROTO_OPTS; i++, opt = next_option(opt)) {
        // A stored index outside the texts of its option gets no line, so the option is 0 after
        // the next load.
        s16 v = Model.proto_opts[i];
        if (option_is_numeric(opt))
            tfp_fprintf(fh, "%s=%d\n", *opt, v);
        else if (v >= 0 && (unsigned)v < option_value_count(opt))
            tfp_fprintf(fh, "%s=%s\n", *opt, opt[1 + v]);
    }
    tfp_fprintf(fh, "\n");
}

static void write_channels(FILE *fh)
{
    struct Limit def;
    memset(&def, 0, sizeof(def));
    MIXER_SetDefaultLimit(&def);
    for (unsigned n = 1; n <= NUM_OUT_CHANNELS; n++) {
        const struct Limit *l = &Model.limits[n - 1];
        int mixers = 0;
        // Comparing bytes works because Limit has no padding, which the compile-time check on
        // Model covers, and because def was zeroed before it got its defaults. A channel at its
        // defaults gets no section of its own, but its mixers are written all the same.
        if (memcmp(l, &def, sizeof(def)) != 0 || Model.templates[n - 1]) {
            tfp_fprintf(fh, "[%s%d]\n", "channel", n);
            if (l->flags & CH_REVERSE)
                tfp_fprintf(fh, "%s=%d\n", "reverse", 1);
            WRITE_INT(fh, l, limit_map);
            if (l->flags & CH_FAILSAFE_EN)
                tfp_fprintf(fh, "%s=%d\n", "failsafe", l->failsafe);
            // Negated again for handle_channel: a magnitude of 120 is written as "-120". 150 is
            // the default and is left out.
            if (l->min != 150)
                tfp_fprintf(fh, "%s=%d\n", "min", -(int)l->min);
            if (Model.templates[n - 1])
                tfp_fprintf(fh, "%s=%s\n", "template", NAME_OF(template_names, Model.templates[n - 1]));
            write_mixers(fh, n - 1, &mixers);
            tfp_fprintf(fh, "\n");
        } else {
            write_mixers(fh, n - 1, &mixers);
            if (mixers)
                tfp_fprintf(fh, "\n");
        }
    }
    for (unsigned n = 1; n <= NUM_VIRT_CHANNELS; n++) {
        u8 tmpl = Model.templates[NUM_OUT_CHANNELS + n - 1];
        const char *vname = Model.virtname[n - 1];
        if (tmpl || vname[0]) {
            tfp_fprintf(fh, "[%s%d]\n", "virtchan", n);
            if (vname[0])
                tfp_fprintf(fh, "%s=%s\n", "name", vname);
            if (tmpl)
                tfp_fprintf(fh, "%s=%s\n", "template", NAME_OF(template_names, tmpl));
        }
        int mixers = 0;
        // Destinations count the virtual channels after the outputs, so Virt1 is 16.
        write_mixers(fh, NUM_OUT_CHANNELS + n - 1, &mixers);
        if (mixers)
            tfp_fprintf(fh, "\n");
    }
}

static void write_ppmin(FILE *fh)
{
    char name[NAME_SIZE];
    if (!Model.ppmin_mode)
        return;
    tfp_fprintf(fh, "[%s]\n", "ppm-in");
    // The mode precedes the map lines because handle_ppmin needs it to interpret them.
    tfp_fprintf(fh, "%s=%s\n", "mode", NAME_OF(ppmin_modes, Model.ppmin_mode));
    tfp_fprintf(fh, "%s=%d\n", "num_channels", Model.num_ppmin_channels);
    // The "extend" mode gets neither a switch line nor map lines.
    if (Model.ppmin_mode != PPM_IN_SOURCE)
        tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameReal(name, Model.train_sw));
    WRITE_INT(fh, &Model, ppmin_map);
    if (Model.ppmin_mode != PPM_IN_SOURCE) {
        for (unsigned k = 0; k < NUM_PPM_IN; k++) {
            s8 v = Model.ppm_map[k];
            if (v == -1)
                continue;
            // Undoes the storing in handle_ppmin. In "channel" mode index 0 gives source 15 again;
            // in "stick" mode the cast to u8 restores an inverted source, for example -127 to 129.
            unsigned src = Model.ppmin_mode == PPM_IN_TRAIN1 ? (unsigned)(v + NUM_SOURCE_OUT_START)
                                                             : (u8)v;
            tfp_fprintf(fh, "%s%d=%s\n", "map", k + 1, INPUT_SourceNameReal(name, src));
        }
    }
    tfp_fprintf(fh, "\n");
}

static void write_trims(FILE *fh)
{
    char name[NAME_SIZE];
    for (unsigned n = 1; n <= NUM_TRIMS; n++) {
        const struct Trim *t = &Model.trims[n - 1];
        if (!t->src)
            continue;
        tfp_fprintf(fh, "[%s%d]\n", "trim", n);
        tfp_fprintf(fh, "%s=%s\n", "src", t->src <= NUM_STICKS ? stick_positions[t->src - 1]
                                                               : INPUT_SourceNameReal(name, t->src));
        WRITE_INT(fh, t, trim_map);
        if (t->sw)
            tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameAbbrevSwitchReal(name, t->sw));
        int any = 0;
        for (unsigned i = 0; i < ARRAY_SIZE(t->value); i++)
            any |= t->value[i] != 0;
        // The list is written whole or not at all; six zeros are what the clears leave.
        if (any)
            tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%d\n", "value", t->value[0], t->value[1],
                        t->value[2], t->value[3], t->value[4], t->value[5]);
    }
}

static void write_swash_timers_alarms(FILE *fh)
{
    char name[NAME_SIZE];
    if (Model.swash_type) {
        static const char inv_keys[][8] = {"ele_inv", "ail_inv", "col_inv"};
        tfp_fprintf(fh, "[%s]\n", "swash");
        tfp_fprintf(fh, "%s=%s\n", "type", NAME_OF(swash_names, Model.swash_type));
        for (unsigned i = 0; i < 3; i++)
            if (Model.swash_invert & (1 << i))
                tfp_fprintf(fh, "%s=1\n", inv_keys[i]);
        WRITE_INT(fh, &Model, swash_map);
    }
    for (unsigned n = 1; n <= NUM_TIMERS; n++) {
        const struct Timer *t = &Model.timer[n - 1];
        // A stopwatch, which is type 0, without a source is treated as an unused timer.
        if (!t->src && !t->type)
            continue;
        tfp_fprintf(fh, "[%s%d]\n", "timer", n);
        if (t->type != TIMER_STOPWATCH)
            tfp_fprintf(fh, "%s=%s\n", "type", NAME_OF(timer_names, t->type));
        WRITE_INT(fh, t, timer_map);
        if ((t->type == TIMER_COUNTDOWN || t->type == TIMER_COUNTDOWN_PROP) && t->time)
            tfp_fprintf(fh, "%s=%d\n", "time", t->time);
        if (t->type == TIMER_PERMANENT && t->val)
            tfp_fprintf(fh, "%s=%d\n", "val", t->val);
    }
    for (unsigned n = 1; n <= NUM_TELEM_ALARMS; n++) {
        if (!Model.telem_alarm[n - 1])
            continue;
        tfp_fprintf(fh, "[%s%d]\n", "telemalarm", n);
        tfp_fprintf(fh, "%s=%s\n", "source", TELEMETRY_ShortName(name, Model.telem_alarm[n - 1]));
        if (Model.telem_flags & (1 << (n - 1)))
            tfp_fprintf(fh, "%s=%d\n", "above", 1);
        tfp_fprintf(fh, "%s=%d\n", "value", Model.telem_alarm_val[n - 1]);
    }
}

static void write_datalog_safety(FILE *fh)
{
    char name[NAME_SIZE];
    tfp_fprintf(fh, "[%s]\n", "datalog");
    tfp_fprintf(fh, "%s=%s\n", "switch", INPUT_SourceNameReal(name, Model.datalog_enable));
    tfp_fprintf(fh, "%s=%s\n", "rate", NAME_OF(datalog_rates, Model.datalog_rate));
    for (unsigned i = 0; i < NUM_DATALOG_SOURCES; i++)
        if (Model.datalog_source[i / 8] & (1 << (i % 8)))
            tfp_fprintf(fh, "%s=%s\n", "source", DATALOG_Source(name, i));
    tfp_fprintf(fh, "[%s]\n", "safety");
    for (unsigned i = 0; i < NUM_SOURCES; i++) {
        if (!Model.safety[i])
            continue;
        // Entry 0 belongs to no source and is written as "Auto", which handle_safety turns back
        // into 0.
        tfp_fprintf(fh, "%s=%s\n", i ? INPUT_SourceNameReal(name, i) : "Auto",
                    NAME_OF(safety_names, Model.safety[i]));
    }
}

static void write_layout(FILE *fh)
{
    char name[NAME_SIZE];
    tfp_fprintf(fh, "[%s]\n", LAYOUT_SECTION);
    // Writing ends at the first free slot, so code that removes an element has to close the gap,
    // or the elements behind it are not saved.
    for (unsigned i = 0; i < NUM_ELEMS && !elem_is_free(&Model.elem[i]); i++) {
        const struct LayoutElem *e = &Model.elem[i];
        const char *key = NAME_OF(elem_names, e->type);
        int x = (int)e->x, y = (int)e->y;
        switch (e->type) {
        case ELEM_TOGGLE: {
            // When the switch has two positions, the third number is written as 0, whatever is
            // stored.
            int third = INPUT_NumSwitchPos(e->src) == 2 ? 0 : e->extra[2];
            tfp_fprintf(fh, "%s=%d,%d,%d,%d,%d,%s\n", key, x, y, e->extra[0], e->extra[1], third,
                        INPUT_SourceNameAbbrevSwitchReal(name, e->src));
            break;
        }
        case ELEM_BAR:
            tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y,
                        e->src ? INPUT_SourceNameReal(name, e->src + 14u) : "None");
            break;
        case ELEM_VTRIM:
        case ELEM_HTRIM:
            tfp_fprintf(fh, "%s=%d,%d,%d\n", key, x, y, e->src);
            break;
        case ELEM_SMALLBOX:
        case ELEM_BIGBOX:
            tfp_fprintf(fh, "%s=%d,%d,%s\n", key, x, y, GetBoxSourceReal(name, e->src));
            break;
        default:
            // A type number outside the name table gives an empty key, and such an element is left
            // out.
            if (key[0])
                tfp_fprintf(fh, "%s=%d,%d\n", key, x, y);
            break;
        }
    }
    // These lines belong to the layout section because the model handler passes quickpages on from
    // "gui-" sections only.
    for (unsigned k = 0; k < NUM_QUICKPAGES; k++)
        if (Model.quickpage[k])
            tfp_fprintf(fh, "%s%d=%s\n", "quickpage", k + 1, PAGE_GetName(Model.quickpage[k]));
}

// Writes into the temporary file of CONFIG_SaveBegin. The single prints are not checked, because
// CONFIG_SaveEnd looks at the error state of the stream and keeps the old file when something
// failed. The sections come in the order that reading needs, with the protocol ahead of its
// options and alarms.
u8 CONFIG_WriteModel(u8 model_num)
{
    char path[MODEL_PATH_SIZE];
    model_path(path, model_num);
    // Only this one path is refused; the model can still be written under another number.
    if (unreadable_model[0] && strcmp(path, unreadable_model) == 0)
        return 0;
    FILE *fh = CONFIG_SaveBegin(path);
    if (!fh)
        return 0;
    tfp_fprintf(fh, "%s=%s\n", "name", Model.name);
    // The lines down to the "radio" header belong to no section, and the model handler knows these
    // keys only there.
    WRITE_INT(fh, &Model, top_map);
    tfp_fprintf(fh, "%s=%s\n", "mixermode", STDMIXER_ModeName(Model.mixer_mode));
    if (Model.icon[0]) {
        const char *icon = Model.icon;
        // The prefix is taken off because CONFIG_ParseIconName puts it back on reading.
        if (strncmp(icon, ICON_PREFIX, strlen(ICON_PREFIX)) == 0)
            icon += strlen(ICON_PREFIX);
        tfp_fprintf(fh, "%s=%s\n", "icon", icon);
    }
    if (Model.type != MODELTYPE_HELI)
        tfp_fprintf(fh, "%s=%s\n", "type", NAME_OF(model_types, Model.type));

    tfp_fprintf(fh, "[%s]\n", "radio");
    const struct ProtocolInfo *proto = PROTOCOL_Info(Model.protocol);
    // A protocol number without an entry is saved under the name of PROTOCOL_NONE.
    tfp_fprintf(fh, "%s=%s\n", "protocol", proto ? proto->name : ProtocolNames[PROTOCOL_NONE]);
    WRITE_INT(fh, &Model, radio_map);
    tfp_fprintf(fh, "%s=%s\n", "tx_power", NAME_OF(tx_powers, Model.tx_power));
    tfp_fprintf(fh, "\n");

    write_protocol_opts(fh);
    write_channels(fh);
    write_ppmin(fh);
    write_trims(fh);
    write_swash_timers_alarms(fh);
    write_datalog_safety(fh);
    write_layout(fh);
    return (u8)CONFIG_SaveEnd(fh, path);
}

u8 CONFIG_SaveModelIfNeeded(void)
{
    // Has to run before another model is loaded, as that replaces both Model and the number it is
    // saved under.
    if (!CONFIG_IsModelChanged())
        return 0;
    return CONFIG_WriteModel(Transmitter.current_model);
}
