// Cost of one curve evaluation per curve type, swept over the whole input range. The mixer runs
// up to 104 of them every 5 ms inside the timer handler; compare each type with "1-to-1" of the
// same run (the ratio is what stays stable on a shared machine).
#include <string.h>
#include <benchmark/benchmark.h>
#include "mixer/curves.h"

static void curve_type(benchmark::State &state)
{
    struct Curve c;
    memset(&c, 0, sizeof(c));
    c.type = (u8)(state.range(0) & 0x7F);
    c.smooth = state.range(1) != 0;
    static const s8 points[MAX_POINTS] = {-100, -80, -55, -30, -12, -3, 0, 4, 15, 35, 60, 85, 100};
    memcpy(c.points, points, sizeof(points));
    if (c.type == CURVE_EXPO || c.type == CURVE_DEADBAND) {
        c.points[0] = 40;
        c.points[1] = 60;
    }
    s32 x = -10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CURVE_Evaluate(x, &c));
        x = x >= 10000 ? -10000 : x + 37;
    }
}
BENCHMARK(curve_type)
    ->ArgNames({"type", "smooth"})
    ->Args({CURVE_NONE, 0})
    ->Args({CURVE_MIN_MAX, 0})
    ->Args({CURVE_ABSVAL, 0})
    ->Args({CURVE_EXPO, 0})
    ->Args({CURVE_DEADBAND, 0})
    ->Args({CURVE_3POINT, 0})
    ->Args({CURVE_13POINT, 0})
    ->Args({CURVE_3POINT, 1})
    ->Args({CURVE_13POINT, 1});

BENCHMARK_MAIN();
