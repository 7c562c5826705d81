// Input sources: the emulated readings, names, switch structure, the selection steps of value
// fields and the detection of a moved control.
#include <string.h>
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "config/model.h"
#include "config/tx.h"
#include "gui/gui.h"
#include "misc.h"
#include "target.h"

#define NUM_SOURCE_LAST (NUM_SOURCE_PPM_START + NUM_PPM_IN - 1)   // 48 = PPM8

// The switches by their first position: name, first input and number of positions.
static const struct { const char *name; u8 first; u8 positions; u8 counter; } switches[] = {
    {"HOLD", INP_HOLD0, 2, EMU_SW_HOLD},
    {"FMODE", INP_FMOD0, 2, EMU_SW_FMODE},
    {"SW A", INP_SWA0, 3, EMU_SW_A},
    {"SW B", INP_SWB0, 3, EMU_SW_B},
};

static const char stick_names[NUM_STICKS][4] = {"AIL", "ELE", "THR", "RUD"};

static const char stick_position_names[NUM_STICKS][8] = {"RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H"};

// Switch names of other transmitters accepted in model files.
static const struct { char name[8]; u8 src; } aliases[] = {     // no pointers: constant data in any build
    {"DR", INP_HOLD1}, {"RUD DR", INP_HOLD1}, {"ELE_DR", INP_HOLD1}, {"AIL_DR", INP_HOLD1},
    {"GEAR", INP_HOLD1}, {"RUD DR0", INP_HOLD0}, {"RUD DR1", INP_HOLD1}, {"ELE DR0", INP_HOLD0},
    {"ELE DR1", INP_HOLD1}, {"AIL DR0", INP_HOLD0}, {"AIL DR1", INP_HOLD1}, {"FMODE2", INP_FMOD1},
    {"MIX0", INP_FMOD0}, {"MIX1", INP_FMOD1}, {"GEAR0", INP_HOLD0}, {"GEAR1", INP_HOLD1},
    {"MIX2", INP_FMOD1},
};

// Change detection: last reported coarse stick values and the switch positions last seen on.
static s8 last_coarse[NUM_STICKS];
static u32 switches_on;

void INPUT_Init(void)
{
    memset(last_coarse, 0, sizeof(last_coarse));
    switches_on = 0;
}

// The switch each input index 0..14 belongs to (an index into switches), -1 for none.
static const s8 switch_of_input[INP_LAST + 1] = {-1, -1, -1, -1, -1, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3};

// The switch an input index belongs to, or -1.
static int switch_of(unsigned idx)
{
    return idx <= INP_LAST ? switch_of_input[idx] : -1;
}

static int ignored(unsigned idx)
{
    return idx <= INP_LAST && (Transmitter.ignore_src & (1u << idx));
}

// ---- Readings ----

s32 CHAN_ReadInput(int channel)
{
    if (channel >= INP_AILERON && channel <= INP_RUDDER)
        return EMU_ReadStick(channel - 1);
    int s = channel > 0 ? switch_of((unsigned)channel) : -1;
    if (s < 0)
        return 0;
    unsigned first = switches[s].first;
    if (ignored(first) || ignored((unsigned)channel))
        return CHAN_MIN_VALUE;
    int counter = EMU_ReadSwitchCounter(switches[s].counter);
    int pos;
    if (switches[s].positions == 2 || ignored(first + 2))
        pos = counter & 1;      // two positions (HOLD, FMODE, or an extra switch fitted with two)
    else
        pos = counter % 3;
    return channel - (int)first == pos ? CHAN_MAX_VALUE : CHAN_MIN_VALUE;
}

s32 CHAN_ReadRawInput(int channel)
{
    return CHAN_ReadInput(channel);
}

void CHAN_SetSwitchCfg(const char *str)
{
    if (str && strcmp(str, "3x2") == 0)
        Transmitter.ignore_src = 0;
    else if (str && strcmp(str, "2x2") == 0)
        Transmitter.ignore_src = (1u << INP_SWA2) | (1u << INP_SWB2);
    else if (str && strcmp(str, "3x1") == 0)
        Transmitter.ignore_src = (1u << INP_SWB0) | (1u << INP_SWB1) | (1u << INP_SWB2);
    else
        Transmitter.ignore_src = 0x3Fu << INP_SWA0;
}

