// The model record: everything configured for the one model that is loaded.
// The record is cleared, copied and checksummed as a whole, so it holds no implicit padding: the
// reserved members fill every gap, stay 0 and are never read (model.cpp checks this at compile time).
#pragma once
#include "common.h"

enum {
    NUM_INPUTS = 14,
    NUM_OUT_CHANNELS = 16,
    NUM_VIRT_CHANNELS = 10,
    NUM_CHANNELS = NUM_OUT_CHANNELS + NUM_VIRT_CHANNELS,
    NUM_PPM_IN = 8,
    NUM_SOURCES = 49,
    NUM_MIXERS = 104,
    MAX_POINTS = 13,
    NUM_TRIMS = 6,
    NUM_TIMERS = 4,
    NUM_TELEM_ALARMS = 6,
    NUM_ELEMS = 27,
    NUM_QUICKPAGES = 4,
    NUM_PROTO_OPTS = 8,
    NUM_TX_MODULES = 5,
    NUM_DATALOG_SOURCES = 84,
};

// Source numbers (bits 0..6 of a source byte; bit 7 inverts).
#define SRC_INV_MASK 0x80
#define SRC_NUM(x) ((x) & 0x7F)
#define SRC_IS_INV(x) (((x) & SRC_INV_MASK) != 0)
enum {
    INP_NONE = 0,
    INP_AILERON, INP_ELEVATOR, INP_THROTTLE, INP_RUDDER,
    INP_HOLD0, INP_HOLD1, INP_FMOD0, INP_FMOD1,
    INP_SWA0, INP_SWA1, INP_SWA2, INP_SWB0, INP_SWB1, INP_SWB2,
    INP_LAST = INP_SWB2,
    NUM_STICKS = 4,
};
#define NUM_SOURCE_OUT_START (NUM_INPUTS + 1)                      // 15 = Ch1
#define NUM_SOURCE_VIRT_START (NUM_INPUTS + NUM_OUT_CHANNELS + 1)  // 31 = Virt1
#define NUM_SOURCE_PPM_START (NUM_INPUTS + NUM_CHANNELS + 1)       // 41 = PPM1

typedef enum { MODELTYPE_HELI = 0, MODELTYPE_PLANE, MODELTYPE_MULTI } ModelType;
// PPM-in modes: none, "channel" (replaces output channels), "stick" (replaces inputs), "extend".
typedef enum { PPM_IN_OFF = 0, PPM_IN_TRAIN1, PPM_IN_TRAIN2, PPM_IN_SOURCE } PpmInMode;
typedef enum { TXPOWER_100uW = 0, TXPOWER_300uW, TXPOWER_1mW, TXPOWER_3mW, TXPOWER_10mW,
               TXPOWER_30mW, TXPOWER_100mW, TXPOWER_150mW, TXPOWER_LAST } TxPower;
typedef enum { SWASH_TYPE_NONE = 0, SWASH_TYPE_120, SWASH_TYPE_120X, SWASH_TYPE_140,
               SWASH_TYPE_90, SWASH_TYPE_LAST } SwashType;
typedef enum { MIXERMODE_ADVANCED = 0, MIXERMODE_STANDARD } MixerMode;
typedef enum { MUX_REPLACE = 0, MUX_MULTIPLY, MUX_ADD, MUX_MAX, MUX_MIN, MUX_DELAY, MUX_BEEP,
               MUX_LAST } MuxType;
typedef enum { CURVE_NONE = 0, CURVE_FIXED, CURVE_MIN_MAX, CURVE_ZERO_MAX, CURVE_GT_ZERO,
               CURVE_LT_ZERO, CURVE_ABSVAL, CURVE_EXPO, CURVE_DEADBAND, CURVE_3POINT,
               CURVE_5POINT, CURVE_7POINT, CURVE_9POINT, CURVE_11POINT, CURVE_13POINT,
               CURVE_MAX } CurveType;
typedef enum { TIMER_STOPWATCH = 0, TIMER_STOPWATCH_PROP, TIMER_COUNTDOWN,
               TIMER_COUNTDOWN_PROP, TIMER_PERMANENT, TIMER_LAST } TimerType;
typedef enum { ELEM_SMALLBOX = 0, ELEM_BIGBOX, ELEM_TOGGLE, ELEM_BAR, ELEM_VTRIM, ELEM_HTRIM,
               ELEM_MODELICO, ELEM_BATTERY, ELEM_TXPOWER, ELEM_LAST } ElemType;

// Limit flags.
#define CH_REVERSE 0x01
#define CH_FAILSAFE_EN 0x02

struct Curve {
    u8 type : 7;        // CurveType
    u8 smooth : 1;      // interpolate point curves smoothly
    s8 points[MAX_POINTS];
};

struct Mixer {
    struct Curve curve;
    u8 src;             // source byte; 0 marks a free slot
    u8 dest;            // output index 0..25
    u8 sw;              // source byte; 0 = always on
    s8 scalar;          // percent, -125..125
    s8 offset;          // percent, -100..100
    u8 flags;           // bits 0..3 mux type, bit 4 apply_trim
    u8 beep_lock;       // run-time latch of the beep mux
};
#define MIXER_MUX_MASK 0x0F
#define MIXER_APPLY_TRIM 0x10

