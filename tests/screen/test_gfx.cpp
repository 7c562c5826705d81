// Drawing primitives and images: exact pixels where the algorithm fixes them, golden images for shapes.
#include "screen/screen_support.h"
#include "screen/lcd_gfx.h"

TEST_F(ScreenTest, LinesInEveryOctantAndDashes)
{
    // Sixteen spokes from the centre cover all eight octants and the four axes and diagonals.
    const int ends[][2] = {{127, 32}, {127, 16}, {127, 0}, {96, 0}, {64, 0}, {32, 0}, {0, 0}, {0, 16},
                           {0, 32}, {0, 48}, {0, 63}, {32, 63}, {64, 63}, {96, 63}, {127, 63}, {127, 48}};
    for (auto &e : ends)
        LCD_DrawLine(64, 32, e[0], e[1], 1);
    LCD_DrawDashedHLine(2, 2, 30, 3, 1);
    LCD_DrawDashedVLine(2, 4, 30, 2, 1);
    expect_screen("lines");
}

TEST_F(ScreenTest, LineEndPointsOrderDoesNotMatter)
{
    LCD_DrawLine(0, 0, 3, 3, 1);
    EXPECT_EQ(4, ink_count(0, 0, 10, 10));
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(ink(i, i));
    LCD_Clear(0);
    LCD_DrawLine(3, 3, 0, 0, 1);
    EXPECT_EQ(4, ink_count(0, 0, 10, 10));
    // A shallow line that would round differently in each direction is ordered by x first.
    std::vector<bool> a, b;
    LCD_Clear(0);
    LCD_DrawLine(1, 1, 20, 8, 1);
    for (int i = 0; i < 32 * 16; i++) a.push_back(ink(i % 32, i / 32));
    LCD_Clear(0);
    LCD_DrawLine(20, 8, 1, 1, 1);
    for (int i = 0; i < 32 * 16; i++) b.push_back(ink(i % 32, i / 32));
    EXPECT_EQ(a, b);
}

TEST_F(ScreenTest, DashedLineDrawsOddGroupsOnly)
{
    LCD_DrawDashedHLine(0, 0, 8, 2, 1);
    std::vector<int> lit;
    for (int i = 0; i < 12; i++)
        if (ink(i, 0)) lit.push_back(i);
    EXPECT_EQ((std::vector<int>{2, 3, 6, 7}), lit);
    LCD_DrawDashedVLine(0, 2, 8, 2, 1);
    lit.clear();
    for (int i = 0; i < 12; i++)
        if (ink(0, 2 + i)) lit.push_back(i);
    EXPECT_EQ((std::vector<int>{2, 3, 6, 7}), lit);
    // A zero or negative spacing draws nothing rather than dividing by zero.
    LCD_Clear(0);
    LCD_DrawDashedHLine(0, 0, 8, 0, 1);
    LCD_DrawDashedHLine(0, 0, 8, -1, 1);
    EXPECT_EQ(0, ink_count(0, 0, 128, 1));
}

TEST_F(ScreenTest, RectanglesCirclesAndTriangles)
{
    LCD_DrawRect(1, 1, 20, 12, 1);
    LCD_FillRect(24, 1, 10, 6, 1);
    LCD_DrawRoundRect(1, 16, 30, 16, 4, 1);
    LCD_FillRoundRect(34, 16, 30, 16, 5, 1);
    LCD_DrawCircle(80, 12, 10, 1);
    LCD_FillCircle(108, 12, 8, 1);
    LCD_DrawCircle(120, 30, 0, 1);
    LCD_DrawTriangle(2, 62, 20, 36, 40, 58, 1);
    LCD_FillTriangle(46, 62, 60, 36, 84, 56, 1);     // general
    LCD_FillTriangle(88, 36, 110, 36, 99, 50, 1);    // flat top
    LCD_FillTriangle(112, 62, 126, 62, 119, 50, 1);  // flat bottom
    LCD_FillTriangle(90, 60, 100, 60, 95, 60, 1);    // all on one row
    expect_screen("shapes");
}

