// The display theme: colour conversion, defaults, and the theme file's handler.
#include <string.h>
#include <gtest/gtest.h>
#include "support/fixture.h"
#include "config/display.h"
#include "config/ini.h"
#include "screen/lcd_string.h"
#include "screen/lcd_gfx.h"

// Checks how theme text ends up in the global Display settings, from single colour strings up to
// the theme that ships with the program. The fixture gives each test a file root of its own, an
// empty font name table and default settings. Tests then either write media/config.ini under that
// root and call CONFIG_ReadDisplay, or pass section, name and value straight to the handler.
// Display and the font names are global, so both must be reset before a test for the expected font
// numbers to hold.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are numbered in order of registration. One left over from an earlier test would
        // take number 1 and shift each number expected below.
        FONT_Reset();
        CONFIG_DisplayDefaults();
    }
    void TearDown() override { FONT_Reset(); }
    TempRoot root;
};

TEST(DisplayColor, HexRgbToRgb565)
{
    // Red keeps its top 5 bits, green 6 and blue 5. For ff8040 that is 31, 32 and 8, so 0xF800 +
    // 0x0400 + 0x0008 = 0xFC08. 070307 and 080408 sit on either side of the smallest step of each
    // channel. Text without hex digits gives black.
    const struct { const char *text; u16 rgb565; } cases[] = {
        {"FF0000", 0xF800}, {"00FF00", 0x07E0}, {"0000FF", 0x001F}, {"FFFFFF", 0xFFFF},
        {"000000", 0x0000}, {"ff8040", 0xFC08}, {"070307", 0x0000}, {"080408", 0x0821},
        {"", 0x0000}, {"zz", 0x0000},
    };
    for (auto &c : cases)
        EXPECT_EQ(c.rgb565, CONFIG_ParseColor(c.text)) << c.text;
}

TEST_F(DisplayTest, MissingFileLeavesTheDefaults)
{
    // A stale value that must be gone afterwards: reading restores the defaults even when there is
    // no file to read, and still returns 1.
    Display.metrics.line_height = 99;
    EXPECT_EQ(1, CONFIG_ReadDisplay());
    struct display_settings expect;
    // The comparison below covers the whole struct, padding included, so it starts from zeroed
    // bytes. A new nonzero default has to be added here as well.
    memset(&expect, 0, sizeof(expect));
    expect.font[DEFAULT_FONT].font = 7;
    expect.font[DEFAULT_FONT].font_color = 0xFFFF;
    EXPECT_EQ(0, memcmp(&expect, &Display, sizeof(Display)));
}

