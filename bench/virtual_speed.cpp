// Virtual-time speed: seconds of firmware time per second of wall time, main loop idle on the
// bundled image (goal: at least 200x real time).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string>
#include <filesystem>
#include "emu/headless/headless.h"

namespace fs = std::filesystem;

static void BM_VirtualTime(benchmark::State &state)
{
    const u32 ms = 20000;
    std::string top = fs::temp_directory_path() / "kxbench_vt";
    fs::remove_all(top);
    fs::create_directories(top + "/filesystem");
    fs::copy(std::string(KX_BENCH_SOURCE_DIR) + "/filesystem/vezi7v", top + "/filesystem/vezi7v",
             fs::copy_options::recursive);
    std::string script = "wait " + std::to_string(ms) + "\n";
    FILE *null = fopen("/dev/null", "w");
    for (auto _ : state)
        HEADLESS_Run(script.c_str(), top.c_str(), null, stderr);
    fclose(null);
    state.counters["x_realtime"] = benchmark::Counter((double)ms / 1000.0 * (double)state.iterations(),
                                                      benchmark::Counter::kIsRate);
    fs::remove_all(top);
}
BENCHMARK(BM_VirtualTime)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