TEST_F(ScreenTest, FillsCoverExactlyTheirArea)
{
    LCD_FillRect(3, 4, 5, 6, 1);
    EXPECT_EQ(30, ink_count(0, 0, 128, 64));
    EXPECT_EQ(30, ink_count(3, 4, 5, 6));
    LCD_Clear(0);
    // A filled circle is symmetric and spans 2r+1 in both directions.
    LCD_FillCircle(30, 30, 6, 1);
    EXPECT_EQ(13, ink_count(0, 30, 128, 1));
    EXPECT_EQ(13, ink_count(30, 0, 1, 64));
    for (int dy = -6; dy <= 6; dy++)
        for (int dx = -6; dx <= 6; dx++)
            EXPECT_EQ(ink(30 + dx, 30 + dy), ink(30 - dx, 30 - dy)) << dx << "," << dy;
    // A filled round rectangle has the size asked for.
    LCD_Clear(0);
    LCD_FillRoundRect(10, 10, 20, 12, 3, 1);
    EXPECT_EQ(20, ink_count(0, 16, 128, 1));
    EXPECT_EQ(12, ink_count(20, 0, 1, 64));
    EXPECT_FALSE(ink(10, 10));
    EXPECT_EQ(0, ink_count(0, 0, 128, 10) + ink_count(0, 22, 128, 42));
}

TEST_F(ScreenTest, ShapesOffTheScreenAreClipped)
{
    // Parts outside the 128 x 64 screen are dropped without touching memory beyond it.
    LCD_FillCircle(126, 62, 10, 1);
    LCD_DrawLine(100, 60, 200, 90, 1);
    LCD_FillRect(120, 60, 30, 30, 1);
    LCD_DrawDashedHLine(-10, 5, 20, 1, 1);
    EXPECT_TRUE(ink(127, 63));
    EXPECT_TRUE(ink(1, 5));
}

TEST_F(ScreenTest, ShapesOverTheLeftEdgeLeaveNoStreak)
{
    // Column -1 is column 65535 of the 16-bit coordinates: a one-pixel-wide window there must move
    // to its next row after each pixel instead of running on into column 0 and across the screen.
    LCD_FillCircle(0, 30, 6, 1);
    EXPECT_EQ(0, ink_count(7, 0, 121, 64));
    EXPECT_EQ(13, ink_count(0, 0, 1, 64));          // the centre column, 2r + 1 high
    LCD_Clear(0);
    LCD_DrawFastVLine(65535, 10, 5, 1);
    LCD_DrawFastHLine(65535, 20, 1, 1);
    EXPECT_EQ(0, ink_count(0, 0, 128, 64));
}

TEST_F(ScreenTest, UsbLogoIsCentred)
{
    LCD_DrawUSBLogo(LCD_WIDTH, LCD_HEIGHT);
    // The logo's 119 x 53 box sits at (4, 5); nothing is drawn outside it.
    EXPECT_EQ(0, ink_count(0, 0, 4, 64) + ink_count(123, 0, 5, 64));
    EXPECT_EQ(0, ink_count(0, 0, 128, 5) + ink_count(0, 58, 128, 6));
    expect_screen("usb_logo");
}

// ---- Images ----

static unsigned checker(int x, int y)
{
    return ((x + y) % 3 == 0) ? 0x0000 : 0xFFFF;
}

TEST_F(ScreenTest, OddWidthImageHasNoShear)
{
    // Odd widths pad each row by 2 bytes; reading them as pixels would shift every row by one.
    root.write("a.bmp", make_bmp(7, 9, BMP_RGB565, checker));
    root.write("b.bmp", make_bmp(7, 9, BMP_PLAIN, checker));
    LCD_DrawImageFromFile(2, 2, "a.bmp");
    LCD_DrawImageFromFile(12, 2, "b.bmp");
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 7; x++) {
            EXPECT_EQ(checker(x, y) == 0, ink(2 + x, 2 + y)) << x << "," << y;
            EXPECT_EQ(checker(x, y) == 0, ink(12 + x, 2 + y)) << x << "," << y;
        }
    expect_screen("image_odd");
}