struct Limit {
    u8 flags;           // CH_REVERSE, CH_FAILSAFE_EN
    u8 safetysw;        // source byte
    s16 safetyval;      // percent, -150..150
    u8 max;             // percent, 0..250
    u8 min;             // magnitude of the lower limit, percent, 0..250
    u8 scalar;          // percent, 1..250
    u8 scalar_neg;      // percent; 0 = use scalar
    s8 failsafe;        // percent, -125..125
    u8 speed;           // 0 = unlimited
    s16 subtrim;        // tenths of a percent, -500..500
};

struct Trim {
    u8 src;             // 1..4 physical stick positions; 0 = unused
    u8 pos;             // button number stepping up
    u8 neg;             // button number stepping down
    u8 step;
    u8 sw;              // first position source of the trim-set switch; 0 = one value
    s8 value[6];
};

struct Timer {
    u8 src;
    u8 resetsrc;
    u16 time;           // countdown start, seconds
    s32 val;            // permanent timer, milliseconds
    u32 type;           // TimerType
};

struct LayoutElem {
    u32 x : 9;
    u32 y : 9;
    u32 type : 4;       // ElemType
    u32 reserved : 10;
    u8 src;
    u8 extra[3];
};

struct Model {
    u32 fixed_id;
    u32 type;                           // ModelType
    u32 protocol;
    s16 proto_opts[NUM_PROTO_OPTS];
    u8 num_channels;
    u8 num_ppmin_channels : 6;
    u8 ppmin_mode : 2;                  // PpmInMode
    u16 ppmin_centerpw;
    u16 ppmin_deltapw;
    u8 train_sw;                        // source byte
    u8 reserved0;
    u32 tx_power;                       // TxPower
    u32 swash_type;                     // SwashType
    u8 swash_invert;
    u8 swashmix[3];
    char name[24];
    char icon[24];
    char virtname[NUM_VIRT_CHANNELS][10];
    u8 templates[NUM_CHANNELS];
    u8 safety[NUM_SOURCES];
    u8 telem_alarm[NUM_TELEM_ALARMS];
    u8 reserved1[3];
    s32 telem_alarm_val[NUM_TELEM_ALARMS];
    u8 telem_flags;
    u8 reserved2[3];
    u32 mixer_mode;                     // MixerMode
    s8 ppm_map[NUM_PPM_IN];
    u32 permanent_timer;
    struct Trim trims[NUM_TRIMS];
    struct Mixer mixers[NUM_MIXERS];
    struct Limit limits[NUM_OUT_CHANNELS];
    u8 reserved3[2];
    struct Timer timer[NUM_TIMERS];
    struct LayoutElem elem[NUM_ELEMS];
    u8 quickpage[NUM_QUICKPAGES];
    u8 datalog_enable;
    u8 datalog_rate;
    u8 datalog_source[(NUM_DATALOG_SOURCES + 7) / 8];
    u8 reserved4[3];
};

extern struct Model Model;

void MIXER_SetDefaultLimit(struct Limit *limit); // sets max 150, min 150, scalar 100, scalar_neg 0; rest kept
void CONFIG_ClearModel(void);           // full clear of Model (every byte 0), then the model defaults
void CONFIG_ClearModelTemplate(void);   // clears mixers, templates, trims and swash only, then the defaults
u32 CONFIG_ModelChecksum(void);         // returns the CRC-32 of the whole Model record
u8 CONFIG_GetCurrentModel(void);        // returns Transmitter.current_model
u8 CONFIG_ReadModel(u8 model_num);      // loads model n (0 = default model); returns 1
u8 CONFIG_SaveModelIfNeeded(void);      // writes the model file when its checksum changed; returns 1 if written

// ---- The model file ----
u8 CONFIG_WriteModel(u8 model_num);     // writes Model to its file (safely); returns 1, or 0 when it cannot
u8 CONFIG_ModelUnreadable(void);       // returns 1 when the loaded model's file exists but could not be read (it is then never written)
u8 CONFIG_IsModelChanged(void);         // returns 1 when Model differs from what was last loaded
void CONFIG_ResetModel(void);           // loads the default model into the current model number
u8 CONFIG_ReadTemplate(const char *file_name); // applies "template/" + name; 0 if missing or faulty
u8 CONFIG_ReadLayout(const char *path); // replaces the layout from any file; 1 when no line was faulty
const char *CONFIG_GetIcon(u32 type);   // returns the type icon path of model type 0..2 (heli beyond)
const char *CONFIG_GetCurrentIcon(void);  // returns the model's icon, "media/noicon.bmp" if missing, or its type icon
void CONFIG_ParseIconName(char *dest, const char *file_name); // stores "modelico/" + name (23 chars at most)
u32 CONFIG_ParseModelType(const char *text);  // returns 0, 1, 2 for "heli", "plane", "multi" (any case); 0 else
// The model file's INI handler: stores one pair into Model; 1 accepted, 0 faulty.
int CONFIG_ModelIniHandler(void *user, const char *section, const char *name, const char *value);
// Compares names ignoring case, a space matching an underscore; 0 when equal, else -1 or 1.
int mapstrcasecmp(const char *s1, const char *s2);
