// The protocol manager: the table of protocols and the one doorway to the active protocol's handler.
// It chooses the handler for Model.protocol, starts and stops it (holding the start back until the
// model's safety conditions are met), runs binding and its dialog, probes the radio modules at
// start-up and answers the protocol-neutral questions of the pages, the model file and the mixer.
// Every manager operation runs on the main loop; protocol callbacks (timer handler) call only
// PROTOCOL_SetBindState and PROTOCOL_SticksMoved.
#pragma once
#include <stdint.h>
#include "common.h"

// ---- Protocol numbers, radio modules, commands ----
enum { PROTOCOL_NONE = 0, PROTOCOL_DEVO = 1, PROTOCOL_WK2801 = 2, PROTOCOL_WK2601 = 3, PROTOCOL_WK2401 = 4,
       PROTOCOL_DSM2 = 5, PROTOCOL_DSMX = 6, PROTOCOL_J6PRO = 7, PROTOCOL_WFLY = 8, PROTOCOL_FLYSKY = 9,
       PROTOCOL_AFHDS2A = 10, PROTOCOL_HUBSAN = 11, PROTOCOL_FRSKY2WAY = 14, PROTOCOL_FRSKY1WAY = 15, PROTOCOL_FRSKYX = 16,
       PROTOCOL_V202 = 22, PROTOCOL_SYMAX = 26, PROTOCOL_BAYANG = 38, PROTOCOL_V761 = 56, PROTOCOL_PPM = 57,
       PROTOCOL_USBHID = 58, PROTOCOL_COUNT = 59 };
// Radio module numbers (Transmitter.module_enable index); MODULE_NONE: the protocol needs no chip.
enum { MODULE_CYRF6936 = 0, MODULE_A7105, MODULE_CC2500, MODULE_NRF24L01, MODULE_MULTIMOD, MODULE_NONE };
#define PROTO_MAP_LEN 5

// The commands every handler takes; a handler returns 0 for a command it does not know.
enum ProtoCmds {
    PROTO_CMD_INIT = 0,                 // start: set up the chip, arm the protocol timer; 0
    PROTO_CMD_DEINIT,                   // stop the timer, chip to reset; 1 the chip answered, -1 it did not
    PROTO_CMD_BIND,                     // start binding (most restart in bind mode); 0
    PROTO_CMD_AUTOBIND_ENABLED,         // 1 when the protocol binds by itself at every start
    PROTO_CMD_NUM_CHANNELS,             // largest channel count it carries
    PROTO_CMD_DEFAULT_NUM_CHANNELS,     // channel count a new model gets with it
    PROTO_CMD_CURRENT_ID,               // transmitter ID in use
    PROTO_CMD_GET_OPTIONS,              // address of the option table, 0 for none (may repair a value first)
    PROTO_CMD_SET_OPTIONS,              // the user changed an option
    PROTO_CMD_GET_TELEMETRY_STATE,      // -1 no telemetry, 0 turned off by an option, 1 on
    PROTO_CMD_GET_TELEMETRY_TYPE,       // TELEMKIND_FRSKY, TELEMKIND_DEVO or TELEMKIND_DSM
    PROTO_CMD_RESET_TELEMETRY,          // forget telemetry state
    PROTO_CMD_PROBE_MODULE,             // stop the timer, reset the chip: 1 present, -1 missing, 0 not probed
};
// A protocol's command handler (`<NAME>_Cmds`, declared in protocol/interface.h).
typedef intptr_t (*ProtoCmdFn)(enum ProtoCmds cmd);

// proto_state bits (PROTOCOL_State).
#define STATE_LOADED 0x01               // a start was requested and the handler chosen
#define STATE_RUNNING 0x02              // the safety check passed (or was overridden), the protocol started
#define STATE_BINDING 0x04              // binding in progress
#define STATE_BIND_DIALOG 0x08          // the binding dialog is on screen
#define STATE_MODULE_DIALOG 0x10        // the missing-module dialog is up; the start waits for it to close

// ---- The protocol table (protocol_table.cpp): one row per protocol ----
#define PROTO_NAME_LEN 10               // longest protocol or module name ("Bugs3Mini") and its NUL
enum ProtoOrder { ORDER_NONE, ORDER_EATRG, ORDER_TAERG, ORDER_AETRG };
struct ProtocolInfo {
    char name[PROTO_NAME_LEN];  // the text stored in model files and shown by the selector
    u8 module;              // radio module the protocol needs, MODULE_NONE for none
    u8 order;               // input expected on channels 1-5 (ProtoOrder; PROTOCOL_ChannelMap gives the list)
    u8 max_channels;        // most channels it carries (a handler answering 0 gets this)
    u8 default_channels;    // channels a new model gets (a handler answering 0 gets this)
};

// The rows' names by protocol number: ProtocolNames[p] is PROTOCOL_Info(p)->name ("None", "DEVO",
// ... "USBHID"); p must be below PROTOCOL_COUNT.
struct ProtocolNameList {
    const char *operator[](unsigned proto) const;   // the name of row proto
};
extern const struct ProtocolNameList ProtocolNames;
extern const char ModuleNames[MODULE_NONE][PROTO_NAME_LEN];    // "CYRF6936" ... "MultiMod"
// Channel orders of the first five channels: position i holds the input the protocol expects on
// channel i + 1 (1 AIL, 2 ELE, 3 THR, 4 RUD, 6 HOLD1 as gear).
extern const u8 EATRG[PROTO_MAP_LEN];
extern const u8 TAERG[PROTO_MAP_LEN];
extern const u8 AETRG[PROTO_MAP_LEN];

