// The protocol manager: chooses the active handler, starts and stops it behind the safety check,
// runs binding, probes the radio modules and answers the protocol-neutral queries.
// The protocol callbacks run in the timer handler and may call PROTOCOL_SetBindState and
// PROTOCOL_SticksMoved at any point of the main loop; the state bits they share with it therefore
// change by single atomic read-modify-writes, and nothing here allocates or locks.
#include <string.h>
#include "protocol/protocol.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "config/tx.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/pages.h"
#include "services/music.h"
#include "services/telemetry.h"

#define BIND_FOREVER 0xFFFFFFFF
#define STICK_MOVE_LIMIT 3000           // 15 % of the full travel of 20000
#define MAX_PROTO_CHANNELS 16
#define CSN_PIN 0                       // pin kind of SPI_ProtoGetPinConfig: the chip select

static ProtoCmdFn PROTO_Cmds;           // the active handler, NULL for none
static volatile u8 proto_state;
static volatile u32 bind_time;          // ms of CLOCK_getms at which binding ends
static volatile u8 bind_forever;        // binding without a time limit
static volatile s32 ele_start, ail_start;
static ProtoCmdFn handler_override[PROTOCOL_COUNT];

static void state_set(u8 bits) { __atomic_fetch_or(&proto_state, bits, __ATOMIC_SEQ_CST); }
static void state_clear(u8 bits) { __atomic_fetch_and(&proto_state, (u8)~bits, __ATOMIC_SEQ_CST); }
static void state_store(u8 value) { __atomic_store_n(&proto_state, value, __ATOMIC_SEQ_CST); }

// A handler exists for a chosen protocol other than None.
static int active(void) { return Model.protocol != PROTOCOL_NONE && PROTO_Cmds; }

static intptr_t cmd(enum ProtoCmds c) { return PROTO_Cmds(c); }

void PROTOCOL_Reset(void)
{
    PROTO_Cmds = NULL;
    state_store(0);
    bind_time = 0;
    bind_forever = 0;
    ele_start = ail_start = 0;
    memset(handler_override, 0, sizeof(handler_override));
}

void PROTOCOL_SetHandler(unsigned proto, ProtoCmdFn cmds)
{
    if (proto < PROTOCOL_COUNT)
        handler_override[proto] = cmds;
}

static ProtoCmdFn row_handler(unsigned proto)
{
    if (proto >= PROTOCOL_COUNT)
        return NULL;
    return handler_override[proto] ? handler_override[proto] : PROTOCOL_TableHandler(proto);
}

// ---- Modules ----

u8 PROTOCOL_HasModule(unsigned proto)
{
    unsigned m = PROTOCOL_GetModule(proto);
    return m == MODULE_NONE || Transmitter.module_enable[m].port != 0;
}

u8 PROTOCOL_HasPowerAmp(unsigned proto)
{
    unsigned m = PROTOCOL_GetModule(proto);
    return m != MODULE_NONE && (Transmitter.module_poweramp & (1u << m)) != 0;
}

int PROTOCOL_SetSwitch(int module)
{
    if (Transmitter.module_enable[MODULE_MULTIMOD].port == 0)
        return 0;
    unsigned p = (unsigned)SPI_ProtoGetPinConfig(module, CSN_PIN);
    return SPI_ConfigSwitch(0x0F, p ^ 0x0F);
}

void PROTOCOL_InitModules(void)
{
    static const char *missing[NUM_TX_MODULES];
    int error = 0;
    memset(missing, 0, sizeof(missing));
    PROTOCOL_SetSwitch(MODULE_NONE);
    u32 saved = Model.protocol;
    for (unsigned m = 0; m < MODULE_MULTIMOD; m++) {
        if (Transmitter.module_enable[m].port == 0)
            continue;
        // The first protocol of the module whose handler probes answers for the chip.
        for (unsigned p = 1; p < PROTOCOL_COUNT; p++) {
            if (PROTOCOL_GetModule(p) != m)
                continue;
            Model.protocol = p;
            PROTOCOL_Load();
            intptr_t r = PROTO_Cmds ? cmd(PROTO_CMD_PROBE_MODULE) : 0;
            if (r == 0)
                continue;
            if (r < 0) {
                error = 1;
                missing[m] = ModuleNames[m];
                if (!(Transmitter.extra_hardware & FORCE_MODULES)) {
                    Transmitter.module_enable[m].port = 0;
                    Transmitter.module_enable[m].pin = 0;
                }
            }
            break;
        }
    }
    if (Transmitter.module_enable[MODULE_MULTIMOD].port != 0 && PROTOCOL_SetSwitch(MODULE_NONE) == 0) {
        error = 1;
        missing[MODULE_MULTIMOD] = ModuleNames[MODULE_MULTIMOD];
    }
    // The probes left the last probed handler chosen: choose the model's own again.
    Model.protocol = saved;
    PROTOCOL_Load();
    if (error) {
        state_set(STATE_MODULE_DIALOG);
        PAGE_ShowModuleDialog(missing);
    } else {
        PROTOCOL_Init(0);
    }
}

