// Cost of one slow-tick refresh of the main page (PAGE_MainEvent and GUI_RefreshScreen) of the bundled
// first model: once with nothing changed, once with every element's value changed.
// Run from the repository's top directory (it mounts filesystem/vezi7v).
// With "--callgrind same|changed" it builds the page, warms up and makes exactly one measured refresh
// inside bench_measured_run, for bench/main_page_callgrind.sh ("... FILE.png" also writes the screen).
#include <stdio.h>
#include <string.h>
#include <benchmark/benchmark.h>
#include "target.h"
#include "config/display.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/buttons.h"
#include "mixer/mixer.h"
#include "screen/lcd_string.h"
#include "services/telemetry.h"
#include "services/timer.h"
#include "gui/gui.h"
#include "pages/pages.h"
#include "emu/headless/headless.h"

static bool build_page(void)
{
    static bool mounted = false;     // FS_Mount enters the root, so only once
    HEADLESS_Reset();
    if (!mounted && !(mounted = FS_Mount())) {
        fprintf(stderr, "main_page_bench: run it from the repository's top directory\n");
        return false;
    }
    FONT_Reset();
    CONFIG_LoadTx();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(1);
    Transmitter.splash_delay = 0;
    MIXER_Init();
    TIMER_Init();
    TELEMETRY_Init();
    BUTTON_Init();
    GUI_Reset();
    MIXER_CalcChannels();
    PAGE_Init();
    GUI_DrawScreen();
    PAGE_Event();
    GUI_RefreshScreen();
    return true;
}

// Makes every element's shown value stale, so that the next refresh finds each one changed.
static void change_every_value(void)
{
    for (int i = 0; i < NUM_ELEMS; i++)
        pagemem.main_page.elem[i] = 0x7ffffff0;
    pagemem.main_page.battery = 0;
    HEADLESS_Advance(2100);         // the battery is read every 2 s
}

extern "C" __attribute__((noinline)) void bench_measured_run(void)
{
    PAGE_Event();
    GUI_RefreshScreen();
}

static void BM_RefreshNothingChanged(benchmark::State &state)
{
    if (!build_page()) {
        state.SkipWithError("no file-system root");
        return;
    }
    for (auto _ : state)
        bench_measured_run();
}
BENCHMARK(BM_RefreshNothingChanged);

static void BM_RefreshEveryValueChanged(benchmark::State &state)
{
    if (!build_page()) {
        state.SkipWithError("no file-system root");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < NUM_ELEMS; i++)
            pagemem.main_page.elem[i] = 0x7ffffff0;
        state.ResumeTiming();
        bench_measured_run();
    }
}
BENCHMARK(BM_RefreshEveryValueChanged);

int main(int argc, char **argv)
{
    if (argc > 2 && strcmp(argv[1], "--callgrind") == 0) {
        if (!build_page())
            return 1;
        for (int i = 0; i < 3; i++)
            bench_measured_run();
        if (strcmp(argv[2], "changed") == 0)
            change_every_value();
        bench_measured_run();
        if (argc > 3)               // "... FILE.png" also writes the screen measured
            HEADLESS_WriteScreenPng(argv[3], 2);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
