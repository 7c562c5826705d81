/*
 * Checks curve evaluation, names and point counts against tables of expected values, general
 * properties and a second implementation. Inputs and outputs are in hundredths of a percent, so
 * 10000 is 100 %, while a curve's points are whole percents. The tests build a curve with
 * make_curve and pass it to CURVE_Evaluate, one input at a time or in sweeps over the whole range.
 * The reference namespace computes the point curves by a direct method, and one test demands
 * exactly equal results from it, truncation included. The tests share no changing state, so their
 * order does not matter.
 */
#include <string.h>
#include <algorithm>
#include <initializer_list>
#include <vector>
#include "support/fixture.h"
#include "mixer/curves.h"

// Points left out of the list stay 0 because the whole record is cleared first. Values are
// narrowed to s8, so they must lie in -128..127, and the list must not be longer than the points
// array, as nothing here checks its length.
static struct Curve make_curve(unsigned type, std::initializer_list<int> points, bool smooth = false)
{
    struct Curve c;
    memset(&c, 0, sizeof(c));
    c.type = type & 0x7F;
    c.smooth = smooth;
    int i = 0;
    for (int p : points)
        c.points[i++] = (s8)p;
    return c;
}

// One evaluation: the curve's settings, the input and the exact output expected. The list member
// only refers to its numbers, which live as long as the table it was written in, so a copy must
// not outlive that table.
struct CurveCase {
    const char *what;
    unsigned type;
    std::initializer_list<int> points;
    bool smooth;
    s32 in, out;
};

