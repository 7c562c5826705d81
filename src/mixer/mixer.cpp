// The mixer engine: inputs, the model's mixers, the swash-plate outputs and the channel pipeline.
// MIXER_CalcChannels runs in the 1 ms timer handler (every 5 ms): nothing here allocates, locks or
// prints. The editing functions run on the main thread and may be preempted by a run at any point.
#include <string.h>
#include <atomic>
#include "mixer/mixer.h"
#include "mixer/inputs.h"
#include "mixer/curves.h"
#include "mixer/trim_value.h"
#include "config/model.h"
#include "config/tx.h"
#include "target.h"

volatile s32 Channels[NUM_OUT_CHANNELS];
volatile s32 ppmChannels[NUM_PPM_IN];
volatile u8 ppmSync;

// Source values by source index: 1..14 inputs by control function, 15..30 channel mixer results,
// 31..40 virtual channels, 41..48 PPM inputs. Index 0 stays 0. The entries past 48 up to the
// largest 7-bit source number are never written and stay 0, so the run can read any source byte
// without a range check.
#define RAW_SIZE 128
static s32 raw[RAW_SIZE];

#define RAW_OUT(dest) (NUM_SOURCE_OUT_START + (dest))

// Trim value of each source for the run in progress, built once per run so that each mixer's
// apply_trim is a table read instead of a search through the trims.
static s32 run_trim[RAW_SIZE];
static u8 run_trim_src[NUM_TRIMS];

// The beep latch of each mixer slot, and one for a mixer applied from outside the model's list.
// Run-time state: kept out of Model, so sounding a beep never makes the model look edited.
static u8 beep_latch[NUM_MIXERS];
static u8 outside_latch;

// Edits of the mixer list work in place in Model.mixers. A run that preempts one would see a list
// half made, so while an edit is under way the run leaves the mixer results of the previous run as
// they are (the rest of the pipeline runs as usual) and the next run takes the finished list.
static volatile u8 list_busy;

// Keeps the compiler from moving the list's stores across the marks of an edit.
static void list_mark(u8 busy)
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    list_busy = busy;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

static inline s32 clamp16(s32 v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

// The value of a source byte, negated when it is inverted (in wrapping arithmetic, so no value can
// overflow); values holds NUM_SOURCES entries when CHECKED, else RAW_SIZE.
template <bool CHECKED>
static inline s32 source_value(const s32 *values, unsigned src)
{
    unsigned idx = SRC_NUM(src);
    if (CHECKED && idx >= NUM_SOURCES)
        return 0;
    u32 neg = 0u - (u32)SRC_IS_INV(src);
    return (s32)(((u32)values[idx] ^ neg) - neg);
}

// A mixer's switch: source 0 is always on, any other is on when its (inverted) value is positive.
template <bool CHECKED>
static inline int switch_is_on(const s32 *values, unsigned sw)
{
    return sw == 0 || source_value<CHECKED>(values, sw) > 0;
}

// The stick mode mapping of inputs 1..4; every other number maps to itself.
static inline unsigned map_channel(unsigned mode, unsigned channel)
{
    switch (mode) {
    case 2:
        return channel == 2 ? 3 : channel == 3 ? 2 : channel;
    case 3:
        return channel == 1 ? 4 : channel == 4 ? 1 : channel;
    case 4:
        switch (channel) {
        case 1: return 4;
        case 4: return 1;
        case 2: return 3;
        case 3: return 2;
        default: return channel;
        }
    default:
        return channel;
    }
}

// The trim of each source for this run, as MIXER_TrimOfSource gives it.
static void build_run_trims(void)
{
    for (unsigned i = 0; i < NUM_TRIMS; i++)
        run_trim[run_trim_src[i]] = 0;
    unsigned mode = Transmitter.mode;
    for (unsigned i = NUM_TRIMS; i-- > 0;) {
        // Backwards, so the first trim on a source wins.
        struct Trim *t = &Model.trims[i];
        unsigned src = map_channel(mode, t->src);
        if (src >= NUM_SOURCES || src == 0) {
            run_trim_src[i] = 0;
            continue;
        }
        run_trim_src[i] = (u8)src;
        run_trim[src] = trim_weighted(t, *trim_entry(t, raw));
    }
    run_trim[0] = 0;
}

void MIXER_Init(void)
{
    memset(raw, 0, sizeof(raw));
    memset(run_trim, 0, sizeof(run_trim));
    memset(run_trim_src, 0, sizeof(run_trim_src));
    memset(beep_latch, 0, sizeof(beep_latch));
    outside_latch = 0;
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++)
        Channels[i] = 0;
}