// ---- Names ----

// Copies a virtual channel's custom name (the record's field may fill all its bytes).
static void virt_name(char *out, unsigned v)
{
    size_t n = strnlen(Model.virtname[v], sizeof(Model.virtname[v]));
    memcpy(out, Model.virtname[v], n);
    out[n] = 0;
}

static const char *source_name(char *str, unsigned src, int abbrev, int real)
{
    const char *inv = SRC_IS_INV(src) ? "!" : "";
    unsigned idx = SRC_NUM(src);
    int s = switch_of(idx);
    if (idx == INP_NONE) {
        tfp_sprintf(str, "%s%s", inv, "None");
    } else if (idx <= INP_RUDDER) {
        tfp_sprintf(str, "%s%s", inv, stick_names[idx - 1]);
    } else if (s >= 0) {
        if (abbrev)
            tfp_sprintf(str, "%s%s", inv, switches[s].name);
        else
            tfp_sprintf(str, "%s%s%d", inv, switches[s].name, (int)(idx - switches[s].first));
    } else if (idx < NUM_SOURCE_VIRT_START) {
        tfp_sprintf(str, "%s%s%d", inv, "Ch", (int)(idx - NUM_SOURCE_OUT_START + 1));
    } else if (idx < NUM_SOURCE_PPM_START) {
        unsigned v = idx - NUM_SOURCE_VIRT_START;
        if (!real && Model.virtname[v][0]) {
            char name[sizeof(Model.virtname[0]) + 1];
            virt_name(name, v);
            tfp_sprintf(str, "%s%s", inv, name);
        } else {
            tfp_sprintf(str, "%s%s%d", inv, "Virt", (int)(v + 1));
        }
    } else {
        tfp_sprintf(str, "%s%s%d", inv, "PPM", (int)(idx - NUM_SOURCE_PPM_START + 1));
    }
    return str;
}

const char *INPUT_SourceName(char *str, unsigned src) { return source_name(str, src, 0, 0); }
const char *INPUT_SourceNameReal(char *str, unsigned src) { return source_name(str, src, 0, 1); }
const char *INPUT_SourceNameAbbrevSwitch(char *str, unsigned src) { return source_name(str, src, 1, 0); }
const char *INPUT_SourceNameAbbrevSwitchReal(char *str, unsigned src) { return source_name(str, src, 1, 1); }

// ---- Switch structure ----

int INPUT_SwitchPos(unsigned src)
{
    unsigned idx = SRC_NUM(src);
    int s = switch_of(idx);
    return s < 0 ? -1 : (int)(idx - switches[s].first);
}

int INPUT_NumSwitchPos(unsigned src)
{
    unsigned idx = SRC_NUM(src);
    int s = switch_of(idx);
    if (s < 0)
        return 0;
    int count = 0;
    for (unsigned i = idx; i < switches[s].first + switches[s].positions; i++)
        if (!ignored(i))
            count++;
    return count;
}

int INPUT_GetFirstSwitch(unsigned src)
{
    unsigned idx = SRC_NUM(src);
    int s = switch_of(idx);
    return s < 0 ? (int)idx : switches[s].first;
}

// ---- Selection ----

// A stepped index with the old source's inversion mark. None is never inverted: the pages invert
// only a set source, and a "!None" would read as a source that is always off (a mixer that never
// acts) to some readers and always on (a timer reset every moment) to others.
static unsigned keep_inversion(unsigned idx, unsigned src)
{
    return idx ? idx | (src & SRC_INV_MASK) : 0;
}

// One step of a text selector with step 1: up while below the top, down while above 0.
static unsigned step_index(unsigned idx, int dir)
{
    if (dir > 0 && idx < NUM_SOURCE_LAST)
        idx++;
    else if (dir < 0 && idx > 0)
        idx--;
    return idx > NUM_SOURCE_LAST ? NUM_SOURCE_LAST : idx;
}

unsigned INPUT_SelectSource(unsigned src, int dir, u8 *changed)
{
    unsigned old = SRC_NUM(src);
    unsigned idx = step_index(old, dir);
    int skip = dir > 0 ? 1 : -1;
    // Input 0 and the indices past the inputs are never ignored, so this ends within 0..48.
    while (ignored(idx) && idx > 0)
        idx = step_index(idx, skip);
    if (changed)
        *changed = idx != old;
    return keep_inversion(idx, src);
}

