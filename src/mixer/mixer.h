// The mixer: turns inputs into Channels every 5 ms through the model's mixers, trims and limits.
// Values use the channel scale (+-10000 = +-100 %). Sources are indexed 0..48 (see config/model.h);
// output indices 0..15 are channels, 16..25 virtual channels.
#pragma once
#include "common.h"
#include "config/model.h"

extern volatile s32 Channels[NUM_OUT_CHANNELS];   // output channel values on the channel scale
extern volatile s32 ppmChannels[NUM_PPM_IN];      // latest trainer-input values (no PPM input here)
extern volatile u8 ppmSync;                       // 1 while the trainer input is synchronised

// Template kinds of Model.templates.
typedef enum { MIXERTEMPLATE_NONE = 0, MIXERTEMPLATE_SIMPLE, MIXERTEMPLATE_EXPO_DR,
               MIXERTEMPLATE_COMPLEX, MIXERTEMPLATE_CYC1, MIXERTEMPLATE_CYC2, MIXERTEMPLATE_CYC3,
               MIXERTEMPLATE_MAX } TemplateType;

// Steps of the channel pipeline selected by the flags of MIXER_GetChannel / MIXER_ApplyLimits.
#define APPLY_REVERSE 0x01
#define APPLY_LIMIT 0x02
#define APPLY_SAFETY 0x04
#define APPLY_SUBTRIM 0x08
#define APPLY_SCALAR 0x10
#define APPLY_SPEED 0x80
#define APPLY_ALL 0xFF

// Trim steps above this value turn a trim into a switch.
#define TRIM_SWITCH_ONOFF 191
#define TRIM_SWITCH_TOGGLE 192
#define TRIM_SWITCH_MOMENTARY 193
#define TRIM_SWITCH_3POS 194

// Mux type and apply_trim bit of a mixer's flags.
#define MIXER_MUX(m) ((MuxType)((m)->flags & MIXER_MUX_MASK))
#define MIXER_SET_MUX(m, mux) ((m)->flags = (u8)(((m)->flags & ~MIXER_MUX_MASK) | ((mux) & MIXER_MUX_MASK)))

// ---- Run time (timer handler and readers) ----
void MIXER_Init(void);             // clears Channels and the source values; start-up and model load
void MIXER_CalcChannels(void);     // one mixer run: reads inputs, runs the mixers, computes Channels
void MIXER_UpdateRawInputs(void);  // reads inputs 1..14 by control function (and PPM-in) into the sources
void MIXER_EvalMixers(s32 *raw);   // applies the model's mixers in stored order to the source array raw
// Applies one mixer to raw; orig = the destination's previous output or NULL. Returns 1 if it acted.
int MIXER_ApplyMixer(struct Mixer *mixer, s32 *raw, const s32 *orig);
s32 MIXER_GetChannel(unsigned channel, unsigned flags);   // output 0..25 through the steps in flags; 0 beyond
s32 MIXER_GetSourceVal(unsigned idx, unsigned flags);     // value of source index 0..48; 0 beyond
unsigned MIXER_SourceAsBoolean(unsigned src);             // 1 when the source byte is on (above -90 %); 0 for none
s32 *MIXER_GetInputs(void);                               // returns the 49 source values of the last run
// Copies inputs 1..14 that moved by more than threshold into cache[49]; returns 1 if any changed.
unsigned MIXER_GetCachedInputs(s32 *cache, unsigned threshold);
unsigned MIXER_MapChannel(unsigned channel);              // stick-mode mapping of inputs 1..4 (own inverse)

// ---- Editing (main thread) ----
struct Mixer *MIXER_GetAllMixers(void);                   // returns Model.mixers
// Copies the active mixers of destination ch in stored order into mixers (at most count); returns the number.
int MIXER_GetMixers(int ch, struct Mixer *mixers, int count);
// Replaces every mixer of mixers[0].dest with the count given, then compacts and orders the list;
// count 0 only compacts. Returns 1, or 0 (model unchanged) when they would not fit the 104 slots.
int MIXER_SetMixers(const struct Mixer *mixers, int count);
// Renumbers the channels: output j takes the mixers, limit and template of output list[j] - 1
// (list[j] 0 or out of range: its own); 26 entries. Then compacts like MIXER_SetMixers(NULL, 0).
void MIXER_ReorderChannels(const u8 *list);
void MIXER_InitMixer(struct Mixer *mixer, unsigned ch);   // sets up a new mixer feeding output ch
unsigned MIXER_GetTemplate(unsigned ch);                  // template of output ch; 0 for ch beyond 25
void MIXER_SetTemplate(unsigned ch, unsigned value);      // sets the template of output ch; ignores ch beyond 25
const char *MIXER_TemplateName(unsigned tmpl);            // display name of a template; "Unknown" if none
const char *MIXER_SwashType(unsigned type);               // name of a swash type; "" if none

// ---- Limits (main thread and the pipeline) ----
// The channel pipeline on values[15 + ch] with the steps in flags; previous = last outputs or NULL.
s32 MIXER_ApplyLimits(unsigned ch, const struct Limit *limit, const s32 *values,
                      const volatile s32 *previous, unsigned flags);
void MIXER_GetLimit(unsigned ch, struct Limit *limit);    // copies the limit of channel 0..15; zeroes it beyond
void MIXER_SetLimit(unsigned ch, const struct Limit *limit); // stores the limit of channel 0..15; ignores others
// MIXER_SetDefaultLimit is declared with the model record (config/model.h).

// ---- Trims ----
struct Trim *MIXER_GetAllTrims(void);                     // returns Model.trims
s8 *MIXER_GetTrim(unsigned i);                            // the value entry trim i uses now (set switch); NULL beyond 5
s32 MIXER_GetTrimValue(unsigned i);                       // trim i on the channel scale; 0 beyond 5
s32 MIXER_TrimOfSource(unsigned src);                     // value of the trim on source src (inversion ignored); 0 if none
unsigned MIXER_SourceHasTrim(unsigned src);               // 1 if a trim acts on source src (inversion ignored)
void MIXER_RegisterTrimButtons(void);                     // (re)registers the trim button handler for the model
unsigned MIXER_UpdateTrim(u32 buttons, u8 flags, void *data); // trim button handler; returns 1 (consumed)