unsigned MIXER_MapChannel(unsigned channel)
{
    return map_channel(Transmitter.mode, channel);
}

// Whether the trainer input's switch is on (it is a plain source index here).
static inline int trainer_on(void)
{
    unsigned sw = Model.train_sw;
    return sw != 0 && sw < NUM_SOURCES && raw[sw] > 0;
}

// The trainer input overrides a stick or a channel while its switch is on and a PPM map entry
// names it; returns the first PPM channel that does, or -1.
static int trainer_override(unsigned what)
{
    if (!trainer_on())
        return -1;
    for (int p = 0; p < NUM_PPM_IN; p++)
        if (Model.ppm_map[p] == (int)what)
            return p;
    return -1;
}

void MIXER_UpdateRawInputs(void)
{
    unsigned mode = Model.ppmin_mode;
    unsigned stick_mode = Transmitter.mode;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        if (mode == PPM_IN_TRAIN2) {
            int p = trainer_override(i);
            if (p >= 0) {
                if (ppmSync)
                    raw[i] = ppmChannels[p];
                continue;
            }
        }
        raw[i] = CHAN_ReadInput((int)(i <= NUM_STICKS ? map_channel(stick_mode, i) : i));
    }
    if (mode == PPM_IN_SOURCE && ppmSync) {
        unsigned n = Model.num_ppmin_channels;
        if (n > NUM_PPM_IN)
            n = NUM_PPM_IN;
        for (unsigned k = 0; k < n; k++)
            raw[NUM_SOURCE_PPM_START + k] = ppmChannels[k];
    }
}

// One mixer whose source is set, whose destination is valid and whose switch is on. IN_RUN: values
// is the run's own array (RAW_SIZE entries) and trims come from the run's table; otherwise values
// has NUM_SOURCES entries and trims are looked up.
template <bool IN_RUN>
static inline __attribute__((always_inline)) void apply_mixer(const struct Mixer *m, unsigned dest, u8 *latch,
                                                              s32 *values, const s32 *orig)
{
    s32 v = source_value<!IN_RUN>(values, m->src);
    if (m->curve.type != CURVE_NONE)
        v = CURVE_Evaluate(v, &m->curve);
    v = v * m->scalar / 100 + m->offset * CHAN_MULTIPLIER;

    s32 *out = &values[RAW_OUT(dest)];
    s32 d = *out;
    s32 r;
    switch (MIXER_MUX(m)) {
    case MUX_MULTIPLY:
        r = (s32)((s64)d * v / CHAN_MAX_VALUE);
        break;
    case MUX_ADD:
        r = d + v;
        break;
    case MUX_MAX:
        r = d > v ? d : v;
        break;
    case MUX_MIN:
        r = d < v ? d : v;
        break;
    case MUX_DELAY: {
        s32 pct = (v < 0 ? -v : v) / 100;
        r = d;
        if (pct != 0 && orig) {
            // Slew limit: |v| % gives a full 200 % travel in about |v| / 10 seconds.
            s32 rate = 1000 / pct;
            s32 o = *orig;
            if (d - o > rate)
                r = o + rate;
            else if (d - o < -rate)
                r = o - rate;
        }
        break;
    }
    case MUX_BEEP:
        r = d;
        if (orig) {
            s32 o = *orig;
            s32 diff = v - d;
            if (diff > 100 || diff < -100)
                *latch = 0;
            if (!*latch && ((o < v && v < d) || (o > v && v > d) || (diff >= -10 && diff <= 10))) {
                *latch = 1;
                SOUND_SetFrequency(3951, Transmitter.volume * 10);
                SOUND_StartWithoutVibrating(100, NULL);
            }
        }
        break;
    default:    // replace, and the unused mux values 7..15
        r = v;
        break;
    }
    if (m->flags & MIXER_APPLY_TRIM) {
        s32 t = IN_RUN ? run_trim[SRC_NUM(m->src)] : MIXER_TrimOfSource(SRC_NUM(m->src));
        r = SRC_IS_INV(m->src) ? r - t : r + t;
    }
    *out = clamp16(r);
}

