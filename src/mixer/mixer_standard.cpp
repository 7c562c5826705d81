// The standard mixer mode: fixed functions with per-switch-position settings, kept as ordinary
// mixers. Each function of destination d and switch s has one "replace" mixer per switch position:
// mixer 0 without a switch, mixer k with switch position k, so the later mixer that is on wins.
#include <string.h>
#include "config/model.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "mixer/mixer_standard.h"
#include "protocol/protocol.h"
#include "services/timer.h"

// Maps the standard mode's functions onto output channels and keeps each function's mixers in step
// with its switch. STDMIXER_Preset fills mapped_std_channels, lets STDMIXER_InitSwitches replace
// default switches with those found in the model, then has STDMIXER_SaveSwitches rewrite the
// mixers through save_function. STDMIXER_SetChannelOrderByProtocol moves throttle, its hold switch
// and the timers to the channel the protocol expects. The switch functions look up channels in
// mapped_std_channels, so it must be filled before they run.
struct StdChannels mapped_std_channels;

#define STD_VIRT1 (NUM_OUT_CHANNELS + 0)
#define STD_VIRT2 (NUM_OUT_CHANNELS + 1)
#define STD_VIRT3 (NUM_OUT_CHANNELS + 2)
#define STD_VIRT10 (NUM_OUT_CHANNELS + 9)
#define MAX_FUNCTION_MIXERS 4

const char *STDMIXER_ModeName(unsigned mode)
{
    return mode == MIXERMODE_STANDARD ? "Standard" : "Advanced";
}

const u8 *STDMIXER_ChannelOrder(void)
{
    const u8 *order = PROTOCOL_ChannelMap(Model.protocol);
    return order ? order : EATRG;
}

// The first of channels 0..2 on which the order puts the given function; 0 when none does.
static u8 channel_of(const u8 *order, u8 function)
{
    for (u8 i = 0; i < 3; i++)
        if (order[i] == function)
            return i;
    return 0;
}

void STDMIXER_Preset(void)
{
    if (Model.mixer_mode != MIXERMODE_STANDARD)
        return;
    struct StdChannels *c = &mapped_std_channels;
    c->aile = STD_VIRT1;
    c->elev = STD_VIRT2;
    // Must be set before STDMIXER_InitSwitches, which reads the safety switch of this channel.
    c->throttle = channel_of(STDMIXER_ChannelOrder(), INP_THROTTLE);
    c->rudd = 3;
    c->pitch = STD_VIRT3;
    c->gear = 4;
    c->aux2 = 6;
    c->curve_sw = INP_FMOD0;
    c->hold_sw = INP_HOLD0;
    c->gyro_sw = INP_FMOD0;
    c->aile_dr_sw = INP_HOLD0;
    c->elev_dr_sw = INP_HOLD0;
    c->rudd_dr_sw = INP_FMOD0;
    // The switches above are defaults: those found in the model overwrite them here, and the
    // mixers are then rebuilt from the result, so the two calls cannot be swapped.
    STDMIXER_InitSwitches();
    STDMIXER_SaveSwitches();
}

void STDMIXER_InitSwitches(void)
{
    struct StdChannels *c = &mapped_std_channels;
    u8 sw = Model.limits[c->throttle].safetysw;
    if (sw)
        c->hold_sw = (u8)SRC_NUM(sw);
    enum { GYRO = 1, RUDD = 2, AILE = 4, ELEV = 8, CURVE = 16, ALL = 31 };
    // One bit per settled function: the first switched replace mixer in stored order decides, and
    // a function without one keeps its present switch. The scan ends at the first empty slot, so
    // it relies on a compacted list.
    unsigned taken = 0;
    for (unsigned i = 0; i < NUM_MIXERS && Model.mixers[i].src && taken != ALL; i++) {
        const struct Mixer *m = &Model.mixers[i];
        if (MIXER_MUX(m) != MUX_REPLACE || !m->sw)
            continue;
        u8 first = (u8)INPUT_GetFirstSwitch(SRC_NUM(m->sw));
        if ((m->dest == c->gear || m->dest == c->aux2) && !(taken & GYRO)) {
            c->gyro_sw = first;
            taken |= GYRO;
        } else if (m->dest == c->rudd && !(taken & RUDD)) {
            c->rudd_dr_sw = first;
            taken |= RUDD;
        } else if (m->dest == c->aile && !(taken & AILE)) {
            c->aile_dr_sw = first;
            taken |= AILE;
        } else if (m->dest == c->elev && !(taken & ELEV)) {
            c->elev_dr_sw = first;
            taken |= ELEV;
        } else if (m->dest == STD_VIRT3 && !(taken & CURVE)) {
            c->curve_sw = first;
            taken |= CURVE;
        }
    }
}