// The expected values pin down rounding and limits as well as shapes. Deadband 100 means 1000
// input units: 5000 gives (5000 - 1000) * 10000 / 9000 = 4444. For expo and deadband the first
// point serves the positive side and the second the negative side, which the per-side cases would
// reveal if swapped.
TEST(Curves, ValuesAtTheEdges)
{
    const CurveCase cases[] = {
        {"1-to-1 passes out-of-range input", CURVE_NONE, {}, false, 12000, 12000},
        {"fixed", CURVE_FIXED, {}, false, -7000, 10000},
        {"min/max below pivot", CURVE_MIN_MAX, {0}, false, -1, -10000},
        {"min/max at pivot", CURVE_MIN_MAX, {0}, false, 0, 10000},
        {"min/max clamps before comparing", CURVE_MIN_MAX, {100}, false, 12000, 10000},
        {"zero/max below pivot", CURVE_ZERO_MAX, {20}, false, 1999, 0},
        {"zero/max at pivot", CURVE_ZERO_MAX, {20}, false, 2000, 10000},
        {"> 0 negative side", CURVE_GT_ZERO, {0}, false, -5000, 0},
        {"> 0 positive side", CURVE_GT_ZERO, {0}, false, 5000, 5000},
        {"> 0 clamps 12000", CURVE_GT_ZERO, {0}, false, 12000, 10000},
        {"> 0 pivot 50 stretches", CURVE_GT_ZERO, {50}, false, 7500, 5000},
        {"> 0 pivot at the end", CURVE_GT_ZERO, {100}, false, 10000, 0},
        {"< 0 negative side", CURVE_LT_ZERO, {0}, false, -5000, -5000},
        {"< 0 positive side", CURVE_LT_ZERO, {0}, false, 5000, 0},
        {"< 0 pivot at the end", CURVE_LT_ZERO, {-100}, false, -10000, 0},
        {"absval negative side", CURVE_ABSVAL, {0}, false, -5000, 5000},
        {"absval positive side", CURVE_ABSVAL, {0}, false, 5000, 5000},
        {"absval off-centre pivot low end", CURVE_ABSVAL, {50}, false, -10000, 10000},
        {"absval off-centre pivot", CURVE_ABSVAL, {50}, false, 5000, 0},
        {"absval clamps -12000", CURVE_ABSVAL, {0}, false, -12000, 10000},
        {"expo +50", CURVE_EXPO, {50, 0}, false, 5000, 3125},
        {"expo +50 negative side", CURVE_EXPO, {0, 50}, false, -5000, -3125},
        {"expo -50", CURVE_EXPO, {-50, 0}, false, 5000, 6875},
        {"expo 0 is identity", CURVE_EXPO, {0, 0}, false, 4321, 4321},
        {"expo keeps the end", CURVE_EXPO, {100, 100}, false, -10000, -10000},
        {"expo clamps 12000", CURVE_EXPO, {50, 50}, false, 12000, 10000},
        {"expo beyond 100 acts as 100", CURVE_EXPO, {127, 0}, false, 5000, 1250},
        {"expo beyond -100 acts as -100", CURVE_EXPO, {-128, 0}, false, 5000, 8750},
        {"deadband inside", CURVE_DEADBAND, {100, 100}, false, 999, 0},
        {"deadband at the edge", CURVE_DEADBAND, {100, 100}, false, 1000, 0},
        {"deadband stretched", CURVE_DEADBAND, {100, 100}, false, 5000, 4444},
        {"deadband keeps the end", CURVE_DEADBAND, {100, 100}, false, -10000, -10000},
        {"deadband 0 is identity", CURVE_DEADBAND, {0, 0}, false, -3210, -3210},
        {"deadband reads negative points as bytes", CURVE_DEADBAND, {-56, 0}, false, 1999, 0},
        {"deadband per side", CURVE_DEADBAND, {0, 100}, false, 500, 500},
        {"3point identity", CURVE_3POINT, {-100, 0, 100}, false, 5000, 5000},
        {"3point whole-percent steps", CURVE_3POINT, {-100, 0, 100}, false, 5050, 5000},
        {"3point steps down from the segment start", CURVE_3POINT, {-100, 0, 100}, false, -5050, -5100},
        {"7point inside the last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, false, 9850, 9800},
        {"7point above the last position", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, false, 9999, 10000},
        {"7point clamps 12000", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, false, 12000, 10000},
        {"smooth 3point low end", CURVE_3POINT, {-100, 0, 100}, true, -10000, -10000},
        {"smooth 3point centre", CURVE_3POINT, {-100, 0, 100}, true, 0, 0},
        {"smooth 3point high end", CURVE_3POINT, {-100, 0, 100}, true, 10000, 10000},
        {"smooth clamps 12000", CURVE_5POINT, {-100, -50, 0, 50, 100}, true, 12000, 10000},
        {"unknown type", 15, {}, false, 5000, 0},
    };
    for (const auto &tc : cases) {
        struct Curve c = make_curve(tc.type, tc.points, tc.smooth);
        EXPECT_EQ(tc.out, CURVE_Evaluate(tc.in, &c)) << tc.what;
    }
}

// The second-to-last segment falls from 40 to -20 while the others rise, so truncation is
// exercised in both directions.
TEST(Curves, StraightSegmentsStepInWholePercents)
{
    // Rising and falling points: every result is a whole percent, and the curve meets its points.
    struct Curve c = make_curve(CURVE_5POINT, {-100, 30, 40, -20, 100});
    // A remainder of 0 works for negative results too: -5100 % 100 is 0 just as 5100 % 100 is.
    for (s32 x = -10000; x <= 10000; x++)
        ASSERT_EQ(0, CURVE_Evaluate(x, &c) % 100) << x;
    // Five points have four gaps of 20000 / 4 = 5000 between them.
    const s32 at[5] = {-10000, -5000, 0, 5000, 10000};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(c.points[k] * 100, CURVE_Evaluate(at[k], &c)) << k;
}

// Point positions of the smooth curve: k * (20000 / (n - 1)) - 10000, the last exactly 10000.
static std::vector<s32> smooth_positions(int n)
{
    // With 7 points the step is 20000 / 6 = 3333, so the sixth position is 5 * 3333 - 10000 =
    // 6665. A seventh by the same rule would be 9998; it is set to 10000 instead, which makes the
    // last segment 3335 long.
    std::vector<s32> xs;
    for (int k = 0; k < n - 1; k++)
        xs.push_back(k * (20000 / (n - 1)) - 10000);
    xs.push_back(10000);
    return xs;
}

// The Hermite basis is computed in Q10 with truncating divisions, so between two 1/1024 steps of
// the segment parameter the sum can fall back by a few units; over all monotone point sets the
// fall stays below 0.4 %, far below one percent step of the straight curve.
#define SMOOTH_QUANTISATION 40

// Sweeps each shape over the full input range, checking that the curve meets its points, keeps its
// direction and stays between its lowest and highest point.
TEST(Curves, MonotonePointsGiveMonotoneCurves)
{
    // Per point count: an even rise, a rise with a steep jump and flat runs (which tests the
    // tangent limit and the flat extremes), and a fall.
    const std::vector<std::vector<int>> shapes[] = {
        {{-100, 0, 100}, {-100, 90, 100}, {-128, -128, 127}, {80, 80, -60}},
        {{-100, -50, 0, 50, 100}, {-100, -100, -95, 100, 100}, {100, 90, 0, -10, -100}},
        {{-100, -60, -30, 0, 30, 60, 100}, {-100, -99, -98, 100, 100, 100, 100},
         {127, 100, 50, 49, 0, -100, -128}},
        {{-100, -80, -50, -20, 0, 20, 50, 80, 100}, {0, 0, 0, 0, 1, 100, 100, 100, 100},
         {100, 70, 30, 0, -5, -6, -50, -90, -100}},
        {{-100, -80, -60, -40, -20, 0, 20, 40, 60, 80, 100}, {-100, -100, -90, 0, 0, 0, 5, 10, 100, 100, 100},
         {50, 50, 40, 40, 30, 30, 20, 20, 10, 10, 0}},
        {{-100, -90, -70, -50, -30, -10, 0, 10, 30, 50, 70, 90, 100},
         {-100, -100, -100, -100, -100, -100, -100, -100, -100, -100, -100, 0, 100},
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, -10, -20}},
    };
    // The shapes are indexed by type, so their rows must stay in the order of the type codes.
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        // Type codes rise by one while point counts rise by two: code 9 gives 3 points and code 14
        // gives 13.
        int n = 2 * (int)type - 15;
        std::vector<s32> xs = smooth_positions(n);
        for (const auto &pts : shapes[type - CURVE_3POINT]) {
            // Stops before a list of the wrong length could be read past its end or leave points
            // unset.
            ASSERT_EQ((size_t)n, pts.size());
            struct Curve c = make_curve(type, {});
            c.smooth = 1;
            for (int k = 0; k < n; k++)
                c.points[k] = (s8)pts[k];
            // The shapes never change direction, so their two ends tell whether they rise or fall.
            // Multiplying by -1 turns a fall into a rise, and one comparison then serves both.
            s32 sign = pts.back() >= pts.front() ? 1 : -1;
            s32 lo = *std::min_element(pts.begin(), pts.end()) * 100;
            s32 hi = *std::max_element(pts.begin(), pts.end()) * 100;
            for (int k = 0; k < n; k++)
                EXPECT_EQ(pts[k] * 100, CURVE_Evaluate(xs[k], &c)) << "type " << type << " point " << k;
            // Comparing with the highest value so far, not with the previous one, keeps a series
            // of tiny falls from adding up unnoticed.
            s32 best = CURVE_Evaluate(-10000, &c) * sign;   // highest value so far along the sweep
            for (s32 x = -9999; x <= 10000; x++) {
                s32 y = CURVE_Evaluate(x, &c);
                ASSERT_GE(y * sign, best - SMOOTH_QUANTISATION)
                    << "type " << type << " first point " << pts[0] << " at x " << x;
                // No tolerance here: the quantisation allowance covers small falls within the
                // range, not values outside the points.
                ASSERT_TRUE(y >= lo && y <= hi) << "type " << type << " overshoot at x " << x << ": " << y;
                best = std::max(best, y * sign);
            }
        }
    }
}

