// Cost of one mixer run (MIXER_CalcChannels) on a worst-case model, on the full test model and on an
// empty model. With "--callgrind worst|full|empty" it instead sets the model up, warms up, and makes
// exactly one measured run inside bench_measured_run, for bench/mixer_callgrind.sh.
#include <string.h>
#include <benchmark/benchmark.h>
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "../tests/mixer/test_mixer_model.h"

static void setup_common(void)
{
    HEADLESS_Reset();
    CONFIG_ClearModel();
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.mode = 2;
    Transmitter.volume = 10;
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        gui.analog[i] = 7;
    MIXER_Init();
}

// Every slot used, each mixer on, with the dearest curve (13 points, smooth), a switch, a trim
// and a mux that does work; every channel with every limit step, trims on all sticks, the swash.
static void setup_worst(void)
{
    setup_common();
    static const u8 muxes[] = {MUX_ADD, MUX_MULTIPLY, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP};
    for (int i = 0; i < NUM_MIXERS; i++) {
        struct Mixer *m = &Model.mixers[i];
        m->dest = (u8)(i * NUM_CHANNELS / NUM_MIXERS);
        m->src = (u8)(1 + i % 4) | (i % 3 == 0 ? SRC_INV_MASK : 0);
        m->sw = INP_HOLD0;
        m->scalar = 90;
        m->offset = 3;
        m->curve.type = CURVE_13POINT;
        m->curve.smooth = 1;
        for (int p = 0; p < MAX_POINTS; p++)
            m->curve.points[p] = (s8)(p * 15 - 90 + (i % 7));
        m->flags = (u8)(((i * NUM_CHANNELS / NUM_MIXERS) != ((i - 1) * NUM_CHANNELS / NUM_MIXERS)
                             ? (u8)MUX_REPLACE : muxes[i % 6]) | MIXER_APPLY_TRIM);
    }
    for (int d = 0; d < NUM_CHANNELS; d++)
        Model.templates[d] = MIXERTEMPLATE_COMPLEX;
    Model.templates[15] = MIXERTEMPLATE_CYC1;
    Model.swash_type = SWASH_TYPE_120;
    for (int t = 0; t < NUM_TRIMS; t++) {
        Model.trims[t].src = (u8)(t < 4 ? 1 + t : NUM_SOURCE_OUT_START + t);
        Model.trims[t].sw = INP_SWA0;
        Model.trims[t].value[0] = 5;
    }
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        struct Limit *l = &Model.limits[c];
        l->flags = CH_REVERSE;
        l->safetysw = INP_HOLD1;
        l->safetyval = 10;
        l->scalar_neg = 110;
        l->subtrim = 25;
        l->speed = 40;
    }
}

static void setup_full(void)
{
    setup_common();
    build_full_model();
}

static void setup_empty(void)
{
    setup_common();
}

static void run_bench(benchmark::State &state, void (*setup)(void))
{
    setup();
    for (auto _ : state) {
        MIXER_CalcChannels();
        benchmark::DoNotOptimize(Channels[0]);
    }
}

static void BM_MixerWorst(benchmark::State &state) { run_bench(state, setup_worst); }
static void BM_MixerFull(benchmark::State &state) { run_bench(state, setup_full); }
static void BM_MixerEmpty(benchmark::State &state) { run_bench(state, setup_empty); }
BENCHMARK(BM_MixerEmpty);
BENCHMARK(BM_MixerFull);
BENCHMARK(BM_MixerWorst);

// The one run callgrind counts (--toggle-collect=bench_measured_run).
extern "C" __attribute__((noinline)) void bench_measured_run(void)
{
    MIXER_CalcChannels();
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--callgrind") == 0) {
        if (strcmp(argv[2], "worst") == 0)
            setup_worst();
        else if (strcmp(argv[2], "full") == 0)
            setup_full();
        else
            setup_empty();
        for (int i = 0; i < 10; i++)
            MIXER_CalcChannels();
        bench_measured_run();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