const struct ProtocolInfo *PROTOCOL_Info(unsigned proto);  // table row of a protocol; NULL above 58
ProtoCmdFn PROTOCOL_TableHandler(unsigned proto);  // the table's handler; NULL while not built and above 58
unsigned PROTOCOL_GetModule(unsigned proto);   // module of a protocol's row; MODULE_NONE above 58
const u8 *PROTOCOL_ChannelMap(unsigned proto); // channel order of a protocol; NULL for none and above 58
int PROTOCOL_FindByName(const char *name);     // protocol number of a name (any case); -1 if none

// ---- Start, stop, bind ----
void PROTOCOL_Reset(void);              // forgets all manager state and handler replacements (start-up, tests)
void PROTOCOL_InitModules(void);        // probes the fitted modules, then starts or shows the missing-module dialog
void PROTOCOL_Init(u8 force);           // (re)starts Model.protocol; force skips the dialog wait and safety check
void PROTOCOL_DeInit(void);             // stops the protocol timer and the handler; state back to idle
void PROTOCOL_Load(void);               // chooses the handler of Model.protocol (none when its module is missing)
void PROTOCOL_Bind(void);               // starts binding, first starting the protocol when it is idle
u8 PROTOCOL_State(void);                // returns the STATE_ bits
u8 PROTOCOL_WaitingForSafe(void);       // returns 1 when loaded but held back by the safety check
// Model.safety settings of a source.
enum { SAFE_NONE = 0, SAFE_MIN, SAFE_ZERO, SAFE_MAX };
u64 PROTOCOL_CheckSafe(void);           // returns bit i set for each source i (0..48) outside its safety setting
// Binding: 0 ends it; 0xFFFFFFFF binds without a time limit; else ms from now. Records the sticks.
void PROTOCOL_SetBindState(u32 msec);
s32 PROTOCOL_Binding(void);             // returns 0 not binding, -1 without limit, else ms left (at least 1)
u8 PROTOCOL_SticksMoved(int init);      // init: records the sticks, 0; else 1 when moved by more than 3000
// The movement rule of PROTOCOL_SticksMoved: 1 when |ele0 - ele| + |ail0 - ail| exceeds 3000.
u8 PROTOCOL_SticksMovedFrom(s32 ele0, s32 ail0, s32 ele, s32 ail);
int PROTOCOL_MapChannel(int input, int def);   // 14 + i when input is entry i of the channel order, else def
void PROTOCOL_CheckDialogs(void);       // opens, refreshes and closes the protocol dialogs (every 100 ms)

// ---- For the protocols: the generator their transmitter IDs come from (misc.h's rand32_r) ----
u32 PROTOCOL_SerialStir(u32 seed);      // returns seed stirred by the board's 12 serial-number bytes
// Returns seed stirred by Model.fixed_id's four bytes (lowest first) when it is set, then by four zeros.
u32 PROTOCOL_FixedIdStir(u32 seed);

// ---- Queries (the "none" answers when there is no protocol or no handler) ----
u8 PROTOCOL_AutoBindEnabled(void);      // returns 1 when the protocol binds at every start (none: 1)
int PROTOCOL_NumChannels(void);         // returns the largest channel count, at most 16 (none: 16)
int PROTOCOL_DefaultNumChannels(void);  // returns a new model's channel count, at most 16 (none: 16)
u32 PROTOCOL_CurrentID(void);           // returns the transmitter ID in use (none: 0)
const char **PROTOCOL_GetOptions(void); // returns the option table; NULL when there is none
void PROTOCOL_SetOptions(void);         // tells the handler an option changed
int PROTOCOL_GetTelemetryState(void);   // returns -1 no telemetry, 0 turned off, 1 on (none: -1)
int PROTOCOL_GetTelemetryType(void);    // returns the telemetry kind (none: 1, the DEVO kind)
void PROTOCOL_ResetTelemetry(void);     // tells the handler to forget its telemetry state
u8 PROTOCOL_HasModule(unsigned proto);  // returns 1 when the protocol needs no module or its module is fitted
u8 PROTOCOL_HasPowerAmp(unsigned proto); // returns 1 when the protocol's module has a power amplifier
// Points the multi-module switch at a module (MODULE_NONE: none); returns 0 without a switch, else
// the switch's answer.
int PROTOCOL_SetSwitch(int module);

// ---- Option tables ----
// A table is: name, value texts, NULL; next name, values, NULL; ...; a NULL name ends it.
unsigned PROTOCOL_OptionValueCount(const char *const *opt);   // value texts of the option named at opt
const char **PROTOCOL_NextOption(const char **opt);           // the next option's name slot
// Returns 1 when the option named at opt is numeric ("min", "max" [, "step"] as whole numbers).
u8 PROTOCOL_OptionIsNumeric(const char *const *opt);
// Puts option value idx back to fallback when it lies outside lo..hi; returns 1 when it did.
u8 PROTOCOL_RepairOption(unsigned idx, s16 lo, s16 hi, s16 fallback);

// Replaces one protocol's handler (tests, benchmarks); NULL gives the row's own handler back.
void PROTOCOL_SetHandler(unsigned proto, ProtoCmdFn cmds);