TEST_F(DisplayTest, ReadsEverySection)
{
    // The order of sections matters: Bold is registered first and gets number 1, tiny gets 2, and
    // later sections reuse those numbers. The odd spellings are deliberate, since section and key
    // names match in either case and the separator after "font" may be a colon or an underscore.
    root.write("media/config.ini",
               "[general]\nheader_height=12\nheader_widget_height=9\nline_height=10\nline_space=266\n"
               "bat_icon=1\nheader_time=1\n"
               "[Font:Title]\nfont=Bold\nfont_color=FF0000\nbg_color=00FF00\noutline_color=0000FF\n"
               "[font_micro]\nFONT=tiny\n"
               "[selection]\nwidth=2\ncolor=FFFFFF\n"
               "[keyboard]\nfont=bold\nbg_key3=FF0000\nfg_key1=0000FF\n"
               "[listbox]\nfont=tiny\nfg_select=00FF00\n"
               "[scrollbar]\nbg_color=FFFFFF\n"
               "[xygraph]\ngrid_color=FF0000\npoint_color=0000FF\n"
               "[bargraph]\nfg_color=FFFFFF\noutline_color=FF0000\ntransparent=1\n"
               "[trim]\nfg_color_neg=00FF00\ntransparent=1\n");
    CONFIG_ReadDisplay();
    EXPECT_EQ(12, Display.metrics.header_height);
    EXPECT_EQ(9, Display.metrics.header_widget_height);
    EXPECT_EQ(10, Display.metrics.line_height);
    EXPECT_EQ(10, Display.metrics.line_space);         // the low byte of 266
    const LabelDesc &t = Display.font[TITLE_FONT];
    EXPECT_EQ(1, t.font);
    EXPECT_STREQ("Bold", FONT_GetName(1));
    EXPECT_EQ(0xF800, t.font_color);
    EXPECT_EQ(0x07E0, t.fill_color);
    EXPECT_EQ(0x001F, t.outline_color);
    EXPECT_EQ(2, Display.font[MICRO_FONT].font);
    EXPECT_EQ(2, Display.select_width);
    EXPECT_EQ(0xFFFF, Display.select_color);
    EXPECT_EQ(1, Display.keyboard.font);               // "bold" is the name registered as "Bold"
    EXPECT_EQ(0xF800, Display.keyboard.bg_key3);
    EXPECT_EQ(0x001F, Display.keyboard.fg_key1);
    EXPECT_EQ(2, Display.listbox.font);
    EXPECT_EQ(0x07E0, Display.listbox.fg_select);
    EXPECT_EQ(0xFFFF, Display.scrollbar.bg_color);
    EXPECT_EQ(0xF800, Display.xygraph.grid_color);
    EXPECT_EQ(0x001F, Display.xygraph.point_color);
    // "fg_color" fans out to the three foreground colours of a bar.
    EXPECT_EQ(0xFFFF, Display.bargraph.fg_color_pos);
    EXPECT_EQ(0xFFFF, Display.bargraph.fg_color_neg);
    EXPECT_EQ(0xFFFF, Display.bargraph.fg_color_zero);
    EXPECT_EQ(0xF800, Display.bargraph.outline_color);
    EXPECT_EQ(0, Display.trim.fg_color_pos);
    EXPECT_EQ(0x07E0, Display.trim.fg_color_neg);
    // Each flag has its own bit in one shared word. header_time=1 adds none, so exact equality
    // also catches a stray bit.
    EXPECT_EQ((u32)(BAR_TRANSPARENT | TRIM_TRANSPARENT | SHOW_BAT_ICON), Display.flags);
    // The default style is untouched by other sections.
    EXPECT_EQ(7, Display.font[DEFAULT_FONT].font);
}

TEST_F(DisplayTest, FlagsAreClearedAgain)
{
    // The last line for a key wins, and clearing the trim bit must leave the bar's bit alone.
    root.write("media/config.ini", "[general]\nbat_icon=1\nbat_icon=0\n[bargraph]\ntransparent=1\n"
                                   "[trim]\ntransparent=1\ntransparent=0\n");
    CONFIG_ReadDisplay();
    EXPECT_EQ((u32)BAR_TRANSPARENT, Display.flags);
}

TEST_F(DisplayTest, BoxTypesAndFaultyLines)
{
    // accepted is the handler's return value, where 0 reports the line as faulty. It does not tell
    // whether the value was stored, so the settings are checked separately after the loop.
    struct { const char *section, *name, *value; int accepted; } lines[] = {
        {"font:bigbox", "box_type", "squarebox", 0},    // stored, yet reported
        {"font:smallbox", "box_type", "Inverted", 0},
        {"font:tiny", "box_type", "nonsense", 0},       // leaves the style
        {"font:tiny", "shadow", "1", 0},
        {"font:bogus", "font", "tiny", 0},
        {"font-default", "font_color", "00FF00", 1},
        {"font", "font", "x", 1},                       // too short to name a style: ignored
        {"unknown", "anything", "1", 1},
        {"general", "unknown", "1", 1},
    };
    for (auto &l : lines)
        EXPECT_EQ(l.accepted, CONFIG_DisplayIniHandler(NULL, l.section, l.name, l.value))
            << l.section << " " << l.name;
    EXPECT_EQ(STYLE_SQUAREBOX, Display.font[BIGBOX_FONT].style);
    EXPECT_EQ(STYLE_INVERTED, Display.font[SMALLBOX_FONT].style);
    EXPECT_EQ(STYLE_NONE, Display.font[TINY_FONT].style);
    EXPECT_EQ(0x07E0, Display.font[DEFAULT_FONT].font_color);
    EXPECT_STREQ("", FONT_GetName(1));                  // neither "tiny" nor "x" was registered
}