TEST_F(ScreenTest, WindowShowsThePartAsked)
{
    // Pixel (x, y) of a 20 x 20 image is ink when x*y is odd... mapped so that each cell is unique.
    auto pat = [](int x, int y) -> unsigned { return ((x * 7 + y * 3) % 5 < 2) ? 0x0000 : 0xFFFF; };
    root.write("w.bmp", make_bmp(20, 20, BMP_RGB565, pat));
    LCD_DrawWindowedImageFromFile(5, 5, "w.bmp", 10, 10, 5, 5);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 128; x++) {
            bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
            EXPECT_EQ(in && pat(x, y) == 0, ink(x, y)) << x << "," << y;
        }
    // An odd offset and width inside an odd-width image.
    root.write("o.bmp", make_bmp(21, 13, BMP_PLAIN, pat));
    LCD_Clear(0);
    LCD_DrawWindowedImageFromFile(40, 20, "o.bmp", 7, 5, 3, 6);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++)
            EXPECT_EQ(pat(3 + x, 6 + y) == 0, ink(40 + x, 20 + y)) << x << "," << y;
    EXPECT_EQ(ink_count(40, 20, 7, 5), ink_count(0, 0, 128, 64));
    expect_screen("image_window");
}

TEST_F(ScreenTest, TransparentPixelsLeaveTheScreen)
{
    // Left half transparent (bit 15 clear), right half opaque; the screen below is striped.
    auto pat = [](int x, int y) -> unsigned {
        if (x < 8) return 0x7FFF;
        return ((x + y) & 1) ? 0xFFFF : 0x8000;
    };
    root.write("t.bmp", make_bmp(16, 10, BMP_ARGB1555, pat));
    root.write("p.bmp", make_bmp(16, 10, BMP_RGB565, pat));
    EXPECT_TRUE(LCD_ImageIsTransparent("t.bmp"));
    EXPECT_FALSE(LCD_ImageIsTransparent("p.bmp"));
    EXPECT_FALSE(LCD_ImageIsTransparent("none.bmp"));
    for (int y = 0; y < 64; y += 2)
        LCD_DrawFastHLine(0, y, 128, 1);
    LCD_DrawImageFromFile(10, 10, "t.bmp");
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 16; x++) {
            bool expect = x < 8 ? ((10 + y) % 2 == 0) : (((x + y) & 1) != 0);
            EXPECT_EQ(expect, ink(10 + x, 10 + y)) << x << "," << y;
        }
    // Nothing spills past the image's box.
    EXPECT_FALSE(ink(26, 11));
    EXPECT_FALSE(ink(9, 11));
    expect_screen("image_transparent");
}

TEST_F(ScreenTest, SmallPlainImageWithBasicHeader)
{
    // A 2 x 2 plain image with the 40-byte info header is 62 bytes long, shorter than the masks.
    std::string s = make_bmp(2, 2, BMP_PLAIN, [](int x, int y) -> unsigned { return x == y ? 0 : 0xFFFF; });
    std::string small = s.substr(0, 54) + s.substr(70);
    put32(small, 10, 54);
    put32(small, 14, 40);
    root.write("small.bmp", small);
    LCD_DrawImageFromFile(0, 0, "small.bmp");
    EXPECT_TRUE(ink(0, 0));
    EXPECT_TRUE(ink(1, 1));
    EXPECT_EQ(2, ink_count(0, 0, 128, 64));
}

TEST_F(ScreenTest, ImageDimensions)
{
    u16 w = 0, h = 0;
    root.write("d.bmp", make_bmp(33, 7, BMP_PLAIN, checker));
    EXPECT_TRUE(LCD_ImageDimensions("d.bmp", &w, &h));
    EXPECT_EQ(33, w);
    EXPECT_EQ(7, h);
    EXPECT_FALSE(LCD_ImageDimensions("missing.bmp", &w, &h));
    root.write("x.bmp", "XM" + std::string(40, '\0'));
    EXPECT_FALSE(LCD_ImageDimensions("x.bmp", &w, &h));
    root.write("s.bmp", "BM");
    EXPECT_FALSE(LCD_ImageDimensions("s.bmp", &w, &h));
}

