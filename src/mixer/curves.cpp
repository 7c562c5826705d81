// Curves in 32-bit integer arithmetic; every division truncates toward zero, so a curve gives the
// same values on every build and the mixer pages draw exactly what the mixer computes.
#include "mixer/curves.h"
#include "misc.h"

#define Q10 1024

static s32 clamp_chan(s32 x)
{
    return x < CHAN_MIN_VALUE ? CHAN_MIN_VALUE : x > CHAN_MAX_VALUE ? CHAN_MAX_VALUE : x;
}

// Points used by point curves 9..14: 3, 5, ... 13.
static int point_count(unsigned type)
{
    return 2 * (int)type - 15;
}

// The cubic blend of the expo curve for 0 <= a <= 10000 and 0 <= k <= 100.
static s32 expo_blend(u32 a, u32 k)
{
    u32 a2 = a * a / 10000;
    u32 a3 = a2 * a / 10000;
    return (s32)((k * a3 + (100 - k) * a + 50) / 100);
}

static s32 expo(s32 x, const struct Curve *c)
{
    s32 k = x >= 0 ? c->points[0] : c->points[1];
    // The blend is defined for amounts within +-100; larger ones (the editor never stores them)
    // would wrap the unsigned arithmetic, so they act as +-100.
    if (k > 100)
        k = 100;
    if (k < -100)
        k = -100;
    if (k == 0)
        return x;
    u32 a = (u32)(x < 0 ? -x : x);
    s32 y = k > 0 ? expo_blend(a, (u32)k) : 10000 - expo_blend(10000 - a, (u32)-k);
    return x < 0 ? -y : y;
}

static s32 deadband(s32 x, const struct Curve *c)
{
    s32 k = (u8)(x >= 0 ? c->points[0] : c->points[1]);
    if (k == 0)
        return x;
    s32 a = x < 0 ? -x : x;
    if (a < k * 10)
        return 0;
    s32 g = ((1000 * a - 10000 * k) / (1000 - k)) * 10000 / a;
    return x * g / 10000;
}

// The point curves are instantiated per point count N, so every step, width and division below is a
// constant and each segment is found by arithmetic: the points are evenly spaced.

// Ends of the straight segments: the point positions i * step - 10000, rounded toward zero to whole
// percent, so the result moves in whole-percent steps. With 7 and 13 points the last position falls
// short of 10000 (9900).
template <int N>
struct SegmentEnds {
    s32 at[N];
    constexpr SegmentEnds() : at()
    {
        for (int i = 0; i < N; i++)
            at[i] = ((i * (20000 / (N - 1)) - 10000) / 100) * 100;
    }
};
template <int N>
static constexpr SegmentEnds<N> segment_ends{};

// Straight segments; x within +-10000. The segment comes from x's place among the evenly spaced
// points; the rounding of the ends moves them by less than 110, far less than a segment's width of
// at least 1600, so one step to a neighbour corrects it. On a shared end both segments give the
// same value, the point's; above the last position the result is the last point.
template <int N>
static s32 segments(s32 x, const s8 *p)
{
    const s32 *e = segment_ends<N>.at;
    int i = (int)((u32)(x + 10000) * (N - 1) / 20000u);
    if (i > N - 2)
        i = N - 2;
    if (x < e[i]) {
        i--;
    } else if (x > e[i + 1]) {
        if (i == N - 2)
            return p[N - 1] * 100;
        i++;
    }
    return ((x - e[i]) * (p[i + 1] - p[i]) / (e[i + 1] - e[i]) + p[i]) * 100;
}

// Q10 slope of segment k (from point k to point k + 1) for a segment width of d percent.
template <int D>
static inline s32 slope(const s8 *p, int k)
{
    if constexpr (Q10 % D == 0)
        return (p[k + 1] - p[k]) * (Q10 / D);     // exact: no remainder to truncate
    else
        return ((p[k + 1] - p[k]) * Q10) / D;
}

// Q10 tangent at an inner point of a monotone cubic Hermite spline, from the slopes s0 before and s1
// after it: flat at a local extreme, and never steeper than three times a neighbouring slope, which
// keeps monotone points monotone. The end points take the slope of their one segment.
// m * 1024 / s (truncated; m and s share their sign) exceeds 3072 exactly when m * 1024 reaches
// 3073 * s on the far side from 0, which needs no division.
static inline s32 inner_tangent(s32 s0, s32 s1)
{
    if (s0 == 0 || s1 == 0 || (s0 ^ s1) < 0)
        return 0;
    s32 m = (s0 + s1) / 2;
    s32 mq = m * Q10;
    const s32 k = 3 * Q10 + 1;
    if (s0 > 0) {
        if (mq >= k * s0)
            m = 3 * s0;
        else if (mq >= k * s1)
            m = 3 * s1;
    } else {
        if (mq <= k * s0)
            m = 3 * s0;
        else if (mq <= k * s1)
            m = 3 * s1;
    }
    return m;
}

