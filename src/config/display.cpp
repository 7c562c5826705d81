// The display theme: defaults and the "media/config.ini" handler.
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "config/display.h"
#include "config/ini.h"
#include "screen/lcd_string.h"

// Turns the lines of a theme file into the global Display settings that drawing code reads.
// CONFIG_ReadDisplay resets Display and then hands CONFIG_DisplayIniHandler to the ini parser,
// which passes it section, name and value strings. The handler picks a branch by section name, and
// the helpers below match the key and write straight into Display, so later lines override earlier
// ones. A return of 1 means the line is accepted, 0 that it is not.
struct display_settings Display;

// The position in this list is the index into Display.font, so the order must match the label font
// enum. The longest name, "normalboxneg", has 12 characters and with its terminator fills the 13
// bytes exactly; a longer name needs a wider array.
const char LABEL_FONT_NAMES[NUM_LABEL_FONTS][13] = {
    "default", "modelname", "title", "bigbox", "smallbox", "battery", "batt_alarm", "tiny", "micro",
    "bold", "narrow", "small", "bigboxneg", "smallboxneg", "dialogtitle", "dialogbody", "normalbox",
    "normalboxneg", "section", "textsel", "button",
};

// Box style names of the file, numbered as enum LabelStyle.
static const char BOX_TYPES[][10] = {
    "none", "center", "fill", "outline", "underline", "squarebox", "inverted",
};

void CONFIG_DisplayDefaults(void)
{
    memset(&Display, 0, sizeof(Display));
    Display.font[DEFAULT_FONT].font = 7;
    Display.font[DEFAULT_FONT].font_color = 0xffff;
}

// Packs a hexadecimal RRGGBB string into RGB565 by keeping the top 5, 6 and 5 bits of the three
// bytes. For example "ff8040" gives 0xF800 | 0x0400 | 0x0008 = 0xFC08. Text without leading hex
// digits gives 0, black.
u16 CONFIG_ParseColor(const char *value)
{
    u32 color = (u32)strtoul(value, NULL, 16);
    return (u16)(((color >> 8) & 0xF800) | ((color >> 5) & 0x07E0) | ((color >> 3) & 0x001F));
}

static int starts_with(const char *s, const char *prefix)
{
    return strncasecmp(s, prefix, strlen(prefix)) == 0;
}

static int is(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}

// The value counts as a number: nonzero sets the bit, while 0 or a word such as "yes" clears it,
// because atoi yields 0 for both.
static void set_flag(u32 bit, const char *value)
{
    if (atoi(value))
        Display.flags |= bit;
    else
        Display.flags &= ~bit;
}

// A colour key of a section: the names and fields listed pairwise; returns 1 when name is one of them.
struct color_key {
    const char *name;
    u16 *field;
};

// Without a match nothing is written, so the caller can go on to try other keys.
static int set_color(const struct color_key *keys, int n, const char *name, const char *value)
{
    for (int i = 0; i < n; i++) {
        if (is(name, keys[i].name)) {
            *keys[i].field = CONFIG_ParseColor(value);
            return 1;
        }
    }
    return 0;
}

static int font_section(const char *style, const char *name, const char *value)
{
    int idx;
    for (idx = 0; idx < NUM_LABEL_FONTS; idx++)
        if (is(style, LABEL_FONT_NAMES[idx]))
            break;
    if (idx == NUM_LABEL_FONTS)
        return 0;
    struct LabelDesc *d = &Display.font[idx];
    if (is(name, "font")) {
        d->font = FONT_GetFromString(value);
        return 1;
    }
    // Built on each call because the pointers refer to the descriptor just chosen by the style
    // name.
    const struct color_key keys[] = {
        {"font_color", &d->font_color}, {"bg_color", &d->fill_color}, {"outline_color", &d->outline_color},
    };
    if (set_color(keys, ARRAY_SIZE(keys), name, value))
        return 1;
    if (is(name, "box_type")) {
        for (unsigned i = 0; i < ARRAY_SIZE(BOX_TYPES); i++)
            if (is(value, BOX_TYPES[i]))
                d->style = (enum LabelStyle)i;
        // The reader reports this line as faulty whether or not the name matched.
        return 0;
    }
    return 0;
}

