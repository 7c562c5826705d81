// Bar graphs and XY graphs.
#include "gui/gui_support.h"

static s32 value_of(void *data) { return *(s32 *)data; }

TEST_F(GuiTest, BarGraphsAndTrims)
{
    static struct guiBarGraph vbar, hbar, trim_h, trim_inv, trim_v, trim_wide;
    static s32 zero = 0, quarter = 5000, neg = -5000, wide = 150;
    Display.flags &= ~BAR_TRANSPARENT;
    GUI_CreateBarGraph(&vbar, 2, 2, 10, 42, -10000, 10000, BAR_VERTICAL, value_of, &zero);
    GUI_CreateBarGraph(&hbar, 16, 2, 62, 8, -10000, 10000, BAR_HORIZONTAL, value_of, &quarter);
    GUI_CreateBarGraph(&trim_h, 16, 14, 62, 6, -10000, 10000, TRIM_HORIZONTAL, value_of, &zero);
    GUI_CreateBarGraph(&trim_inv, 16, 24, 62, 6, -10000, 10000, TRIM_INVHORIZONTAL, value_of, &neg);
    GUI_CreateBarGraph(&trim_v, 84, 2, 6, 42, -10000, 10000, TRIM_VERTICAL, value_of, &quarter);
    GUI_CreateBarGraph(&trim_wide, 16, 34, 62, 6, -200, 200, TRIM_HORIZONTAL, value_of, &wide);
    GUI_DrawScreen();
    expect_screen("bargraphs");
    // A vertical bar at 0 of -10000..10000 is filled to half its inside height (40 rows).
    EXPECT_EQ(8 * 20, ink_count(3, 3, 8, 40));
    EXPECT_EQ(8 * 20, ink_count(3, 23, 8, 20));
    // A trim at its middle value shows the 3-pixel centre mark (inside 60 wide, middle column 30).
    for (int x = 16 + 1 + 29; x <= 16 + 1 + 31; x++)
        EXPECT_EQ(4, ink_count(x, 15, 1, 4)) << x;
    EXPECT_EQ(0, ink_count(16 + 1 + 27, 17, 1, 1));
    // A trim off its middle has a one-pixel mark: -5000 from the right is 45 columns from the right.
    EXPECT_EQ(4, ink_count(16 + 1 + 59 - 15, 25, 1, 4));
}

static s32 linear(s32 x, void *data)
{
    (void)data;
    return x / 2;
}

static u8 points(s16 *x, s16 *y, u8 pos, void *data)
{
    (void)data;
    static const s16 px[] = {-100, -50, 0, 50, 100};
    if (pos >= 5)
        return 0;
    *x = px[pos];
    *y = px[pos] / 2;
    return 1;
}

TEST_F(GuiTest, XYGraphDrawsGridAxesCurveAndPoints)
{
    static struct guiXYGraph graph;
    Display.xygraph.grid_color = 0xFFFF;
    GUI_CreateXYGraph(&graph, 32, 0, 64, 64, -100, -100, 100, 100, 50, 50, linear, points, NULL, NULL);
    GUI_DrawScreen();
    expect_screen("xygraph");
    // Axes through the centre: column 32 + 100 * 64 / 200 = 64 and row 32, the whole box long.
    EXPECT_EQ(64, ink_count(64, 0, 1, 64));
    EXPECT_EQ(64, ink_count(32, 32, 64, 1));
    // Grid lines at -50 and 50 (columns 32 + 51 * 64 / 201 = 48 and 32 + 151 * 64 / 201 = 80) but not
    // at 0 beside the axis.
    EXPECT_EQ(64, ink_count(48, 0, 1, 64));
    EXPECT_EQ(64, ink_count(80, 0, 1, 64));
    EXPECT_EQ(64, ink_count(32, 48, 64, 1));     // and rows 16 and 48
    EXPECT_EQ(64, ink_count(32, 16, 64, 1));
    EXPECT_LT(ink_count(65, 0, 1, 64), 64);
    EXPECT_LT(ink_count(63, 0, 1, 64), 64);
}