int MIXER_ApplyMixer(struct Mixer *mixer, s32 *values, const s32 *orig)
{
    if (mixer->src == 0 || mixer->dest >= NUM_CHANNELS || !switch_is_on<true>(values, mixer->sw))
        return 0;
    uintptr_t at = (uintptr_t)mixer, first = (uintptr_t)Model.mixers;
    u8 *latch = at >= first && at < first + sizeof(Model.mixers)
                    ? &beep_latch[(at - first) / sizeof(*mixer)] : &outside_latch;
    apply_mixer<false>(mixer, mixer->dest, latch, values, orig);
    return 1;
}

template <bool IN_RUN>
static void eval_mixers(s32 *values)
{
    s32 orig[NUM_CHANNELS];
    memcpy(orig, &values[NUM_SOURCE_OUT_START], sizeof(orig));
    const struct Mixer *m = Model.mixers;
    for (unsigned i = 0; i < NUM_MIXERS; i++, m++) {
        if (m->src == 0)
            break;
        unsigned dest = m->dest;
        if (dest >= NUM_CHANNELS || !switch_is_on<!IN_RUN>(values, m->sw))
            continue;
        apply_mixer<IN_RUN>(m, dest, &beep_latch[i], values, &orig[dest]);
    }
}

void MIXER_EvalMixers(s32 *values)
{
    eval_mixers<false>(values);
}

// Swash-plate outputs 1..3 from virtual channels 1..3 (aileron, elevator, collective).
static void calc_cyclic(s32 cyc[3])
{
    const s32 *virt = &raw[NUM_SOURCE_VIRT_START];
    if (Model.swash_type == SWASH_TYPE_NONE) {
        cyc[0] = virt[0];
        cyc[1] = virt[1];
        cyc[2] = virt[2];
        return;
    }
    s32 ail = virt[0], ele = virt[1], col = virt[2];
    if (Model.swash_invert & 0x01)
        ele = -ele;
    if (Model.swash_invert & 0x02)
        ail = -ail;
    if (Model.swash_invert & 0x04)
        col = -col;
    ail = ail * Model.swashmix[0] / 100;
    ele = ele * Model.swashmix[1] / 100;
    col = col * Model.swashmix[2] / 100;
    switch (Model.swash_type) {
    case SWASH_TYPE_120:
        cyc[0] = col - ele;
        cyc[1] = ele / 2 + col + ail;
        cyc[2] = ele / 2 + col - ail;
        break;
    case SWASH_TYPE_120X:
        cyc[0] = col - ail;
        cyc[1] = ail / 2 + col + ele;
        cyc[2] = ail / 2 + col - ele;
        break;
    case SWASH_TYPE_140:
        cyc[0] = col - ele;
        cyc[1] = ele + col + ail;
        cyc[2] = ele + col - ail;
        break;
    case SWASH_TYPE_90:
        cyc[0] = col - ele;
        cyc[1] = ail + col;
        cyc[2] = col - ail;
        break;
    default:
        cyc[0] = cyc[1] = cyc[2] = 0;
        break;
    }
}

// The channel pipeline. IN_RUN: values is the run's array and trims come from the run's table.
template <bool IN_RUN>
static inline __attribute__((always_inline)) s32 apply_limits(unsigned ch, const struct Limit *limit,
    const s32 *values, const volatile s32 *previous, unsigned flags);

void MIXER_CalcChannels(void)
{
    MIXER_UpdateRawInputs();
    build_run_trims();
    if (!list_busy)
        eval_mixers<true>(raw);

    s32 cyc[3];
    int have_cyc = 0;
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) {
        unsigned t = Model.templates[i];
        if (t < MIXERTEMPLATE_CYC1 || t > MIXERTEMPLATE_CYC3)
            continue;
        if (!have_cyc) {
            calc_cyclic(cyc);
            have_cyc = 1;
        }
        // Stored as they are: the channel pipeline's limits (or its 16-bit clamp) hold them.
        raw[RAW_OUT(i)] = cyc[t - MIXERTEMPLATE_CYC1];
    }

    // The outputs, as MIXER_GetChannel gives them with every step: the channels that the trainer
    // input takes over (channel mode, switch on, named by the map) are found once for the run.
    u32 trained = 0;
    if (Model.ppmin_mode == PPM_IN_TRAIN1 && trainer_on()) {
        for (unsigned p = 0; p < NUM_PPM_IN; p++) {
            s8 ch = Model.ppm_map[p];
            if (ch >= 0 && ch < NUM_OUT_CHANNELS)
                trained |= 1u << ch;
        }
    }
    for (unsigned i = 0; i < NUM_OUT_CHANNELS; i++) {
        if (trained & (1u << i)) {
            int p = trainer_override(i);
            Channels[i] = ppmSync ? ppmChannels[p] : Channels[i];
        } else {
            Channels[i] = apply_limits<true>(i, &Model.limits[i], raw, Channels, APPLY_ALL);
        }
    }
}