static int bar_section(struct disp_bargraph *bar, u32 flag, const char *name, const char *value)
{
    if (is(name, "transparent")) {
        set_flag(flag, value);
        return 1;
    }
    if (is(name, "fg_color")) {
        // One key sets all three foreground colours. A more specific key such as fg_color_neg must
        // follow it in the file, or this assignment overwrites it.
        bar->fg_color_pos = bar->fg_color_neg = bar->fg_color_zero = CONFIG_ParseColor(value);
        return 1;
    }
    const struct color_key keys[] = {
        {"bg_color", &bar->bg_color}, {"fg_color_pos", &bar->fg_color_pos},
        {"fg_color_neg", &bar->fg_color_neg}, {"fg_color_zero", &bar->fg_color_zero},
        {"outline_color", &bar->outline_color},
    };
    return set_color(keys, ARRAY_SIZE(keys), name, value);
}

int CONFIG_DisplayIniHandler(void *user, const char *section, const char *name, const char *value)
{
    (void)user;
    // Skips "font" and one separator of any kind: "font-title" gives the style "title". The length
    // test ensures that at least one character remains after the separator.
    if (starts_with(section, "font") && strlen(section) > 5)
        return font_section(section + 5, name, value);
    if (starts_with(section, "general")) {
        struct disp_metrics *m = &Display.metrics;
        if (is(name, "bat_icon")) {
            set_flag(SHOW_BAT_ICON, value);
            return 1;
        }
        // Accepted without storing anything.
        if (is(name, "header_time"))
            return 1;
        u8 *field = is(name, "header_height") ? &m->header_height
                  : is(name, "header_widget_height") ? &m->header_widget_height
                  : is(name, "line_height") ? &m->line_height
                  : is(name, "line_space") ? &m->line_space : NULL;
        // An unknown key leaves field NULL and is still accepted. The cast keeps the low 8 bits,
        // so 300 would be stored as 44.
        if (field)
            *field = (u8)atoi(value);
        return 1;
    }
    if (starts_with(section, "select")) {
        if (is(name, "width"))
            Display.select_width = (u8)atoi(value);
        else if (is(name, "color"))
            Display.select_color = CONFIG_ParseColor(value);
        return 1;
    }
    if (starts_with(section, "keyboard")) {
        struct disp_keyboard *k = &Display.keyboard;
        if (is(name, "font")) {
            k->font = FONT_GetFromString(value);
            return 1;
        }
        const struct color_key keys[] = {
            {"bg_color", &k->bg_color}, {"fg_key1", &k->fg_key1}, {"bg_key1", &k->bg_key1},
            {"fg_key2", &k->fg_key2}, {"bg_key2", &k->bg_key2}, {"fg_key3", &k->fg_key3},
            {"bg_key3", &k->bg_key3},
        };
        set_color(keys, ARRAY_SIZE(keys), name, value);
        return 1;
    }
    if (starts_with(section, "listbox")) {
        struct disp_listbox *l = &Display.listbox;
        if (is(name, "font")) {
            l->font = FONT_GetFromString(value);
            return 1;
        }
        const struct color_key keys[] = {
            {"bg_color", &l->bg_color}, {"fg_color", &l->fg_color},
            {"bg_select", &l->bg_select}, {"fg_select", &l->fg_select},
        };
        set_color(keys, ARRAY_SIZE(keys), name, value);
        return 1;
    }
    if (starts_with(section, "scrollbar")) {
        const struct color_key keys[] = {
            {"bg_color", &Display.scrollbar.bg_color}, {"fg_color", &Display.scrollbar.fg_color},
        };
        set_color(keys, ARRAY_SIZE(keys), name, value);
        return 1;
    }
    // From here on the whole section name must match, unlike the prefix tests above.
    if (is(section, "xygraph")) {
        struct disp_xygraph *g = &Display.xygraph;
        const struct color_key keys[] = {
            {"bg_color", &g->bg_color}, {"fg_color", &g->fg_color}, {"axis_color", &g->axis_color},
            {"grid_color", &g->grid_color}, {"point_color", &g->point_color},
            {"outline_color", &g->outline_color},
        };
        set_color(keys, ARRAY_SIZE(keys), name, value);
        return 1;
    }
    if (is(section, "bargraph")) {
        bar_section(&Display.bargraph, BAR_TRANSPARENT, name, value);
        return 1;
    }
    if (is(section, "trim")) {
        bar_section(&Display.trim, TRIM_TRANSPARENT, name, value);
        return 1;
    }
    // Unknown sections are accepted and leave Display unchanged.
    return 1;
}

u8 CONFIG_ReadDisplay(void)
{
    // Must come before parsing, since it clears the whole structure; keys absent from the file
    // then keep these defaults instead of values from an earlier load.
    CONFIG_DisplayDefaults();
    CONFIG_IniParse("media/config.ini", CONFIG_DisplayIniHandler, NULL);
    return 1;
}
