// Cost of one GUI_RefreshScreen of a full screen of widgets (a title, a scrollable list of labelled
// selectors, a bar graph and an XY graph), all marked dirty, and of a full redraw (GUI_DrawScreen).
// Run from the repository's top directory (it mounts filesystem/vezi7v for the theme and fonts).
// With "--callgrind" it instead builds the screen, warms up and makes exactly one measured refresh
// inside bench_measured_run, for bench/gui_callgrind.sh ("--callgrind FILE.png" also writes the screen).
#include <stdio.h>
#include <string.h>
#include <benchmark/benchmark.h>
#include "target.h"
#include "config/display.h"
#include "mixer/buttons.h"
#include "screen/lcd_string.h"
#include "gui/gui.h"
#include "emu/headless/headless.h"

#define ROWS 6

static struct {
    struct guiLabel title;
    struct guiScrollable list;
    struct guiLabel labels[ROWS];
    struct guiTextSelect values[ROWS];
    struct guiBarGraph bar;
    struct guiXYGraph graph;
    char text[ROWS][8];
    s32 bar_value;
} screen;

static const char *row_value(struct guiObject *obj, int dir, void *data)
{
    (void)obj;
    (void)dir;
    int i = (int)(intptr_t)data;
    snprintf(screen.text[i], sizeof(screen.text[i]), "%d%%", (i % 16) * 17 - 50);
    return screen.text[i];
}

static int make_row(int absrow, int relrow, int y, void *data)
{
    (void)data;
    static const char *const names[] = {"Scale", "Offset", "Curve", "Switch", "Trim", "Speed", "Limit"};
    GUI_CreateLabelBox(&screen.labels[relrow], 0, y, 30, 9, &Display.font[DEFAULT_FONT], NULL, NULL,
                       names[absrow % 7]);
    GUI_CreateTextSelectPlate(&screen.values[relrow], 31, y, 40, 9, &Display.font[TEXTSEL_FONT], NULL, row_value,
                              (void *)(intptr_t)relrow);
    return 1;
}

static s32 bar_value(void *data) { return *(s32 *)data; }
static s32 expo(s32 x, void *data)
{
    (void)data;
    return x * x / 100 * (x < 0 ? -1 : 1);
}

static bool build_screen(void)
{
    static bool mounted = false;     // FS_Mount enters the root, so only once
    HEADLESS_Reset();
    if (!mounted && !(mounted = FS_Mount())) {
        fprintf(stderr, "gui_bench: run it from the repository's top directory\n");
        return false;
    }
    FONT_Reset();
    CONFIG_ReadDisplay();
    BUTTON_Init();
    GUI_Reset();
    memset(&screen, 0, sizeof(screen));
    screen.bar_value = 2500;
    struct LabelDesc title = Display.font[TITLE_FONT];
    GUI_CreateLabelBox(&screen.title, 0, 0, 128, 9, &title, NULL, NULL, "Mixer: Ch1");
    GUI_CreateScrollable(&screen.list, 0, 10, 76, 54, 9, 10, make_row, NULL, NULL, NULL);
    GUI_CreateBarGraph(&screen.bar, 78, 12, 5, 50, -10000, 10000, BAR_VERTICAL, bar_value, &screen.bar_value);
    GUI_CreateXYGraph(&screen.graph, 86, 12, 40, 50, -100, -100, 100, 100, 50, 50, expo, NULL, NULL, NULL);
    GUI_SetSelected(&screen.values[1].header);
    GUI_DrawScreen();
    return true;
}

extern "C" __attribute__((noinline)) void bench_measured_run(void)
{
    GUI_RedrawAllObjects();
    GUI_RefreshScreen();
}

static void BM_RefreshAllDirty(benchmark::State &state)
{
    if (!build_screen()) {
        state.SkipWithError("no file-system root");
        return;
    }
    for (auto _ : state)
        bench_measured_run();
}
BENCHMARK(BM_RefreshAllDirty);

static void BM_DrawScreen(benchmark::State &state)
{
    if (!build_screen()) {
        state.SkipWithError("no file-system root");
        return;
    }
    for (auto _ : state)
        GUI_DrawScreen();
}
BENCHMARK(BM_DrawScreen);

static void BM_RefreshNothingDirty(benchmark::State &state)
{
    if (!build_screen()) {
        state.SkipWithError("no file-system root");
        return;
    }
    for (auto _ : state)
        GUI_RefreshScreen();
}
BENCHMARK(BM_RefreshNothingDirty);

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--callgrind") == 0) {
        if (!build_screen())
            return 1;
        for (int i = 0; i < 3; i++)
            GUI_DrawScreen();
        bench_measured_run();
        if (argc > 2)               // "--callgrind FILE.png" also writes the screen measured
            HEADLESS_WriteScreenPng(argv[2], 2);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
