// Fonts and text: the name registry, font files, glyph lookup, drawing and measuring.
#include <string.h>
#include <algorithm>
#include "screen/screen_support.h"
#include "screen/lcd_string.h"
#include "screen/lcd_gfx.h"
#include "config/display.h"
#include "emu/headless/fontsheet.h"

class TextTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        FONT_Reset();
        LCD_SetFontColor(0xFFFF);
    }
    void TearDown() override { FONT_Reset(); }
    // Installs media/NAME.fon and makes it the current font; returns its number.
    u8 use(const std::string &name, const std::string &fon)
    {
        root.write("media/" + name + ".fon", fon);
        u8 n = FONT_GetFromString(name.c_str());
        LCD_SetFont(n);
        return n;
    }
};

// A glyph of `width` columns of one byte each; column i has bits `bits(i)`.
static std::vector<unsigned char> cols(int width, unsigned char bits)
{
    return std::vector<unsigned char>(width, bits);
}

// Font "t5": height 7, 'A'..'C' 5 columns wide, '?' 3 columns (the first glyph).
static std::string five_wide()
{
    return make_fon(7, {{'?', '?'}, {'A', 'C'}},
                    {cols(3, 0x7F), cols(5, 0x41), cols(5, 0x22), cols(5, 0x14)});
}

TEST_F(TextTest, NameRegistry)
{
    EXPECT_EQ(1, FONT_GetFromString("regular"));
    EXPECT_EQ(2, FONT_GetFromString("bold"));
    EXPECT_EQ(1, FONT_GetFromString("REGULAR"));
    EXPECT_EQ(3, FONT_GetFromString("verylongname"));   // kept as its first 8 characters
    EXPECT_STREQ("verylong", FONT_GetName(3));
    EXPECT_EQ(3, FONT_GetFromString("VeryLong"));
    EXPECT_EQ(0, FONT_GetFromString(""));
    for (int i = 4; i <= 10; i++)
        EXPECT_EQ(i, FONT_GetFromString(("f" + std::to_string(i)).c_str()));
    EXPECT_EQ(0, FONT_GetFromString("eleventh"));
    EXPECT_EQ(2, FONT_GetFromString("Bold"));
    EXPECT_STREQ("", FONT_GetName(0));
    EXPECT_STREQ("", FONT_GetName(11));
}

TEST_F(TextTest, MeasuresGlyphsWithTheirGaps)
{
    use("t5", five_wide());
    u16 w, h;
    LCD_GetStringDimensions("AB", &w, &h);
    EXPECT_EQ(12, w);
    EXPECT_EQ(7, h);
    LCD_GetStringDimensions("A\nB", &w, &h);
    EXPECT_EQ(6, w);
    EXPECT_EQ(15, h);
    LCD_GetStringDimensions("A\nBC\n", &w, &h);
    EXPECT_EQ(12, w);
    EXPECT_EQ(23, h);
    LCD_GetStringDimensions("", &w, &h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(7, h);
    // Characters outside every range, including any above U+FFFF, take the first glyph.
    LCD_GetStringDimensions("Z\xC3\xA9\xF0\x9F\x98\x80", &w, &h);
    EXPECT_EQ(12, w);
    LCD_GetCharDimensions('C', &w, &h);
    EXPECT_EQ(5, w);
    EXPECT_EQ(7, h);
}

TEST_F(TextTest, DrawsTransparentlyWithGapsAndLineFeeds)
{
    use("t5", five_wide());
    LCD_FillRect(60, 0, 68, 64, 1);
    LCD_SetFontColor(0);     // a background-coloured text cuts through the filled half
    LCD_PrintStringXY(62, 2, "AB");
    LCD_SetFontColor(0xFFFF);
    LCD_PrintStringXY(2, 2, "AB\nC?Z");
    // Row 0 of 'A' (bit 0) and of 'C' (bits 2, 4 only) on the first line.
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(ink(2 + i, 2));             // 'A' bit 0
        EXPECT_FALSE(ink(2 + i, 3));            // only the set bits are written
        EXPECT_TRUE(ink(8 + i, 3));             // 'B' bit 1, one gap column after 'A'
    }
    EXPECT_EQ(0, ink_count(7, 0, 1, 20));       // the gap
    // The second line starts at the line start, one pixel below the font height.
    EXPECT_TRUE(ink(2, 2 + 8 + 2));             // 'C' bit 2
    EXPECT_EQ(7, ink_count(8, 10, 1, 7));       // '?' is a full column
    EXPECT_EQ(7, ink_count(12, 10, 1, 7));      // 'Z' falls back to '?'
    EXPECT_FALSE(ink(62, 2));
    expect_screen("text_gaps");
}