// ---- Start and stop ----

void PROTOCOL_Load(void)
{
    if (!PROTOCOL_HasModule(Model.protocol)) {
        PROTO_Cmds = NULL;
        return;
    }
    PROTO_Cmds = row_handler(Model.protocol);
    PROTOCOL_SetSwitch((int)PROTOCOL_GetModule(Model.protocol));
    if (PROTOCOL_GetTelemetryState() != -1) {
        memset(&Telemetry, 0, sizeof(Telemetry));
        TELEMETRY_SetType(PROTOCOL_GetTelemetryType());
    }
}

void PROTOCOL_DeInit(void)
{
    CLOCK_StopTimer();
    if (active())
        cmd(PROTO_CMD_DEINIT);
    state_store(0);
}

void PROTOCOL_Init(u8 force)
{
    if (!force && (proto_state & STATE_MODULE_DIALOG))
        return;
    PROTOCOL_DeInit();
    PROTOCOL_Load();
    // A model file may ask for more channels than the protocol sends (edited by hand, or written for
    // another protocol); the protocols size their packets by their own maximum.
    if (active() && Model.num_channels > PROTOCOL_NumChannels())
        Model.num_channels = (u8)PROTOCOL_NumChannels();
    state_store(STATE_LOADED);
    if (!force && PROTOCOL_CheckSafe())
        return;
    state_set(STATE_RUNNING);
    if (active())
        cmd(PROTO_CMD_INIT);
    else
        CLOCK_StopTimer();
}

void PROTOCOL_Bind(void)
{
    if (!(proto_state & STATE_LOADED))
        PROTOCOL_Init(0);
    if ((proto_state & STATE_RUNNING) && active())
        cmd(PROTO_CMD_BIND);
}

u8 PROTOCOL_State(void) { return proto_state; }

u8 PROTOCOL_WaitingForSafe(void)
{
    u8 s = proto_state;
    return (s & STATE_LOADED) && !(s & STATE_RUNNING);
}

// ---- Safety ----

int PROTOCOL_MapChannel(int input, int def)
{
    const u8 *map = PROTOCOL_ChannelMap(Model.protocol);
    if (map)
        for (int i = 0; i < PROTO_MAP_LEN; i++)
            if (map[i] == input)
                return NUM_INPUTS + i;
    return def;
}

u64 PROTOCOL_CheckSafe(void)
{
    u64 unsafe = 0;
    for (unsigned i = 0; i < NUM_SOURCES; i++) {
        u8 setting = Model.safety[i];
        if (!setting)
            continue;
        // Entry 0 is the protocol's throttle channel (a source index less one, as MapChannel gives it).
        // Inputs and PPM inputs read their raw value, channels their value after safety.
        unsigned src = i == 0 ? (unsigned)PROTOCOL_MapChannel(INP_THROTTLE, NUM_INPUTS + 2) + 1 : i;
        s32 v = MIXER_GetSourceVal(src, APPLY_SAFETY) / 100;
        if ((setting == SAFE_MIN && v >= -98) || (setting == SAFE_ZERO && (v < -1 || v > 1)) ||
            (setting == SAFE_MAX && v <= 98))
            unsafe |= (u64)1 << i;
    }
    return unsafe;
}

// ---- Binding ----

void PROTOCOL_SetBindState(u32 msec)
{
    if (msec == 0) {
        state_clear(STATE_BINDING);
        return;
    }
    bind_forever = msec == BIND_FOREVER;
    if (!bind_forever)
        bind_time = CLOCK_getms() + msec;
    PROTOCOL_SticksMoved(1);
    state_set(STATE_BINDING);
}

s32 PROTOCOL_Binding(void)
{
    if (!(proto_state & STATE_BINDING))
        return 0;
    if (bind_forever)
        return -1;
    s32 left = (s32)(bind_time - CLOCK_getms());
    return left > 0 ? left : 1;
}

u8 PROTOCOL_SticksMovedFrom(s32 ele0, s32 ail0, s32 ele, s32 ail)
{
    s32 de = ele0 - ele, da = ail0 - ail;
    return (de < 0 ? -de : de) + (da < 0 ? -da : da) > STICK_MOVE_LIMIT;
}

u8 PROTOCOL_SticksMoved(int init)
{
    s32 ele = CHAN_ReadInput((int)MIXER_MapChannel(INP_ELEVATOR));
    s32 ail = CHAN_ReadInput((int)MIXER_MapChannel(INP_AILERON));
    if (init) {
        ele_start = ele;
        ail_start = ail;
        return 0;
    }
    return PROTOCOL_SticksMovedFrom(ele_start, ail_start, ele, ail);
}

