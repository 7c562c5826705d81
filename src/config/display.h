// The display theme: fonts, colours and box styles of every kind of text, the colours of the widgets,
// and the screen metrics, read once at start-up from "media/config.ini".
#pragma once
#include "common.h"

// Box style of a text; the file names the first seven ("none" ... "inverted"), the rest only the
// program sets.
enum LabelStyle {
    STYLE_NONE = 0,
    STYLE_CENTER,
    STYLE_FILL,
    STYLE_OUTLINE,
    STYLE_UNDERLINE,
    STYLE_SQUAREBOX,
    STYLE_INVERTED,
    STYLE_LEFT,
    STYLE_RIGHT,
    STYLE_ROUNDBOX,
    STYLE_BRACKETS,
};

struct LabelDesc {
    u8 font;                    // font number; 0 in a label means the default style's font
    enum LabelStyle style;
    u16 font_color;
    u16 fill_color;             // file key "bg_color"
    u16 outline_color;
};

// Index of each text style in Display.font, in the order of the theme's style names.
enum {
    DEFAULT_FONT = 0, MODELNAME_FONT, TITLE_FONT, BIGBOX_FONT, SMALLBOX_FONT, BATTERY_FONT,
    BATTALARM_FONT, TINY_FONT, MICRO_FONT, BOLD_FONT, NARROW_FONT, SMALL_FONT, BIGBOXNEG_FONT,
    SMALLBOXNEG_FONT, DIALOGTITLE_FONT, DIALOGBODY_FONT, NORMALBOX_FONT, NORMALBOXNEG_FONT,
    SECTION_FONT, TEXTSEL_FONT, BUTTON_FONT, NUM_LABEL_FONTS
};

struct disp_keyboard {
    u16 bg_color;
    u16 fg_key1, bg_key1;
    u16 fg_key2, bg_key2;
    u16 fg_key3, bg_key3;
    u8 font;
};

struct disp_listbox {
    u8 font;
    u16 bg_color, fg_color, bg_select, fg_select;
};

struct disp_scrollbar {
    u16 bg_color, fg_color;
};

struct disp_metrics {
    u8 header_height;
    u8 header_widget_height;
    u8 line_height;
    u8 line_space;
};

struct disp_bargraph {
    u16 bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
};

struct disp_xygraph {
    u16 bg_color, fg_color, grid_color, axis_color, point_color, outline_color;
};

#define BAR_TRANSPARENT 0x01    // Display.flags: bar graphs draw no background
#define TRIM_TRANSPARENT 0x02   // Display.flags: trim bars draw no background
#define SHOW_BAT_ICON 0x80      // Display.flags: the battery icon is shown

struct display_settings {
    struct LabelDesc font[NUM_LABEL_FONTS];
    struct disp_keyboard keyboard;
    struct disp_listbox listbox;
    struct disp_scrollbar scrollbar;
    struct disp_metrics metrics;
    struct disp_bargraph bargraph;
    struct disp_xygraph xygraph;
    struct disp_bargraph trim;
    u16 select_color;           // read from the file, unused by this screen's widgets
    u8 select_width;            // read from the file, unused by this screen's widgets
    u32 flags;
};

extern struct display_settings Display;

extern const char LABEL_FONT_NAMES[NUM_LABEL_FONTS][13]; // the style names, "default" ... "button"

void CONFIG_DisplayDefaults(void);      // resets Display: all 0, default style font 7 and colour 0xffff
u8 CONFIG_ReadDisplay(void);            // defaults, then "media/config.ini" over them; returns 1
u16 CONFIG_ParseColor(const char *value); // hexadecimal RRGGBB text to RGB565 (bad digits end the number)
// The theme file's handler (for the INI reader): 1 for a line it accepts, 0 for a faulty one.
int CONFIG_DisplayIniHandler(void *user, const char *section, const char *name, const char *value);