TEST_F(TextTest, TallFontUsesTwoBytesPerColumn)
{
    // 10 rows: row 9 is bit 1 of each column's second byte.
    use("t10", make_fon(10, {{'x', 'x'}}, {{0x01, 0x02, 0x00, 0x02}}));
    LCD_PrintCharXY(4, 4, 'x');
    EXPECT_TRUE(ink(4, 4));
    EXPECT_TRUE(ink(4, 13));
    EXPECT_TRUE(ink(5, 13));
    EXPECT_EQ(3, ink_count(0, 0, 128, 64));
    u16 w, h;
    LCD_GetCharDimensions('x', &w, &h);
    EXPECT_EQ(2, w);
    EXPECT_EQ(10, h);
}

TEST_F(TextTest, LongGlyphIsCutWhenDrawnButNotWhenMeasured)
{
    // 100 columns of an 8-pixel font: drawn 80 wide, measured 100 wide.
    std::vector<unsigned char> g(100);
    for (int i = 0; i < 100; i++)
        g[i] = (unsigned char)(1 << (i % 8));
    use("long", make_fon(8, {{'L', 'L'}}, {g}));
    LCD_PrintStringXY(0, 10, "L");
    EXPECT_EQ(80, ink_count(0, 0, 128, 64));
    EXPECT_EQ(80, ink_count(0, 10, 80, 8));
    u16 w, h;
    LCD_GetStringDimensions("L", &w, &h);
    EXPECT_EQ(101, w);
    expect_screen("text_long_glyph");
}

TEST_F(TextTest, BundledFontRendersLatin1)
{
    root.copy_image();
    LCD_SetFont(FONT_GetFromString("regular"));
    LCD_PrintStringXY(1, 1, "Kestrelix 0123\nJ\xC3\xA4ger \xC3\x9F \xC2\xB0 \xE2\x86\x90\xE2\x86\x92\n"
                            "\xE2\x98\x83 falls back");
    u16 w, h;
    LCD_GetStringDimensions("Mg", &w, &h);
    EXPECT_EQ(8, h);
    expect_screen("text_regular");
}

// A glyph as drawn on the screen: its width and its pixels, row by row.
struct Glyph {
    u16 width = 0, height = 0;
    std::vector<bool> px;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && px[y * width + x]; }
    bool operator==(const Glyph &o) const { return width == o.width && px == o.px; }
};

static Glyph draw_glyph(u32 c)
{
    Glyph g;
    LCD_GetCharDimensions(c, &g.width, &g.height);
    LCD_Clear(0);
    LCD_PrintCharXY(0, 0, c);
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            g.px.push_back(ink(x, y));
    return g;
}

// Blank areas of a glyph that do not reach its border (the counters of 'e', 'o', 'B', ...).
static int counters(const Glyph &g)
{
    std::vector<int> seen(g.px.size(), 0);
    int count = 0;
    for (int start = 0; start < (int)g.px.size(); start++) {
        if (g.px[start] || seen[start])
            continue;
        bool open = false;
        std::vector<int> todo{start};
        seen[start] = 1;
        while (!todo.empty()) {
            int p = todo.back();
            todo.pop_back();
            int x = p % g.width, y = p / g.width;
            if (x == 0 || y == 0 || x == g.width - 1 || y == g.height - 1)
                open = true;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; k++) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= g.width || ny[k] >= g.height)
                    continue;
                int q = ny[k] * g.width + nx[k];
                if (!g.px[q] && !seen[q]) {
                    seen[q] = 1;
                    todo.push_back(q);
                }
            }
        }
        count += !open;
    }
    return count;
}