// The smooth curve; x within +-10000. Segment i spans i * step - 10000 to the next point, the last
// one to exactly 10000 (no rounding to whole percent here).
template <int N>
static s32 hermite(s32 x, const s8 *p)
{
    constexpr s32 step = 20000 / (N - 1);
    constexpr s32 last = 20000 - (N - 2) * step;    // width of the last segment
    u32 u = (u32)(x + 10000);
    int i = (int)(u / step);
    if (i > N - 2)
        i = N - 2;
    u32 dx = u - (u32)(i * step);
    s32 h;
    s32 t;                      // 0 .. 1024
    if (i == N - 2) {
        h = last;
        t = (s32)(dx * Q10 / last);
    } else {
        h = step;
        t = (s32)(dx * Q10 / step);
    }
    s32 t2 = t * t >> 10;       // both >= 0: the shifts truncate as the divisions by 1024 do
    s32 t3 = t2 * t >> 10;
    s32 h00 = 2 * t3 - 3 * t2 + Q10;
    s32 h10 = t3 - 2 * t2 + t;
    s32 h01 = 3 * t2 - 2 * t3;
    s32 h11 = t3 - t2;
    // The segment's own slope serves both of its tangents; each neighbour's slope is worked out once.
    constexpr s32 d = 200 / (N - 1);
    s32 s = slope<d>(p, i);
    s32 m0 = i == 0 ? s : inner_tangent(slope<d>(p, i - 1), s);
    s32 m1 = i == N - 2 ? s : inner_tangent(s, slope<d>(p, i + 1));
    return (p[i] * 100 * h00 + (m0 * h10 / Q10) * h + (m1 * h11 / Q10) * h + p[i + 1] * 100 * h01) / Q10;
}

// The point curves by type (3 to 13 points) and smoothness: each a small function of its own, so
// that the dispatch is one table read and the straight curves need no spline registers.
typedef s32 (*point_curve_fn)(s32 x, const s8 *points);
static const point_curve_fn point_curves[6][2] = {
    {segments<3>, hermite<3>}, {segments<5>, hermite<5>}, {segments<7>, hermite<7>},
    {segments<9>, hermite<9>}, {segments<11>, hermite<11>}, {segments<13>, hermite<13>},
};

s32 CURVE_Evaluate(s32 value, const struct Curve *curve)
{
    unsigned type = curve->type;
    if (type == CURVE_NONE)
        return value;
    s32 x = clamp_chan(value);
    if (type - CURVE_3POINT <= CURVE_13POINT - CURVE_3POINT)
        return point_curves[type - CURVE_3POINT][curve->smooth](x, curve->points);
    s32 pivot = curve->points[0] * 100;
    s32 d;
    switch (type) {
    case CURVE_FIXED:
        return CHAN_MAX_VALUE;
    case CURVE_MIN_MAX:
        return x < pivot ? CHAN_MIN_VALUE : CHAN_MAX_VALUE;
    case CURVE_ZERO_MAX:
        return x < pivot ? 0 : CHAN_MAX_VALUE;
    case CURVE_GT_ZERO:
        d = 10000 - pivot;
        return d <= 0 || x < pivot ? 0 : (x - pivot) * 10000 / d;
    case CURVE_LT_ZERO:
        d = -pivot - 10000;
        return d >= 0 || x > pivot ? 0 : (pivot - x) * 10000 / d;
    case CURVE_ABSVAL:
        if (x < pivot) {
            d = -pivot - 10000;
            return d >= 0 ? 0 : (x - pivot) * 10000 / d;
        }
        d = 10000 - pivot;
        return d <= 0 ? 0 : (x - pivot) * 10000 / d;
    case CURVE_EXPO:
        return expo(x, curve);
    case CURVE_DEADBAND:
        return deadband(x, curve);
    default:
        return 0;
    }
}

const char *CURVE_GetName(char *buf, const struct Curve *curve)
{
    static const char names[CURVE_MAX][9] = {
        "1-to-1", "Fixed", "Min/Max", "Zero/Max", "> 0", "< 0", "ABSVAL", "EXPO %d", "Deadband",
        "3 Point", "5 Point", "7 Point", "9 Point", "11 Point", "13 Point",
    };
    if (curve->type >= CURVE_MAX)
        return "Unknown";
    if (curve->type == CURVE_EXPO) {
        tfp_snprintf(buf, 12, names[CURVE_EXPO], curve->points[0]);
        return buf;
    }
    return names[curve->type];
}

u8 CURVE_NumPoints(const struct Curve *curve)
{
    switch (curve->type) {
    case CURVE_MIN_MAX: case CURVE_ZERO_MAX: case CURVE_GT_ZERO: case CURVE_LT_ZERO: case CURVE_ABSVAL:
        return 1;
    case CURVE_EXPO: case CURVE_DEADBAND:
        return 2;
    case CURVE_3POINT: case CURVE_5POINT: case CURVE_7POINT:
    case CURVE_9POINT: case CURVE_11POINT: case CURVE_13POINT:
        return (u8)point_count(curve->type);
    default:
        return 0;
    }
}
