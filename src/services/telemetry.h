// Telemetry: the record of values a protocol receives back from the model, their ids, names, ranges
// and display texts for each kind of record, and the six telemetry alarms of the model.
//
// Protocols write the record from their callbacks in the timer handler and then mark the id with
// TELEMETRY_SetUpdated; everything else reads it from the main loop. A value whose low 15 bits are
// all ones (0x7FFF, 0xFFFF) holds no reading and reads as 0.
#pragma once
#include "common.h"

// Kinds of record, as the protocols report them.
enum { TELEMKIND_FRSKY = 0, TELEMKIND_DEVO = 1, TELEMKIND_DSM = 2 };

// Value ids of the DEVO kind.
enum {
    TELEMID_DEVO_VOLT1 = 1, TELEMID_DEVO_VOLT2, TELEMID_DEVO_VOLT3,             // tenths of a volt
    TELEMID_DEVO_TEMP1, TELEMID_DEVO_TEMP2, TELEMID_DEVO_TEMP3, TELEMID_DEVO_TEMP4, // raw: degC + 20
    TELEMID_DEVO_RPM1, TELEMID_DEVO_RPM2,
    TELEMID_DEVO_LAST = TELEMID_DEVO_RPM2,
};
// Value ids of the DSM kind.
enum {
    TELEMID_DSM_FADESA = 1, TELEMID_DSM_FADESB, TELEMID_DSM_FADESL, TELEMID_DSM_FADESR,
    TELEMID_DSM_LOSS, TELEMID_DSM_HOLDS,
    TELEMID_DSM_VOLT1, TELEMID_DSM_VOLT2,                       // hundredths of a volt
    TELEMID_DSM_RPM, TELEMID_DSM_TEMP, TELEMID_DSM_AMPS, TELEMID_DSM_AIRSPEED,
    TELEMID_DSM_ALTITUDE, TELEMID_DSM_ALTITUDE_MAX,             // tenths of a metre
    TELEMID_DSM_GFORCE_X, TELEMID_DSM_GFORCE_Y, TELEMID_DSM_GFORCE_Z,   // hundredths of a g
    TELEMID_DSM_GFORCE_XMAX, TELEMID_DSM_GFORCE_YMAX, TELEMID_DSM_GFORCE_ZMAX,
    TELEMID_DSM_GFORCE_ZMIN,
    TELEMID_DSM_VARIO_ALT,
    TELEMID_DSM_VARIO_CR1, TELEMID_DSM_VARIO_CR2, TELEMID_DSM_VARIO_CR3,
    TELEMID_DSM_VARIO_CR4, TELEMID_DSM_VARIO_CR5, TELEMID_DSM_VARIO_CR6,
    TELEMID_DSM_LAST = TELEMID_DSM_VARIO_CR6,
};
// Value ids of the FrSky kind.
enum {
    TELEMID_FRSKY_RSSI = 1, TELEMID_FRSKY_VOLT1, TELEMID_FRSKY_VOLT2, TELEMID_FRSKY_LQI,
    TELEMID_FRSKY_LRSSI,
    TELEMID_FRSKY_LAST = TELEMID_FRSKY_LRSSI,
};
// GPS value ids, the same for every kind; they read the gps fields of the record.
enum {
    TELEMID_GPS_LAT = 29, TELEMID_GPS_LONG, TELEMID_GPS_ALT, TELEMID_GPS_SPEED, TELEMID_GPS_TIME,
    TELEMID_GPS_HEADING, TELEMID_GPS_SATCOUNT,
    TELEMID_LAST = TELEMID_GPS_SATCOUNT,
};
#define TELEM_NUM_VALUES 29             // entries of Telemetry.value: ids 0..28 (0 unused)
#define TELEMID_ANY 255                 // TELEMETRY_IsUpdated: whether any value was updated

// Bits of Telemetry.capabilities that tell the kind (neither bit: DEVO).
#define CAP_DSM 0x01
#define CAP_FRSKY 0x02

// Packed GPS time: bits 0-5 seconds, 6-11 minutes, 12-16 hours, 17-21 day, 22-25 month,
// 26-31 year - 2000.
#define TELEM_GPS_TIME(year, month, day, h, m, s) \
    ((u32)((year) - 2000) << 26 | (u32)(month) << 22 | (u32)(day) << 17 | (u32)(h) << 12 | (u32)(m) << 6 | \
     (u32)(s))

struct TelemetryGps {
    s32 latitude;       // thousandths of an arc-second, north positive
    s32 longitude;      // thousandths of an arc-second, east positive
    s32 altitude;       // millimetres
    s32 velocity;       // millimetres per second
    u32 time;           // packed as TELEM_GPS_TIME
    u16 heading;        // tenths of a degree
    u8 satcount;
    u8 reserved;
};

struct Telemetry {
    struct TelemetryGps gps;
    s32 value[TELEM_NUM_VALUES];        // by value id
    u16 capabilities;                   // CAP_DSM, CAP_FRSKY
    u16 reserved;
    u32 updated[2];                     // bit id % 32 of word id / 32: written in this 5 s window
};
extern struct Telemetry Telemetry;

void TELEMETRY_Init(void);              // clears the record (DEVO kind) and quiets every alarm
void TELEMETRY_SetType(int kind);       // sets the kind of record; an unknown kind counts as FrSky
int TELEMETRY_Type(void);               // returns the kind of record (TELEMKIND_...)
unsigned TELEMETRY_GetNumTelemSrc(void); // value ids in use by the current kind (9, 28 or 5)
// Marks id as written in this window; ids above 63 are ignored. Safe in the timer handler.
void TELEMETRY_SetUpdated(unsigned id);
// Stores a reading of id (the gps field of a GPS id) and marks it updated, as a protocol does;
// ids without a place in the record are ignored.
void TELEMETRY_SetValue(unsigned id, s32 value);
// Returns 1 when id was written in this or the previous 5 s window; id 255 asks about any id.
unsigned TELEMETRY_IsUpdated(unsigned id);
// Returns the value of id as the pages and alarms use it; 0 without a reading or for unknown ids.
s32 TELEMETRY_GetValue(unsigned id);
// Writes the display text of id's current value into str (at least 24 bytes); returns str.
const char *TELEMETRY_GetValueStr(char *str, unsigned id);
// Writes the display text id would have for value into str (at least 24 bytes); returns str.
const char *TELEMETRY_GetValueStrByValue(char *str, unsigned id, s32 value);
const char *TELEMETRY_Name(char *str, unsigned id);      // long name of a value id; "" for an unused id
const char *TELEMETRY_ShortName(char *str, unsigned id); // short name of a value id; "" for an unused id
s32 TELEMETRY_GetMinValue(unsigned id); // lowest alarm threshold of id for the current kind; 0 if none
s32 TELEMETRY_GetMaxValue(unsigned id); // highest alarm threshold of id; 0 if id takes no alarm

void TELEMETRY_Alarm(void);             // checks and sounds the alarms (every 100 ms); 4-6 bring up the monitor
void TELEMETRY_MuteAlarm(void);         // mutes every sounding alarm at its current value
void TELEMETRY_ResetAlarm(unsigned alarm); // quiets alarm 0..5 and forgets its muted level
unsigned TELEMETRY_HasAlarm(unsigned id); // 1 when the first alarm watching id is sounding, else 0
// Asks the protocol to forget its telemetry, forgets every received value (the kind stays) and
// confirms with a short high beep.
void TELEMETRY_ResetValues(void);