s32 MIXER_GetChannel(unsigned channel, unsigned flags)
{
    if (channel >= NUM_CHANNELS)
        return 0;
    if (Model.ppmin_mode == PPM_IN_TRAIN1 && channel < NUM_OUT_CHANNELS) {
        int p = trainer_override(channel);
        if (p >= 0)
            return ppmSync ? ppmChannels[p] : Channels[channel];
    }
    const struct Limit *limit = channel < NUM_OUT_CHANNELS ? &Model.limits[channel] : NULL;
    return apply_limits<false>(channel, limit, raw, Channels, flags);
}

s32 MIXER_GetSourceVal(unsigned idx, unsigned flags)
{
    if (idx >= NUM_SOURCES)
        return 0;
    if (idx >= NUM_SOURCE_OUT_START && idx < NUM_SOURCE_PPM_START)
        return MIXER_GetChannel(idx - NUM_SOURCE_OUT_START, flags);
    return raw[idx];
}

unsigned MIXER_SourceAsBoolean(unsigned src)
{
    if (SRC_NUM(src) == 0)
        return 0;
    s32 v = MIXER_GetSourceVal(SRC_NUM(src), APPLY_SAFETY);
    if (SRC_IS_INV(src))
        v = -v;
    return v + 10000 > 1000;
}

s32 *MIXER_GetInputs(void)
{
    return raw;
}

unsigned MIXER_GetCachedInputs(s32 *cache, unsigned threshold)
{
    unsigned changed = 0;
    for (unsigned i = 1; i <= NUM_INPUTS; i++) {
        s32 diff = raw[i] - cache[i];
        if ((unsigned)(diff < 0 ? -diff : diff) > threshold) {
            cache[i] = raw[i];
            changed = 1;
        }
    }
    return changed;
}

// ---- The channel pipeline ----

template <bool IN_RUN>
static inline __attribute__((always_inline)) s32 apply_limits(unsigned ch, const struct Limit *limit,
    const s32 *values, const volatile s32 *previous, unsigned flags)
{
    if (ch >= NUM_CHANNELS)
        return 0;
    s32 v = values[RAW_OUT(ch)] + (IN_RUN ? run_trim[RAW_OUT(ch)] : MIXER_TrimOfSource(RAW_OUT(ch)));
    if (ch >= NUM_OUT_CHANNELS || !limit)
        return v;

    int safety = 0;
    if ((flags & APPLY_SAFETY) && limit->safetysw && source_value<!IN_RUN>(values, limit->safetysw) > 0) {
        v = limit->safetyval * CHAN_MULTIPLIER;
        safety = 1;
    }
    if (flags & APPLY_SCALAR) {
        s32 s = (v < 0 && limit->scalar_neg) ? limit->scalar_neg : limit->scalar;
        v = v * s / 100;
    }
    if ((flags & APPLY_REVERSE) && (limit->flags & CH_REVERSE))
        v = -v;
    if (flags & APPLY_SUBTRIM)
        v += limit->subtrim * CHAN_MULTIPLIER / 10;
    if ((flags & APPLY_SPEED) && !safety && previous && limit->speed) {
        // The largest change per 5 ms run.
        s32 step = ((limit->speed * 10000) / 60 * 5) / 100;
        s32 o = previous[ch];
        if (v - o > step)
            v = o + step;
        else if (v - o < -step)
            v = o - step;
    }
    if (flags & APPLY_LIMIT) {
        s32 hi = limit->max * CHAN_MULTIPLIER, lo = -(s32)limit->min * CHAN_MULTIPLIER;
        v = v > hi ? hi : v < lo ? lo : v;
    } else {
        v = clamp16(v);
    }
    return v;
}

s32 MIXER_ApplyLimits(unsigned ch, const struct Limit *limit, const s32 *values,
                      const volatile s32 *previous, unsigned flags)
{
    return apply_limits<false>(ch, limit, values, previous, flags);
}

void MIXER_GetLimit(unsigned ch, struct Limit *limit)
{
    if (ch < NUM_OUT_CHANNELS)
        *limit = Model.limits[ch];
    else
        memset(limit, 0, sizeof(*limit));
}

