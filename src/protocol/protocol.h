// The protocol manager, and the constant protocol table it is built on.
#pragma once
#include "common.h"

void PROTOCOL_InitModules(void);        // probes the radio modules and starts the selected protocol
void PROTOCOL_CheckDialogs(void);       // raises protocol dialogs (every 100 ms)
u8 PROTOCOL_WaitingForSafe(void);       // returns 1 while a loaded protocol waits for the start-up safety check, else 0

// ---- The protocol table ----
enum { PROTOCOL_NONE = 0, PROTOCOL_DEVO = 1, PROTOCOL_DSM2 = 5, PROTOCOL_DSMX = 6,
       PROTOCOL_FLYSKY = 9, PROTOCOL_HUBSAN = 11, PROTOCOL_FRSKYX = 16, PROTOCOL_SYMAX = 26,
       PROTOCOL_BAYANG = 38, PROTOCOL_PPM = 57, PROTOCOL_USBHID = 58, PROTOCOL_COUNT = 59 };
// Radio module numbers (Transmitter.module_enable index); MODULE_NONE: the protocol needs no chip.
enum { MODULE_CYRF6936 = 0, MODULE_A7105, MODULE_CC2500, MODULE_NRF24L01, MODULE_MULTIMOD,
       MODULE_NONE };
#define PROTO_MAP_LEN 5

struct ProtocolInfo {
    const char *name;       // the text stored in model files and shown by the selector
    u8 module;              // radio module the protocol needs, MODULE_NONE for none
    u8 max_channels;        // most channels the protocol carries
    u8 default_channels;    // channels a new model gets with it
};

extern const char *const ProtocolNames[PROTOCOL_COUNT];        // "None", "DEVO", ... "USBHID"
extern const char *const ModuleNames[MODULE_NONE];             // "CYRF6936" ... "MultiMod"
// Channel orders of the first five channels: position i holds the input the protocol expects on
// channel i + 1 (1 AIL, 2 ELE, 3 THR, 4 RUD, 6 HOLD1 as gear).
extern const u8 EATRG[PROTO_MAP_LEN];
extern const u8 TAERG[PROTO_MAP_LEN];
extern const u8 AETRG[PROTO_MAP_LEN];
extern const u8 *const ProtocolChannelMap[PROTOCOL_COUNT];     // NULL for None, PPM and USBHID

const struct ProtocolInfo *PROTOCOL_Info(unsigned proto);  // table row of a protocol; NULL above 58
unsigned PROTOCOL_GetModule(unsigned proto);   // module of a protocol number; MODULE_NONE for 0, 57, 58, >58
int PROTOCOL_FindByName(const char *name);     // protocol number of a name (any case); -1 if none

// ---- Manager queries the model file uses ----
void PROTOCOL_Load(void);               // chooses the handler of Model.protocol
void PROTOCOL_DeInit(void);             // stops the running protocol
const char **PROTOCOL_GetOptions(void); // the active protocol's option table; NULL when it has none
unsigned PROTOCOL_HasPowerAmp(unsigned proto);  // 1 when the protocol's radio module has a power amplifier

int PROTOCOL_GetTelemetryState(void);    // returns the telemetry state: 255 unsupported, 0 off, else on