// Rebuilds the mixers of destination d for switch w: one per position, the hold mixer (pitch) last.
static void save_function(u8 dest, u8 w, int with_hold)
{
    struct Mixer mixers[MAX_FUNCTION_MIXERS + 3];
    int n = MIXER_GetMixers(dest, mixers, MAX_FUNCTION_MIXERS);
    if (n <= 0)
        return;
    struct Mixer hold;
    int has_hold = 0;
    // A last mixer whose switch differs from that of mixer 1 is set aside as the hold mixer, so
    // the position loop neither overwrites nor copies it.
    if (with_hold && n > 2 && mixers[1].sw != mixers[n - 1].sw) {
        hold = mixers[n - 1];
        has_hold = 1;
        n--;
    }
    u8 s = (u8)INPUT_GetFirstSwitch(SRC_NUM(w));
    int positions = w ? INPUT_NumSwitchPos(s) : 1;
    if (positions < 1)
        positions = 1;
    mixers[0].sw = 0;
    // Existing settings stay with their position and missing ones copy the position before. With
    // one mixer and a three-position switch, mixers 1 and 2 become copies of mixer 0 with switches
    // s + 1 and s + 2.
    for (int k = 1; k < positions; k++) {
        if (k >= n)
            mixers[k] = mixers[k - 1];
        mixers[k].sw = (u8)(s + k);
    }
    int count = positions;
    if (has_hold) {
        // Position 0 inverted: the hold mixer is on whenever the switch has left that position,
        // and being last it overrides the curves.
        hold.sw = (u8)(INPUT_GetFirstSwitch(SRC_NUM(mapped_std_channels.hold_sw)) | SRC_INV_MASK);
        mixers[count++] = hold;
    }
    MIXER_SetMixers(mixers, count);
}

void STDMIXER_SaveSwitches(void)
{
    const struct StdChannels *c = &mapped_std_channels;
    save_function(c->gear, c->gyro_sw, 0);
    save_function(c->aux2, c->gyro_sw, 0);
    save_function(c->aile, c->aile_dr_sw, 0);
    save_function(c->elev, c->elev_dr_sw, 0);
    save_function(c->rudd, c->rudd_dr_sw, 0);
    save_function(c->throttle, c->curve_sw, 0);
    save_function(c->pitch, c->curve_sw, 1);
}

void STDMIXER_SetChannelOrderByProtocol(void)
{
    struct StdChannels *c = &mapped_std_channels;
    const u8 *order = STDMIXER_ChannelOrder();
    // Throttle hold lives in the throttle channel's safety switch: find it among channels 1..3.
    u8 safety_sw = 0;
    s16 safety_val = 0;
    // The safety setting is picked up from all three channels before any limit is written; if
    // several have one, the highest channel's wins.
    for (unsigned i = 0; i < 3; i++) {
        if (Model.limits[i].safetysw) {
            safety_sw = Model.limits[i].safetysw;
            safety_val = Model.limits[i].safetyval;
        }
        if (order[i] == INP_THROTTLE)
            c->throttle = (u8)i;
        else if (order[i] == INP_AILERON)
            c->aile = c->actual_aile = (u8)i;
        else if (order[i] == INP_ELEVATOR)
            c->elev = c->actual_elev = (u8)i;
    }
    Model.limits[c->throttle].safetysw = safety_sw;
    Model.limits[c->throttle].safetyval = safety_val;
    Model.limits[c->aile].safetysw = 0;
    Model.limits[c->aile].safetyval = 0;
    Model.limits[c->elev].safetysw = 0;
    Model.limits[c->elev].safetyval = 0;

    Model.templates[c->throttle] = MIXERTEMPLATE_COMPLEX;
    Model.templates[c->aile] = MIXERTEMPLATE_CYC1;
    Model.templates[c->elev] = MIXERTEMPLATE_CYC2;

    for (unsigned i = 0; i < NUM_MIXERS; i++) {
        struct Mixer *m = &Model.mixers[i];
        if (!m->src)
            continue;
        if (m->dest == STD_VIRT10)
            m->src = 0;     // freed; the list is compacted below
        else if (MIXER_MUX(m) == MUX_REPLACE && m->src == INP_THROTTLE && m->dest < NUM_OUT_CHANNELS)
            m->dest = c->throttle;
    }
    Model.templates[STD_VIRT10] = MIXERTEMPLATE_NONE;
    MIXER_SetMixers(NULL, 0);

    // aile and elev named the real channels only for the limits and templates above; from here
    // they are the virtual channels again, while actual_aile and actual_elev keep the real ones.
    c->aile = STD_VIRT1;
    c->elev = STD_VIRT2;

    for (unsigned i = 0; i < NUM_TIMERS; i++) {
        if (!Model.timer[i].src)
            continue;
        // Every timer that has a source follows the throttle channel from now on, whatever it
        // followed before.
        Model.timer[i].src = (u8)(NUM_SOURCE_OUT_START + c->throttle);
        TIMER_Reset(i);
    }
}