// Every bundled font: each printable ASCII character has ink, no wider than the font is high, and
// a glyph of its own; the strokes that make arrows and rules ('-', '=', '_') keep 3 columns; micro
// draws lower case as capitals, its only shared glyphs. Bold keeps the counters of regular.
TEST_F(TextTest, BundledFontsDrawEveryPrintableCharacterApart)
{
    root.copy_image();
    struct { const char *name; u16 height; } fonts[] = {
        {"regular", 8}, {"bold", 8}, {"narrow", 8}, {"small", 7},
        {"tiny", 6}, {"micro", 5}, {"medium", 10}, {"bigdigit", 15},
    };
    std::vector<Glyph> regular;
    for (auto &f : fonts) {
        SCOPED_TRACE(f.name);
        u8 n = FONT_GetFromString(f.name);
        LCD_SetFont(n);
        ASSERT_EQ(n, LCD_GetFont());
        bool micro = std::string(f.name) == "micro";
        std::vector<Glyph> glyphs;
        for (u32 c = 33; c < 127; c++) {
            Glyph g = draw_glyph(c);
            std::string ch(1, (char)c);
            EXPECT_EQ(f.height, g.height) << ch;
            EXPECT_GE(g.width, strchr("-=_", (int)c) ? 3 : 1) << ch;
            EXPECT_LE(g.width, f.height) << ch;
            EXPECT_TRUE(std::count(g.px.begin(), g.px.end(), true) > 0) << ch;
            for (u32 d = 33; d < c; d++) {
                bool capital = micro && c >= 'a' && c <= 'z' && d == c - 32;
                if (!capital) {
                    EXPECT_FALSE(g == glyphs[d - 33]) << ch << " looks like " << (char)d;
                }
            }
            glyphs.push_back(g);
        }
        if (std::string(f.name) == "regular")
            regular = glyphs;
        if (std::string(f.name) == "bold") {
            for (u32 c = 33; c < 127; c++)
                EXPECT_LE(counters(regular[c - 33]), counters(glyphs[c - 33])) << (char)c;
        }
    }
}

TEST_F(TextTest, SetFontKeepsThePreviousOnFailure)
{
    u8 good = use("t5", five_wide());
    u8 missing = FONT_GetFromString("absent");
    EXPECT_EQ(good, LCD_SetFont(missing));
    EXPECT_EQ(good, LCD_GetFont());
    // The reopened font still draws.
    u16 w, h;
    LCD_GetCharDimensions('A', &w, &h);
    EXPECT_EQ(5, w);
    EXPECT_EQ(good, LCD_SetFont(11));
    EXPECT_EQ(good, LCD_GetFont());
    // Font 0 means no font: nothing is drawn or measured.
    EXPECT_EQ(good, LCD_SetFont(0));
    EXPECT_EQ(0, LCD_GetFont());
    LCD_PrintStringXY(0, 0, "ABC");
    LCD_GetStringDimensions("ABC", &w, &h);
    EXPECT_EQ(0, w + h);
    EXPECT_EQ(0, ink_count(0, 0, 128, 64));
}

TEST_F(TextTest, MalformedFontFilesAreRefused)
{
    std::string ranges21(1, (char)8);
    for (int i = 0; i < 21; i++)
        ranges21 += std::string("\x41\x00\x41\x00", 4);
    ranges21 += std::string(4, '\0') + std::string(200, '\x01');
    const struct { const char *what; std::string data; } cases[] = {
        {"empty", ""},
        {"height only", std::string(1, (char)8)},
        {"no terminator", std::string("\x08\x41\x00\x42\x00\x43\x00", 7)},
        {"21 ranges", ranges21},
    };
    u8 good = use("t5", five_wide());
    for (auto &c : cases) {
        root.write("media/bad.fon", c.data);
        u8 bad = FONT_GetFromString("bad");
        EXPECT_EQ(good, LCD_SetFont(bad)) << c.what;
        EXPECT_EQ(good, LCD_GetFont()) << c.what;
    }
}

TEST_F(TextTest, BrokenGlyphTablesDrawNothingOutsideTheFile)
{
    // Offsets that point backwards, past the end, or a table cut short: nothing is read past the file.
    std::string fon = five_wide();
    std::string back = fon;
    back[13 + 3 * 1] = 0x01;    // glyph 1 ('A') starts at 1, glyph 2 begins earlier than it ends
    std::string past = fon;
    past[13 + 3 * 4 + 2] = 0x7F;   // the end offset lies far past the file
    std::string cut = fon.substr(0, 16);
    for (auto *data : {&back, &past, &cut}) {
        use("brk", *data);
        LCD_Clear(0);
        LCD_PrintStringXY(0, 0, "ABC?");
        u16 w, h;
        LCD_GetStringDimensions("ABC?", &w, &h);
        EXPECT_LE(ink_count(0, 0, 128, 64), 80 * 7);
        FONT_Reset();
    }
}

TEST_F(TextTest, FontSheetShowsEveryThemeFont)
{
    root.copy_image();
    CONFIG_ReadDisplay();
    u8 before = LCD_SetFont(FONT_GetFromString("regular"));
    (void)before;
    u8 cur = LCD_GetFont();
    int n = 0;
    while (n < FONT_NAME_COUNT && FontNames[n][0])
        n++;
    EXPECT_GE(n, 6);
    EXPECT_EQ(n, HEADLESS_DrawFontSheet());
    EXPECT_EQ(cur, LCD_GetFont());
    EXPECT_GT(ink_count(0, 0, 128, 64), 100);
}