TEST_F(ScreenTest, MissingImageClearsOnlyAPositiveArea)
{
    LCD_FillRect(0, 0, 128, 64, 1);
    LCD_DrawWindowedImageFromFile(10, 10, "missing.bmp", 5, 4, 0, 0);
    EXPECT_EQ(0, ink_count(10, 10, 5, 4));
    EXPECT_EQ(128 * 64 - 20, ink_count(0, 0, 128, 64));
    LCD_DrawImageFromFile(40, 40, "missing.bmp");
    EXPECT_EQ(128 * 64 - 20, ink_count(0, 0, 128, 64));
}

TEST_F(ScreenTest, RefusedImagesDrawNothing)
{
    auto all_ink = [](int, int) -> unsigned { return 0; };
    const std::string good = make_bmp(9, 6, BMP_RGB565, all_ink);
    struct Case {
        const char *what;
        std::function<void(std::string &)> spoil;
        int w, h, xo, yo;
    } cases[] = {
        {"signature", [](std::string &s) { s[1] = 'A'; }, -1, -1, 0, 0},
        {"planes", [](std::string &s) { put16(s, 26, 2); }, -1, -1, 0, 0},
        {"24 bits", [](std::string &s) { put16(s, 28, 24); }, -1, -1, 0, 0},
        {"compression 1", [](std::string &s) { put32(s, 30, 1); }, -1, -1, 0, 0},
        {"red mask", [](std::string &s) { put32(s, 54, 0x7C00); }, -1, -1, 0, 0},
        {"no alpha", [](std::string &s) { put32(s, 54, 0x7C00); put32(s, 58, 0x03E0); }, -1, -1, 0, 0},
        {"top-down", [](std::string &s) { put32(s, 22, (unsigned)-6); }, -1, -1, 0, 0},
        {"zero height", [](std::string &s) { put32(s, 22, 0); }, -1, -1, 0, 0},
        {"zero width", [](std::string &s) { put32(s, 18, 0); }, -1, -1, 0, 0},
        {"header cut", [](std::string &s) { s.resize(60); }, -1, -1, 0, 0},
        {"window too wide", [](std::string &) {}, 8, 6, 2, 0},
        {"window too tall", [](std::string &) {}, 9, 4, 0, 3},
        {"absurd offset", [](std::string &s) { put32(s, 10, 0xFFFFFFF0u); }, -1, -1, 0, 0},
        {"huge width", [](std::string &s) { put32(s, 18, 0xFFFFFFFFu); }, 4, 4, 0, 0},
        {"width over 480", [](std::string &s) { put32(s, 18, 481); }, -1, 1, 0, 0},
        {"no pixels", [](std::string &s) { s.resize(70); }, -1, -1, 0, 0},
    };
    for (auto &c : cases) {
        std::string s = good;
        c.spoil(s);
        root.write("bad.bmp", s);
        LCD_Clear(0);
        LCD_DrawWindowedImageFromFile(3, 3, "bad.bmp", c.w, c.h, c.xo, c.yo);
        EXPECT_EQ(0, ink_count(0, 0, 128, 64)) << c.what;
    }
    // A file cut inside its pixel data draws the rows it still has (the bottom ones) and stops.
    std::string s = good;
    s.resize(70 + 20 * 2);
    root.write("cut.bmp", s);
    LCD_Clear(0);
    LCD_DrawImageFromFile(3, 3, "cut.bmp");
    EXPECT_EQ(18, ink_count(0, 0, 128, 64));
    EXPECT_EQ(18, ink_count(3, 7, 9, 2));
}

TEST_F(ScreenTest, RunLengthData)
{
    const u8 runs[] = {0x83, 0x02, 0x81, 0x00, 0x7F & 0x04, 0x85};
    LCD_DrawStart(0, 0, 4, 10, 0);
    LCD_DrawRLE(runs, sizeof(runs), 0xFFFF);
    LCD_DrawStop();
    // 3 ink, 2 clear, 1 ink, 0, 4 clear, 5 ink over a 5-wide window.
    const char *expect = "###..#....#####";
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(expect[i] == '#', ink(i % 5, i / 5)) << i;
}