void MIXER_SetLimit(unsigned ch, const struct Limit *limit)
{
    if (ch < NUM_OUT_CHANNELS)
        Model.limits[ch] = *limit;
}

// ---- Editing ----

struct Mixer *MIXER_GetAllMixers(void)
{
    return Model.mixers;
}

int MIXER_GetMixers(int ch, struct Mixer *mixers, int count)
{
    int n = 0;
    for (unsigned i = 0; i < NUM_MIXERS && n < count; i++) {
        const struct Mixer *m = &Model.mixers[i];
        if (m->src && m->dest == ch)
            mixers[n++] = *m;
    }
    return n;
}

// Whether a mixer may stay in the list: it has a source, a valid destination, and that
// destination's template still uses mixers.
static int mixer_is_kept(const struct Mixer *m)
{
    if (m->src == 0 || m->dest >= NUM_CHANNELS)
        return 0;
    unsigned t = Model.templates[m->dest];
    return t != MIXERTEMPLATE_NONE && (t < MIXERTEMPLATE_CYC1 || t > MIXERTEMPLATE_CYC3);
}

// Moves the mixer of slot from to slot to (to <= from), shifting the ones between up by one; the
// beep latches move with their mixers.
static void move_mixer(unsigned from, unsigned to)
{
    struct Mixer m = Model.mixers[from];
    u8 latch = beep_latch[from];
    memmove(&Model.mixers[to + 1], &Model.mixers[to], sizeof(m) * (from - to));
    memmove(&beep_latch[to + 1], &beep_latch[to], from - to);
    Model.mixers[to] = m;
    beep_latch[to] = latch;
}

// Packs the first n slots in order, dropping the mixers that drop() picks, and clears the slots
// after the ones kept; returns how many are kept.
template <typename Drop>
static unsigned compact_mixers(unsigned n, Drop drop)
{
    unsigned k = 0;
    for (unsigned i = 0; i < n; i++) {
        if (drop(&Model.mixers[i]))
            continue;
        Model.mixers[k] = Model.mixers[i];
        beep_latch[k++] = beep_latch[i];
    }
    memset(&Model.mixers[k], 0, sizeof(Model.mixers[0]) * (NUM_MIXERS - k));
    memset(&beep_latch[k], 0, NUM_MIXERS - k);
    return k;
}

// Orders the first n slots by destination, keeping the order within each destination.
static void sort_mixers(unsigned n)
{
    for (unsigned i = 1; i < n; i++) {
        unsigned j = i;
        while (j > 0 && Model.mixers[j - 1].dest > Model.mixers[i].dest)
            j--;
        if (j != i)
            move_mixer(i, j);
    }
}

// The slots in use: the list ends at the first free slot.
static unsigned used_mixers(void)
{
    unsigned n = 0;
    while (n < NUM_MIXERS && Model.mixers[n].src)
        n++;
    return n;
}

int MIXER_SetMixers(const struct Mixer *mixers, int count)
{
    if (count < 0 || (count > 0 && !mixers))
        return 0;
    int dest = -1;
    if (count > 0) {
        dest = mixers[0].dest;
        int others = 0;
        for (unsigned i = 0; i < NUM_MIXERS; i++)
            if (Model.mixers[i].src && Model.mixers[i].dest != dest)
                others++;
        if (count + others > NUM_MIXERS)
            return 0;
    }
    list_mark(1);
    // The kept mixers, then the given ones; the check above leaves room for all of them.
    unsigned n = compact_mixers(NUM_MIXERS, [dest](const struct Mixer *m) {
        return m->dest == dest || !mixer_is_kept(m);
    });
    for (int i = 0; i < count; i++) {
        struct Mixer m = mixers[i];
        if (m.src == 0 && m.curve.type == CURVE_FIXED)
            m.src = 1;
        if (m.src == 0 || m.dest >= NUM_CHANNELS)
            continue;
        if (Model.templates[m.dest] != MIXERTEMPLATE_COMPLEX)
            m.flags |= MIXER_APPLY_TRIM;
        beep_latch[n] = 0;
        Model.mixers[n++] = m;
    }
    sort_mixers(n);
    list_mark(0);
    return 1;
}

// Marks a mixer's new destination while the reorder is under way; the old destinations are below.
#define REORDER_MARK 0x80
#define REORDER_DROP 0xFF