TEST(Curves, SmoothValuesBetweenThePoints)
{
    // Worked out independently from the Q10 Hermite arithmetic: tangents limited to three times a
    // neighbouring slope (from either side), flat extremes, the long last segment of the 7-point
    // curve, and the widest point swings.
    const CurveCase cases[] = {
        {"steep after a flat run", CURVE_5POINT, {-100, -100, -95, 100, 100}, true, -2500, -9935},
        {"steep after a flat run", CURVE_5POINT, {-100, -100, -95, 100, 100}, true, -1000, -9741},
        {"steep after a flat run", CURVE_5POINT, {-100, -100, -95, 100, 100}, true, 2500, 435},
        {"steep after a flat run", CURVE_5POINT, {-100, -100, -95, 100, 100}, true, 4000, 8044},
        {"steep after a flat run", CURVE_5POINT, {-100, -100, -95, 100, 100}, true, 7500, 10000},
        {"flat after a steep run", CURVE_5POINT, {-100, 95, 100, 100, 100}, true, -7500, 2000},
        {"flat after a steep run", CURVE_5POINT, {-100, 95, 100, 100, 100}, true, -4000, 9742},
        {"flat after a steep run", CURVE_5POINT, {-100, 95, 100, 100, 100}, true, -2500, 9935},
        {"7point last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, true, 7000, 195},
        {"7point last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, true, 8000, 2541},
        {"7point last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, true, 9000, 6343},
        {"7point last segment", CURVE_7POINT, {0, 0, 0, 0, 0, 0, 100}, true, 9999, 9990},
        {"peak", CURVE_3POINT, {0, 100, 0}, true, -5000, 6250},
        {"peak", CURVE_3POINT, {0, 100, 0}, true, 7321, 3222},
        {"9point falling", CURVE_9POINT, {100, 70, 30, 0, -5, -6, -50, -90, -100}, true, -8765, 8582},
        {"9point falling", CURVE_9POINT, {100, 70, 30, 0, -5, -6, -50, -90, -100}, true, 1234, -551},
        {"9point falling", CURVE_9POINT, {100, 70, 30, 0, -5, -6, -50, -90, -100}, true, 8888, -9717},
        {"13point", CURVE_13POINT, {-100, -90, -70, -50, -30, -10, 0, 10, 30, 50, 70, 90, 100}, true, -7777, -8404},
        {"13point", CURVE_13POINT, {-100, -90, -70, -50, -30, -10, 0, 10, 30, 50, 70, 90, 100}, true, 5555, 5678},
        {"11point zigzag", CURVE_11POINT, {-128, 127, -128, 127, -128, 127, -128, 127, -128, 127, -128}, true,
         -9000, 3137},
        {"11point zigzag", CURVE_11POINT, {-128, 127, -128, 127, -128, 127, -128, 127, -128, 127, -128}, true,
         1000, -50},
    };
    for (const auto &tc : cases) {
        struct Curve c = make_curve(tc.type, tc.points, tc.smooth);
        EXPECT_EQ(tc.out, CURVE_Evaluate(tc.in, &c)) << tc.what << " at " << tc.in;
    }
}

// The slopes on the two sides of the peak have opposite signs, so the tangent there must be 0; any
// other value would carry the curve above 100 on one side.
TEST(Curves, SmoothCurveIsFlatAtALocalExtreme)
{
    // A peak in the middle: the curve rises to the peak and never overshoots it.
    struct Curve c = make_curve(CURVE_3POINT, {0, 100, 0}, true);
    // Starting from 0 is enough, since both ends of this curve are already 0.
    s32 top = 0;
    for (s32 x = -10000; x <= 10000; x++)
        top = std::max(top, CURVE_Evaluate(x, &c));
    // The maximum rules out an overshoot, and the next check shows that the peak lies at the
    // middle point.
    EXPECT_EQ(10000, top);
    EXPECT_EQ(10000, CURVE_Evaluate(0, &c));
}

// The point curves as they were first written, a search through the segments and a spline with
// divisions by the widths, kept here only to show that the faster forms give the same values.
namespace reference {

// Finds the segment holding x and interpolates in whole percents. Expects x already limited to
// -10000..10000, as evaluate does. An input on a shared boundary is taken by the earlier segment,
// which yields the same point value as the later one would.
s32 segments(s32 x, const struct Curve *c)
{
    int n = 2 * (int)c->type - 15;
    s32 step = 20000 / (n - 1);
    const s8 *p = c->points;
    for (int i = 0; i < n - 1; i++) {
        // Boundaries are cut to whole percents towards zero. For 7 points the last segment runs
        // from 6665 to 9998, cut to 6600 and 9900.
        s32 x0 = ((i * step - 10000) / 100) * 100;
        s32 x1 = ((i * step - 10000 + step) / 100) * 100;
        // The division truncates before the start point is added, so results step from the
        // segment's start. With points -100, 0, 100 and x = -5050: 4950 * 100 / 10000 = 49, then
        // 49 - 100 = -51, giving -5100.
        if (x >= x0 && x <= x1)
            return ((x - x0) * (p[i + 1] - p[i]) / (x1 - x0) + p[i]) * 100;
    }
    // Reached when the step does not divide the range evenly, as with 7 or 13 points: there,
    // inputs above 9900 take the last point's value.
    return p[n - 1] * 100;
}

// Slope of segment k in Q10, where 1024 means one percent of output per percent of input. The
// width d is in percent, and k + 1 must still be a valid point.
s32 slope(const s8 *p, int k, s32 d)
{
    return ((p[k + 1] - p[k]) * 1024) / d;
}

// Tangent at a point between two segments: the mean of their slopes, limited to three times the
// flatter one so the curve cannot overshoot. For slopes 100 and 1000 the mean 550 is cut to 300.
s32 inner_tangent(s32 s0, s32 s1)
{
    // Flat at a peak, a dip or beside a level segment. Returning here also keeps the divisions
    // below from dividing by zero.
    if (s0 == 0 || s1 == 0 || (s0 > 0) != (s1 > 0))
        return 0;
    // Both slopes have the same sign from here on, so the ratios are positive for falling curves
    // too. At most one limit can apply, because the mean cannot exceed three times the steeper
    // slope.
    s32 m = (s0 + s1) / 2;
    if (m * 1024 / s0 > 3 * 1024)
        m = 3 * s0;
    else if (m * 1024 / s1 > 3 * 1024)
        m = 3 * s1;
    return m;
}

// Evaluates the cubic of one segment from its two points and the tangents at them, in Q10
// integers. The truncation in each division is part of the expected result, so reordering the
// arithmetic can change the values compared.
s32 hermite(s32 x, const struct Curve *c)
{
    int n = 2 * (int)c->type - 15;
    s32 step = 20000 / (n - 1);
    // The width in percent is truncated as well: 33 for 7 points. It is used for the last segment
    // too, although that one is slightly longer.
    s32 d = 200 / (n - 1);
    const s8 *p = c->points;
    int i = (x + 10000) / step;
    // The top input would otherwise select a segment after the last one: with 3 points, 20000 /
    // 10000 = 2, but the last segment is 1.
    if (i > n - 2)
        i = n - 2;
    s32 x0 = i * step - 10000;
    s32 x1 = i == n - 2 ? 10000 : x0 + step;
    s32 h = x1 - x0;
    // Position within the segment, from 0 at its start to 1024 at its end.
    s32 t = ((x - x0) * 1024) / h;
    s32 t2 = t * t / 1024;
    s32 t3 = t2 * t / 1024;
    // The weights of the two points, h00 and h01, always sum to 1024. At t = 0 only h00 is
    // non-zero and at t = 1024 only h01, so the curve meets its points exactly.
    s32 h00 = 2 * t3 - 3 * t2 + 1024;
    s32 h10 = t3 - 2 * t2 + t;
    s32 h01 = 3 * t2 - 2 * t3;
    s32 h11 = t3 - t2;
    s32 s = slope(p, i, d);
    // The outer ends have a single neighbouring segment and take its slope, which also avoids
    // reading before the first point or after the last.
    s32 m0 = i == 0 ? s : inner_tangent(slope(p, i - 1, d), s);
    s32 m1 = i + 1 == n - 1 ? s : inner_tangent(s, slope(p, i + 1, d));
    // Dividing each tangent term before multiplying by h keeps it within 32 bits. For points 0,
    // 100, 0 at x = -5000, t is 512, m0 is 1024 and m1 is 0: (128 * 10000 + 10000 * 512) / 1024 =
    // 6250.
    return (p[i] * 100 * h00 + (m0 * h10 / 1024) * h + (m1 * h11 / 1024) * h + p[i + 1] * 100 * h01) / 1024;
}

s32 evaluate(s32 x, const struct Curve *c)
{
    // Limiting comes first because adding 10000 to an extreme 32-bit input would overflow.
    x = x < -10000 ? -10000 : x > 10000 ? 10000 : x;
    return c->smooth ? hermite(x, c) : segments(x, c);
}

} // namespace reference

// Compares for exact equality, so a change in rounding fails here even where the curve's shape is
// still right.
TEST(Curves, PointCurvesMatchTheSegmentSearchAndTheDividingSpline)
{
    // Every input from beyond -100 % to beyond +100 %, on every point curve, straight and smooth,
    // over point sets that stress the arithmetic: the extremes, steps at every point, zigzags,
    // flat runs and pseudo-random points.
    std::vector<std::vector<int>> sets = {
        std::vector<int>(13, 0), std::vector<int>(13, 127), std::vector<int>(13, -128),
        {-128, 127, -128, 127, -128, 127, -128, 127, -128, 127, -128, 127, -128},
        {-100, -80, -55, -30, -12, -3, 0, 4, 15, 35, 60, 85, 100},
        {1, 2, 1, 3, 0, -1, 127, 126, -1, -2, 0, 1, 2},
        {0, 0, 0, 0, 100, 0, 0, -100, -100, 50, 50, 49, 127},
    };
    // A fixed seed gives the same point sets in each run, so a failure can be repeated.
    u32 seed = 12345;
    for (int k = 0; k < 24; k++) {
        std::vector<int> pts;
        for (int i = 0; i < MAX_POINTS; i++) {
            seed = seed * 1103515245u + 12345u;
            // Takes bits 16 to 23 of the generator and shifts 0..255 to -128..127, the full range
            // of a point.
            pts.push_back((int)((seed >> 16) & 0xFF) - 128);
        }
        sets.push_back(pts);
    }
    for (unsigned type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        for (int smooth = 0; smooth < 2; smooth++) {
            for (const auto &pts : sets) {
                struct Curve c = make_curve(type, {}, smooth);
                // Fills the points beyond the curve's own count as well, so an evaluation that
                // read too far would meet values other than 0. The sets must therefore hold at
                // least MAX_POINTS entries.
                for (int i = 0; i < MAX_POINTS; i++)
                    c.points[i] = (s8)pts[i];
                for (s32 x = -10150; x <= 10150; x++)
                    ASSERT_EQ(reference::evaluate(x, &c), CURVE_Evaluate(x, &c))
                        << "type " << type << " smooth " << smooth << " first point " << pts[0] << " at " << x;
                // The smallest 32-bit value is written as a subtraction because 2147483648 does
                // not fit an int before the minus is applied.
                for (s32 x : {-2147483647 - 1, -32768, 32767, 2147483647})
                    ASSERT_EQ(reference::evaluate(x, &c), CURVE_Evaluate(x, &c)) << "type " << type << " at " << x;
            }
        }
    }
}

TEST(Curves, NamesAndPointCounts)
{
    // Expo is the one type here whose name includes its first point, so it is tried with negative,
    // zero and lowest values. Type 127 is the largest that make_curve's mask lets through.
    const struct { unsigned type; int p0; const char *name; int points; } cases[] = {
        {CURVE_NONE, 0, "1-to-1", 0}, {CURVE_FIXED, 0, "Fixed", 0}, {CURVE_MIN_MAX, 0, "Min/Max", 1},
        {CURVE_ZERO_MAX, 0, "Zero/Max", 1}, {CURVE_GT_ZERO, 0, "> 0", 1}, {CURVE_LT_ZERO, 0, "< 0", 1},
        {CURVE_ABSVAL, 0, "ABSVAL", 1}, {CURVE_EXPO, -30, "EXPO -30", 2}, {CURVE_EXPO, 0, "EXPO 0", 2},
        {CURVE_EXPO, -128, "EXPO -128", 2}, {CURVE_DEADBAND, 0, "Deadband", 2},
        {CURVE_3POINT, 0, "3 Point", 3}, {CURVE_5POINT, 0, "5 Point", 5}, {CURVE_7POINT, 0, "7 Point", 7},
        {CURVE_9POINT, 0, "9 Point", 9}, {CURVE_11POINT, 0, "11 Point", 11}, {CURVE_13POINT, 0, "13 Point", 13},
        {15, 0, "Unknown", 0}, {127, 0, "Unknown", 0},
    };
    for (const auto &tc : cases) {
        struct Curve c = make_curve(tc.type, {tc.p0});
        // The longest name expected, EXPO -128, needs 10 bytes with its terminator.
        char buf[12];
        EXPECT_STREQ(tc.name, CURVE_GetName(buf, &c)) << tc.type;
        EXPECT_EQ(tc.points, CURVE_NumPoints(&c)) << tc.type;
    }
}