// ---- Dialogs ----

void PROTOCOL_CheckDialogs(void)
{
    u8 s = proto_state;
    if (s & STATE_MODULE_DIALOG) {
        if (!PAGE_DialogVisible()) {
            state_clear(STATE_MODULE_DIALOG);
            PROTOCOL_Init(0);
        }
        return;
    }
    if (PROTOCOL_WaitingForSafe()) {
        PAGE_ShowSafetyDialog();
        return;
    }
    if (PROTOCOL_Binding()) {
        PAGE_ShowBindingDialog(s & STATE_BIND_DIALOG);
        state_set(STATE_BIND_DIALOG);
    } else if (s & STATE_BIND_DIALOG) {
        PAGE_CloseBindingDialog();
        MUSIC_Play(MUSIC_DONE_BINDING);
        state_clear(STATE_BIND_DIALOG);
    }
}

// ---- Transmitter IDs ----

u32 PROTOCOL_SerialStir(u32 seed)
{
    u8 serial[12];
    MCU_SerialNumber(serial, 12);
    for (int i = 0; i < 12; i++)
        rand32_r(&seed, serial[i]);
    return seed;
}

u32 PROTOCOL_FixedIdStir(u32 seed)
{
    if (Model.fixed_id)
        for (int i = 0; i < 4; i++)
            rand32_r(&seed, (u8)(Model.fixed_id >> (8 * i)));
    for (int i = 0; i < 4; i++)
        rand32_r(&seed, 0);
    return seed;
}

// ---- Queries ----

u8 PROTOCOL_AutoBindEnabled(void)
{
    return active() ? (u8)(cmd(PROTO_CMD_AUTOBIND_ENABLED) != 0) : 1;
}

// A channel count from the handler, or the row's when it has no answer, at most 16.
static int channel_count(enum ProtoCmds c, u8 row_count)
{
    if (!active())
        return MAX_PROTO_CHANNELS;
    intptr_t n = cmd(c);
    if (n <= 0)
        n = row_count;
    return n > MAX_PROTO_CHANNELS ? MAX_PROTO_CHANNELS : (int)n;
}

int PROTOCOL_NumChannels(void)
{
    const struct ProtocolInfo *row = PROTOCOL_Info(Model.protocol);
    return channel_count(PROTO_CMD_NUM_CHANNELS, row ? row->max_channels : MAX_PROTO_CHANNELS);
}

int PROTOCOL_DefaultNumChannels(void)
{
    const struct ProtocolInfo *row = PROTOCOL_Info(Model.protocol);
    return channel_count(PROTO_CMD_DEFAULT_NUM_CHANNELS, row ? row->default_channels : MAX_PROTO_CHANNELS);
}

u32 PROTOCOL_CurrentID(void) { return active() ? (u32)cmd(PROTO_CMD_CURRENT_ID) : 0; }

const char **PROTOCOL_GetOptions(void)
{
    return active() ? (const char **)cmd(PROTO_CMD_GET_OPTIONS) : NULL;
}

void PROTOCOL_SetOptions(void)
{
    if (active())
        cmd(PROTO_CMD_SET_OPTIONS);
}

int PROTOCOL_GetTelemetryState(void) { return active() ? (int)cmd(PROTO_CMD_GET_TELEMETRY_STATE) : -1; }

int PROTOCOL_GetTelemetryType(void) { return active() ? (int)cmd(PROTO_CMD_GET_TELEMETRY_TYPE) : TELEMKIND_DEVO; }

void PROTOCOL_ResetTelemetry(void)
{
    if (active())
        cmd(PROTO_CMD_RESET_TELEMETRY);
}

// ---- Option tables ----

unsigned PROTOCOL_OptionValueCount(const char *const *opt)
{
    unsigned n = 0;
    while (opt[1 + n])
        n++;
    return n;
}

const char **PROTOCOL_NextOption(const char **opt)
{
    return opt + 1 + PROTOCOL_OptionValueCount(opt) + 1;
}

u8 PROTOCOL_OptionIsNumeric(const char *const *opt)
{
    unsigned n = PROTOCOL_OptionValueCount(opt);
    if (n != 2 && n != 3)
        return 0;
    if (exact_atoi(opt[1]) == 0 && exact_atoi(opt[2]) == 0)
        return 0;
    return n == 2 || exact_atoi(opt[3]) != 0;
}

u8 PROTOCOL_RepairOption(unsigned idx, s16 lo, s16 hi, s16 fallback)
{
    if (idx >= NUM_PROTO_OPTS)
        return 0;
    s16 v = Model.proto_opts[idx];
    if (v >= lo && v <= hi)
        return 0;
    Model.proto_opts[idx] = fallback;
    return 1;
}