void MIXER_ReorderChannels(const u8 *list)
{
    struct Limit limits[NUM_OUT_CHANNELS];
    u8 templates[NUM_CHANNELS];
    u8 from[NUM_CHANNELS];
    u8 keep[NUM_CHANNELS];      // mixers output j gets: its source's, cut where the list is full
    u8 count[NUM_CHANNELS] = {0};
    list_mark(1);
    unsigned n = used_mixers();
    sort_mixers(n);
    for (unsigned i = 0; i < n; i++)
        if (Model.mixers[i].dest < NUM_CHANNELS)
            count[Model.mixers[i].dest]++;
    unsigned total = 0;
    for (unsigned j = 0; j < NUM_CHANNELS; j++) {
        unsigned f = list[j] ? list[j] - 1u : j;
        from[j] = (u8)(f < NUM_CHANNELS ? f : j);
        unsigned room = NUM_MIXERS - total;
        keep[j] = (u8)(count[from[j]] < room ? count[from[j]] : room);
        total += keep[j];
        if (j < NUM_OUT_CHANNELS) {
            if (from[j] < NUM_OUT_CHANNELS) {
                limits[j] = Model.limits[from[j]];
            } else {
                memset(&limits[j], 0, sizeof(limits[j]));
                MIXER_SetDefaultLimit(&limits[j]);
            }
        }
        templates[j] = Model.templates[from[j]];
    }
    // Each channel's mixers go to the first output that takes them; any later output that takes
    // them too gets copies, made below from the moved originals.
    u8 first[NUM_CHANNELS];
    memset(first, REORDER_DROP, sizeof(first));
    for (unsigned j = 0; j < NUM_CHANNELS; j++)
        if (first[from[j]] == REORDER_DROP)
            first[from[j]] = (u8)j;
    for (unsigned d = 0; d < NUM_CHANNELS; d++) {
        unsigned seen = 0;
        for (unsigned i = 0; i < n; i++) {
            struct Mixer *m = &Model.mixers[i];
            if (m->dest != d)
                continue;
            m->dest = first[d] != REORDER_DROP && seen++ < keep[first[d]] ? (u8)(REORDER_MARK | first[d])
                                                                           : (u8)REORDER_DROP;
        }
    }
    for (unsigned i = 0; i < n; i++)
        if (!(Model.mixers[i].dest & REORDER_MARK))
            Model.mixers[i].dest = REORDER_DROP;    // beyond the outputs: no output takes it
    n = compact_mixers(n, [](const struct Mixer *m) { return m->dest == REORDER_DROP; });
    unsigned moved = n;
    for (unsigned j = 0; j < NUM_CHANNELS; j++) {
        if (first[from[j]] == j)
            continue;
        unsigned made = 0;
        for (unsigned i = 0; i < moved && made < keep[j]; i++) {
            if (Model.mixers[i].dest != (REORDER_MARK | first[from[j]]))
                continue;
            Model.mixers[n] = Model.mixers[i];
            Model.mixers[n].dest = (u8)(REORDER_MARK | j);
            beep_latch[n++] = 0;
            made++;
        }
    }
    for (unsigned i = 0; i < n; i++)
        Model.mixers[i].dest &= (u8)~REORDER_MARK;
    sort_mixers(n);
    memcpy(Model.limits, limits, sizeof(Model.limits));
    memcpy(Model.templates, templates, sizeof(Model.templates));
    list_mark(0);
    MIXER_SetMixers(NULL, 0);
}

void MIXER_InitMixer(struct Mixer *mixer, unsigned ch)
{
    mixer->src = (u8)(ch + 1);
    mixer->dest = (u8)ch;
    mixer->scalar = 100;
    mixer->offset = 0;
    mixer->sw = 0;
    mixer->curve.type = CURVE_EXPO;
    memset(mixer->curve.points, 0, sizeof(mixer->curve.points));
}

unsigned MIXER_GetTemplate(unsigned ch)
{
    return ch < NUM_CHANNELS ? Model.templates[ch] : 0;
}

void MIXER_SetTemplate(unsigned ch, unsigned value)
{
    if (ch < NUM_CHANNELS)
        Model.templates[ch] = (u8)value;
}

const char *MIXER_TemplateName(unsigned tmpl)
{
    static const char names[][8] = {"None", "Simple", "Expo&DR", "Complex",
                                    "Cyclic1", "Cyclic2", "Cyclic3"};
    return tmpl < ARRAY_SIZE(names) ? names[tmpl] : "Unknown";
}

const char *MIXER_SwashType(unsigned type)
{
    static const char names[][5] = {"None", "120", "120X", "140", "90"};
    return type < ARRAY_SIZE(names) ? names[type] : "";
}