unsigned INPUT_GetAbbrevSource(unsigned origval, unsigned newval, int dir)
{
    if (newval == origval || newval == 0)
        return newval;
    int skip = dir > 0 ? 1 : -1;
    // Each turn either leaves an ignored input or reaches a position 0, so a few turns suffice;
    // the bound only guards against a mask with every input set.
    for (int guard = 0; guard < 2 * (NUM_SOURCE_LAST + 1); guard++) {
        if (ignored(newval) && newval > 0) {
            unsigned next = step_index(newval, skip);
            if (next == newval)
                break;
            newval = next;
            continue;
        }
        int pos = INPUT_SwitchPos(newval);
        if (pos <= 0)
            break;
        int s = switch_of(newval);
        newval = dir > 0 ? switches[s].first + switches[s].positions : switches[s].first;
    }
    return newval;
}

unsigned INPUT_SelectAbbrevSource(unsigned src, int dir)
{
    unsigned idx = SRC_NUM(src);
    unsigned next = SRC_NUM(INPUT_SelectSource(idx, dir, NULL));
    return keep_inversion(INPUT_GetAbbrevSource(idx, next, dir), src);
}

unsigned INPUT_SelectInput(unsigned src, unsigned newsrc, u8 *changed)
{
    if (changed)
        *changed = SRC_NUM(src) != SRC_NUM(newsrc);
    return keep_inversion(SRC_NUM(newsrc), src);
}

// ---- Names in model files ----

const char *INPUT_MapSourceName(unsigned idx, unsigned *val)
{
    if (idx >= ARRAY_SIZE(aliases))
        return NULL;
    if (val)
        *val = aliases[idx].src;
    return aliases[idx].name;
}

// Case-insensitive comparison in which a space equals an underscore; 1 when equal.
static int names_match(const char *a, const char *b)
{
    for (;; a++, b++) {
        char ca = *a == '_' ? ' ' : *a;
        char cb = *b == '_' ? ' ' : *b;
        if (ca >= 'a' && ca <= 'z')
            ca = (char)(ca - 0x20);
        if (cb >= 'a' && cb <= 'z')
            cb = (char)(cb - 0x20);
        if (ca != cb)
            return 0;
        if (!ca)
            return 1;
    }
}

u8 INPUT_SourceFromName(const char *name)
{
    if (!name)
        return 0;
    u8 inv = 0;
    if (name[0] == '!') {
        inv = SRC_INV_MASK;
        name++;
    }
    char buf[INPUT_NAME_SIZE];
    for (unsigned i = 0; i <= NUM_SOURCE_LAST; i++)
        if (names_match(name, INPUT_SourceNameReal(buf, i)))
            return (u8)(i | inv);
    for (unsigned i = 0; i < NUM_STICKS; i++)
        if (names_match(name, stick_position_names[i]))
            return (u8)((i + 1) | inv);
    for (unsigned i = 0; i < ARRAY_SIZE(aliases); i++)
        if (names_match(name, aliases[i].name))
            return (u8)(aliases[i].src | inv);
    return 0;
}

// ---- Change detection ----

int INPUT_CheckChanges(void)
{
    int found = 0;
    s32 value = 0;
    for (int i = INP_AILERON; i <= INP_LAST; i++) {
        s32 v = CHAN_ReadInput(i);
        if (i <= INP_RUDDER) {
            if (found)
                continue;
            s32 coarse = v >> 7;    // arithmetic shift: -10000 gives -79
            s32 diff = coarse - last_coarse[i - 1];
            if (diff > 35 || diff < -35) {
                found = MIXER_MapChannel(i);
                value = v;
                last_coarse[i - 1] = (s8)coarse;
            }
            continue;
        }
        u32 bit = 1u << i;
        if (v > 0) {
            if (!found && !(switches_on & bit)) {
                found = i;
                value = CHAN_MAX_VALUE;
            }
            switches_on |= bit;
        } else {
            switches_on &= ~bit;
        }
    }
    if (found)
        GUI_HandleInput(found, (s16)value);
    return found;
}