TEST_F(DisplayTest, BadFontSectionChangesNothing)
{
    root.write("media/config.ini", "[font:titel]\nfont=bold\nfont_color=FF0000\nbg_color=FFFFFF\n"
                                   "box_type=inverted\n[font:]\nfont=bold\n");
    struct display_settings before;
    CONFIG_DisplayDefaults();
    memcpy(&before, &Display, sizeof(before));
    EXPECT_EQ(2, ini_parse("media/config.ini", CONFIG_DisplayIniHandler, NULL));
    EXPECT_EQ(0, memcmp(&before, &Display, sizeof(Display)));
    // The rejected sections must not use up a font number either.
    EXPECT_STREQ("", FONT_GetName(1));
}

TEST_F(DisplayTest, EleventhFontNameGetsNoNumber)
{
    std::string ini;
    for (int i = 0; i < NUM_LABEL_FONTS; i++)
        ini += std::string("[font:") + LABEL_FONT_NAMES[i] + "]\nfont=f" + std::to_string(i) + "\n";
    root.write("media/config.ini", ini);
    CONFIG_ReadDisplay();
    // Numbers run from 1 to 10: index 0 gets 1, index 9 gets 10, and from index 10 on the style
    // ends up with 0.
    for (int i = 0; i < NUM_LABEL_FONTS; i++)
        EXPECT_EQ(i < 10 ? i + 1 : 0, Display.font[i].font) << LABEL_FONT_NAMES[i];
}

TEST_F(DisplayTest, BundledThemeFitsTheScreen)
{
    root.copy_image();
    CONFIG_ReadDisplay();
    // Every style names a font that exists, and the header plus whole rows fill the 64-pixel screen.
    for (int i = 0; i < NUM_LABEL_FONTS; i++) {
        ASSERT_NE(0, Display.font[i].font) << LABEL_FONT_NAMES[i];
        std::string path = std::string("media/") + FONT_GetName(Display.font[i].font) + ".fon";
        EXPECT_TRUE(root.exists(path)) << path;
        u8 old = LCD_SetFont(Display.font[i].font);
        (void)old;
        EXPECT_EQ(Display.font[i].font, LCD_GetFont()) << LABEL_FONT_NAMES[i];
    }
    const disp_metrics &m = Display.metrics;
    EXPECT_GT(m.line_height, 0);
    EXPECT_GE(m.line_space, m.line_height);
    // With a header of 12, for example, 52 pixels remain, so line_space may be 10 at most.
    EXPECT_LE(m.header_height + 5 * m.line_space, 64);
    u16 w, h;
    LCD_SetFont(Display.font[DEFAULT_FONT].font);
    // A capital and a letter with a descender together span the height that a row of text needs.
    LCD_GetStringDimensions("Mg", &w, &h);
    EXPECT_LE(h, m.line_height);
    // On the monochrome screen a graph's lines show only when they are ink on its background:
    // a grid in the background colour would vanish.
    const disp_xygraph &g = Display.xygraph;
    const struct { const char *what; u16 color; } graph[] = {
        {"grid", g.grid_color}, {"axis", g.axis_color}, {"curve", g.fg_color}, {"points", g.point_color},
    };
    // Only zero or nonzero counts, as a pixel is dark for 0 and ink for anything else. 0xF800 on
    // 0xFFFF differs as a number yet would be invisible.
    for (auto &c : graph)
        EXPECT_NE(g.bg_color != 0, c.color != 0) << c.what;
    // The welcome picture fits above the version line.
    ASSERT_TRUE(root.exists("media/splash.bmp"));
    EXPECT_TRUE(LCD_ImageDimensions("media/splash.bmp", &w, &h));
    EXPECT_LE(w, 126);
    // With a line height of 10 the picture may be at most 50 pixels high.
    EXPECT_LT(h, 61 - m.line_height);
}
