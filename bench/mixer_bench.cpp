// Cost of one mixer run (MIXER_CalcChannels) on a model built to be hard, the same with 13 beeps that
// sound every run, a dense model of smooth curves, the full test model and an empty model. With
// "--callgrind hard|hard_beep|worst|full|empty" it instead sets the model up, warms up, and makes
// exactly one measured run inside bench_measured_run, for bench/mixer_callgrind.sh.
#include <stdio.h>
#include <string.h>
#include <benchmark/benchmark.h>
#include "config/model.h"
#include "config/tx.h"
#include "mixer/mixer.h"
#include "emu/emu.h"
#include "emu/headless/headless.h"
#include "../tests/mixer/test_mixer_model.h"

#define VIRT1_SOURCE NUM_SOURCE_VIRT_START
#define DEST_VIRT1 NUM_OUT_CHANNELS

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

// The hardest model the run has to cope with, stored in the order MIXER_SetMixers makes:
// - 103 mixers on Ch1..Ch13 read Virt1 at 90 % through 13-point straight curves, inside their last
//   segment, the one a search through the segments reaches last; mixer 104 makes Virt1 from the
//   throttle stick;
// - every mixer has apply_trim and a switch that is on through its inversion (!HOLD0);
// - every mux type appears on every channel; the beep mixers stay silent (their level is far off);
// - six trims each with a set switch (SW A / SW B, not fitted) whose six positions are all off;
// - Ch14..Ch16 are the cyclic outputs of the 140 swash with every inversion;
// - the trainer input is in channel mode with its switch on and a map that names no channel;
// - every limit step on all 16 channels, with a safety switch that is set but off.
// With beeps, mixer 2 of each of Ch1..Ch13 is a beep whose level lies between the channel's value at
// that point (high) and its final value of the run before (low, made by the channel's last mixer),
// so all 13 sound in every run.
static void setup_hard_model(bool beeps)
{
    setup_common();
    Transmitter.ignore_src = 0x3Fu << INP_SWA0;     // SW A and SW B not fitted: their positions are off
    gui.switches[EMU_SW_HOLD] = 1;                  // HOLD1 on, HOLD0 off
    for (int i = 0; i < EMU_NUM_ANALOG; i++)
        gui.analog[i] = 10;
    static const u8 muxes[] = {MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP, MUX_REPLACE};
    const int channel_mixers = 103;
    int slot = 0;
    for (int i = 0; i < channel_mixers; i++) {
        int dest = i * 13 / channel_mixers;
        int j = i - (dest * channel_mixers + 12) / 13;   // position within the channel
        int last = (i + 1) * 13 / channel_mixers != dest;
        struct Mixer *m = &Model.mixers[slot++];
        m->dest = (u8)dest;
        m->src = VIRT1_SOURCE;
        m->sw = INP_HOLD0 | SRC_INV_MASK;
        m->scalar = 90;
        m->curve.type = CURVE_13POINT;
        u8 mux = j == 0 ? (u8)MUX_REPLACE : muxes[(j - 1 + dest) % 7];
        s8 level = (s8)(10 + (j * 7 + dest) % 50);  // a value the channel stays near
        if (mux == MUX_BEEP)
            level = -100;                           // far below anything the channel reaches
        if (beeps) {
            if (j == 1)
                mux = MUX_BEEP, level = 0;          // between the high start and the low end
            else if (j == 0)
                level = 80;
            else if (last)
                mux = MUX_REPLACE, level = -60;
            else if (mux == MUX_BEEP)
                mux = MUX_MAX;
        }
        for (int p = 0; p < MAX_POINTS; p++)
            m->curve.points[p] = level;
        m->curve.points[MAX_POINTS - 2] = (s8)(level - 3);  // a slope in the last segment
        m->offset = 0;
        m->flags = (u8)(mux | MIXER_APPLY_TRIM);
    }
    struct Mixer *v = &Model.mixers[slot++];
    v->dest = DEST_VIRT1;
    v->src = INP_THROTTLE;
    v->scalar = 90;
    v->flags = MUX_REPLACE | MIXER_APPLY_TRIM;
    for (int d = 0; d < 13; d++)
        Model.templates[d] = MIXERTEMPLATE_COMPLEX;
    Model.templates[DEST_VIRT1] = MIXERTEMPLATE_COMPLEX;
    Model.templates[13] = MIXERTEMPLATE_CYC1;
    Model.templates[14] = MIXERTEMPLATE_CYC2;
    Model.templates[15] = MIXERTEMPLATE_CYC3;
    Model.swash_type = SWASH_TYPE_140;
    Model.swash_invert = 7;
    for (int t = 0; t < NUM_TRIMS; t++) {
        Model.trims[t].src = (u8)(t < 4 ? 1 + t : NUM_SOURCE_OUT_START + t);
        Model.trims[t].sw = INP_SWA0;
        Model.trims[t].step = 10;
        Model.trims[t].value[0] = (s8)(t - 2);
    }
    Model.ppmin_mode = PPM_IN_TRAIN1;
    Model.train_sw = INP_HOLD1;
    for (int p = 0; p < NUM_PPM_IN; p++)
        Model.ppm_map[p] = -1;
    for (int c = 0; c < NUM_OUT_CHANNELS; c++) {
        struct Limit *l = &Model.limits[c];
        l->flags = CH_REVERSE;
        l->safetysw = INP_HOLD0;
        l->safetyval = 10;
        l->scalar = 95;
        l->scalar_neg = 110;
        l->subtrim = 25;
        l->speed = 40;
        l->max = 140;
        l->min = 130;
    }
    MIXER_SetMixers(NULL, 0);
}

static void setup_hard(void) { setup_hard_model(false); }
static void setup_hard_beep(void) { setup_hard_model(true); }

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
static void BM_MixerHard(benchmark::State &state) { run_bench(state, setup_hard); }
static void BM_MixerHardBeep(benchmark::State &state) { run_bench(state, setup_hard_beep); }
static void BM_MixerEmpty(benchmark::State &state) { run_bench(state, setup_empty); }
BENCHMARK(BM_MixerEmpty);
BENCHMARK(BM_MixerFull);
BENCHMARK(BM_MixerWorst);
BENCHMARK(BM_MixerHard);
BENCHMARK(BM_MixerHardBeep);

// The one run callgrind counts (--toggle-collect=bench_measured_run).
extern "C" __attribute__((noinline)) void bench_measured_run(void)
{
    MIXER_CalcChannels();
}

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--callgrind") == 0) {
        if (strcmp(argv[2], "hard") == 0)
            setup_hard();
        else if (strcmp(argv[2], "hard_beep") == 0)
            setup_hard_beep();
        else if (strcmp(argv[2], "worst") == 0)
            setup_worst();
        else if (strcmp(argv[2], "full") == 0)
            setup_full();
        else
            setup_empty();
        for (int i = 0; i < 10; i++)
            MIXER_CalcChannels();
        int tones = HEADLESS_ToneCount();
        bench_measured_run();
        // The beeps of the measured run, so a change of the model cannot silently change the case.
        fprintf(stderr, "beeps in the measured run: %d\n", HEADLESS_ToneCount() - tones);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
