// Telemetry values: ids, names, ranges and display texts per kind of record, and the model's alarms.
//
// TELEMETRY_SetUpdated is called by protocol callbacks in the timer handler: it only sets a bit with
// one indivisible read-modify-write, so it never allocates, prints or waits. The main loop takes the
// bits over (TELEMETRY_Alarm) with an indivisible exchange, so a bit set in between is never lost.
#include <string.h>
#include "services/telemetry.h"
#include "services/music.h"
#include "config/model.h"
#include "config/tx.h"
#include "protocol/protocol.h"
#include "pages/pages.h"
#include "target.h"
#include "misc.h"

struct Telemetry Telemetry;

#define NUM_ALARMS NUM_TELEM_ALARMS
#define FIRST_GPS_ID TELEMID_GPS_LAT

// How a value id is shown.
enum Format {
    FMT_INT,        // integer
    FMT_DB,         // integer with "d"
    FMT_VOLT1,      // tenths of a volt
    FMT_VOLT2,      // hundredths of a volt
    FMT_TEMP,       // degrees C, shown in the transmitter's unit
    FMT_AMPS,       // value * 196791 / 100000, tenths of an ampere
    FMT_ALT1,       // tenths of a metre, shown in the transmitter's unit
    FMT_G2,         // hundredths of a g
};
#define READ_S16 0x01       // the protocol stores a signed 16-bit reading
#define READ_DEVO_TEMP 0x02 // raw = degC + 20; raw 0 reads 0, raw 255 is no reading

struct ValueInfo {           // no pointers: the tables stay constant data in any build
    char name[10];
    char short_name[8];
    s32 min, max;           // range of an alarm threshold
    u8 format;
    u8 read;
};

static const struct ValueInfo devo_values[TELEMID_DEVO_LAST] = {
    {"TelemV1", "Volt1", 2, 999, FMT_VOLT1, 0},
    {"TelemV2", "Volt2", 2, 999, FMT_VOLT1, 0},
    {"TelemV3", "Volt3", 2, 999, FMT_VOLT1, 0},
    {"TelemT1", "Temp1", -20, 220, FMT_TEMP, READ_DEVO_TEMP},
    {"TelemT2", "Temp2", -20, 220, FMT_TEMP, READ_DEVO_TEMP},
    {"TelemT3", "Temp3", -20, 220, FMT_TEMP, READ_DEVO_TEMP},
    {"TelemT4", "Temp4", -20, 220, FMT_TEMP, READ_DEVO_TEMP},
    {"TelemRPM1", "RPM1", 120, 30600, FMT_INT, 0},
    {"TelemRPM2", "RPM2", 120, 30600, FMT_INT, 0},
};

static const struct ValueInfo dsm_values[TELEMID_DSM_LAST] = {
    {"FadesA", "FadesA", 0, 999, FMT_INT, 0},
    {"FadesB", "FadesB", 0, 999, FMT_INT, 0},
    {"FadesL", "FadesL", 0, 999, FMT_INT, 0},
    {"FadesR", "FadesR", 0, 999, FMT_INT, 0},
    {"Loss", "Loss", 0, 999, FMT_INT, 0},
    {"Holds", "Holds", 0, 999, FMT_INT, 0},
    {"Volt1", "RxV", 0, 800, FMT_VOLT2, 0},
    {"Volt2", "Bat", 0, 6000, FMT_VOLT2, 0},
    {"RPM", "RPM", 200, 65500, FMT_INT, 0},
    {"Temp", "Temp", -40, 538, FMT_TEMP, READ_S16},
    {"Amps", "Amps", -762, 762, FMT_AMPS, READ_S16},
    {"AirSpd", "AirSpd", 0, 999, FMT_INT, 0},
    {"Alt.", "Alt.", 0, 65500, FMT_ALT1, READ_S16},
    {"Alt.max", "Alt.max", 0, 65500, FMT_ALT1, READ_S16},
    {"g -> X", "g -> X", -4000, 4000, FMT_G2, READ_S16},
    {"g -> Y", "g -> Y", -4000, 4000, FMT_G2, READ_S16},
    {"g -> Z", "g -> Z", -4000, 4000, FMT_G2, READ_S16},
    {"g max X", "g max X", -4000, 4000, FMT_G2, READ_S16},
    {"g max Y", "g max Y", -4000, 4000, FMT_G2, READ_S16},
    {"g max Z", "g max Z", -4000, 4000, FMT_G2, READ_S16},
    {"g min Z", "g min Z", -4000, 4000, FMT_G2, READ_S16},
    {"Var.Alt", "Var.Alt", 0, 65500, FMT_ALT1, READ_S16},
    {"Var.CR1", "Var.CR1", 0, 25, FMT_ALT1, READ_S16},
    {"Var.CR2", "Var.CR2", 0, 50, FMT_ALT1, READ_S16},
    {"Var.CR3", "Var.CR3", 0, 100, FMT_ALT1, READ_S16},
    {"Var.CR4", "Var.CR4", 0, 150, FMT_ALT1, READ_S16},
    {"Var.CR5", "Var.CR5", 0, 200, FMT_ALT1, READ_S16},
    {"Var.CR6", "Var.CR6", 0, 250, FMT_ALT1, READ_S16},
};

static const struct ValueInfo frsky_values[TELEMID_FRSKY_LAST] = {
    {"TelemRSSI", "RSSI", 0, 60000, FMT_DB, 0},
    {"TelemV1", "Volt1", 0, 1326, FMT_VOLT2, 0},
    {"TelemV2", "Volt2", 0, 8538, FMT_VOLT2, 0},
    {"LQI", "LQI", 0, 127, FMT_INT, 0},
    {"LRSSI", "LRSSI", -200, -10, FMT_DB, 0},
};

static const char gps_names[TELEMID_LAST - FIRST_GPS_ID + 1][10] = {
    "Latitude", "Longitude", "Altitude", "Speed", "Time", "Heading", "SatCount",
};

// Alarm state: 0 quiet, 1 sounding, 2 muted.
enum { ALARM_QUIET = 0, ALARM_SOUNDING, ALARM_MUTED };
static u8 alarm_state[NUM_ALARMS];
static s32 mute_value[NUM_ALARMS];
static u32 alarm_time[NUM_ALARMS];     // next check of each alarm
static u8 k;                            // the alarm examined last
static u32 music_time;                  // earliest time of the next alarm sound
static u32 error_time;                  // end of the current update window
static u32 last_updated[2];             // the updated masks of the previous window

// Whether the clock time now has reached when, modulo 2^32.
static int reached(u32 now, u32 when) { return (s32)(now - when) >= 0; }

// The table row of a value id in the current kind, or NULL.
static const struct ValueInfo *value_info(unsigned id)
{
    switch (TELEMETRY_Type()) {
    case TELEMKIND_DSM:
        return id >= 1 && id <= TELEMID_DSM_LAST ? &dsm_values[id - 1] : NULL;
    case TELEMKIND_FRSKY:
        return id >= 1 && id <= TELEMID_FRSKY_LAST ? &frsky_values[id - 1] : NULL;
    default:
        return id >= 1 && id <= TELEMID_DEVO_LAST ? &devo_values[id - 1] : NULL;
    }
}

void TELEMETRY_Init(void)
{
    memset(&Telemetry, 0, sizeof(Telemetry));
    memset(alarm_state, 0, sizeof(alarm_state));
    memset(mute_value, 0, sizeof(mute_value));
    memset(alarm_time, 0, sizeof(alarm_time));
    memset(last_updated, 0, sizeof(last_updated));
    k = 0;
    music_time = 0;
    error_time = 0;
}

void TELEMETRY_SetType(int kind)
{
    u16 caps = (u16)(Telemetry.capabilities & ~(CAP_DSM | CAP_FRSKY));
    if (kind == TELEMKIND_DSM)
        caps |= CAP_DSM;
    else if (kind != TELEMKIND_DEVO)
        caps |= CAP_FRSKY;
    Telemetry.capabilities = caps;
}

int TELEMETRY_Type(void)
{
    if (Telemetry.capabilities & CAP_DSM)
        return TELEMKIND_DSM;
    if (Telemetry.capabilities & CAP_FRSKY)
        return TELEMKIND_FRSKY;
    return TELEMKIND_DEVO;
}

unsigned TELEMETRY_GetNumTelemSrc(void)
{
    switch (TELEMETRY_Type()) {
    case TELEMKIND_DSM: return TELEMID_DSM_LAST;
    case TELEMKIND_FRSKY: return TELEMID_FRSKY_LAST;
    default: return TELEMID_DEVO_LAST;
    }
}

void TELEMETRY_SetUpdated(unsigned id)
{
    if (id >= 64)
        return;
    __atomic_fetch_or(&Telemetry.updated[id / 32], 1u << (id % 32), __ATOMIC_RELAXED);
}

void TELEMETRY_SetValue(unsigned id, s32 value)
{
    switch (id) {
    case TELEMID_GPS_LAT: Telemetry.gps.latitude = value; break;
    case TELEMID_GPS_LONG: Telemetry.gps.longitude = value; break;
    case TELEMID_GPS_ALT: Telemetry.gps.altitude = value; break;
    case TELEMID_GPS_SPEED: Telemetry.gps.velocity = value; break;
    case TELEMID_GPS_TIME: Telemetry.gps.time = (u32)value; break;
    case TELEMID_GPS_HEADING: Telemetry.gps.heading = (u16)value; break;
    case TELEMID_GPS_SATCOUNT: Telemetry.gps.satcount = (u8)value; break;
    default:
        if (id == 0 || id >= TELEM_NUM_VALUES)
            return;
        Telemetry.value[id] = value;
        break;
    }
    TELEMETRY_SetUpdated(id);
}

unsigned TELEMETRY_IsUpdated(unsigned id)
{
    u32 now0 = __atomic_load_n(&Telemetry.updated[0], __ATOMIC_RELAXED);
    u32 now1 = __atomic_load_n(&Telemetry.updated[1], __ATOMIC_RELAXED);
    if (id == TELEMID_ANY)
        return (now0 | now1 | last_updated[0] | last_updated[1]) != 0;
    if (id >= 64)
        return 0;
    u32 mask = id < 32 ? now0 | last_updated[0] : now1 | last_updated[1];
    return (mask >> (id % 32)) & 1;
}

s32 TELEMETRY_GetValue(unsigned id)
{
    switch (id) {
    case TELEMID_GPS_LAT: return Telemetry.gps.latitude;
    case TELEMID_GPS_LONG: return Telemetry.gps.longitude;
    case TELEMID_GPS_ALT: return Telemetry.gps.altitude;
    case TELEMID_GPS_SPEED: return Telemetry.gps.velocity;
    case TELEMID_GPS_TIME: return (s32)Telemetry.gps.time;
    case TELEMID_GPS_HEADING: return Telemetry.gps.heading;
    case TELEMID_GPS_SATCOUNT: return Telemetry.gps.satcount;
    default: break;
    }
    if (id == 0 || id >= TELEM_NUM_VALUES)
        return 0;
    s32 v = Telemetry.value[id];
    if ((v & 0x7FFF) == 0x7FFF)
        return 0;
    const struct ValueInfo *info = value_info(id);
    if (!info)
        return v;
    if (info->read & READ_S16)
        return (s16)(u16)v;
    if (info->read & READ_DEVO_TEMP)
        return v == 0 || v == 255 ? 0 : v - 20;
    return v;
}

// Writes value with the given decimals and unit letter (0: none). A value with too many digits for
// its decimals loses them: at most three digits are shown beside a decimal point.
static void format_number(char *str, s32 value, unsigned decimals, char unit)
{
    char digits[16];
    u32 mag = value < 0 ? 0u - (u32)value : (u32)value;
    int len = tfp_sprintf(digits, "%u", mag);
    int want = (int)decimals + 1;
    if (len < want) {
        memmove(digits + (want - len), digits, (size_t)len + 1);
        memset(digits, '0', (size_t)(want - len));
        len = want;
    }
    char *p = str;
    if (value < 0)
        *p++ = '-';
    int d = (int)decimals;
    if (d > 0 && len <= d + 2 && value != 0) {
        int whole = len - d;
        int keep = len <= 3 ? len : 3;
        memcpy(p, digits, (size_t)whole);
        p += whole;
        *p++ = '.';
        memcpy(p, digits + whole, (size_t)(keep - whole));
        p += keep - whole;
    } else {
        memcpy(p, digits, (size_t)(len - d));
        p += len - d;
    }
    if (unit)
        *p++ = unit;
    *p = '\0';
}

static u32 magnitude(s32 v) { return v < 0 ? 0u - (u32)v : (u32)v; }

static void format_gps(char *str, unsigned id, s32 value)
{
    int feet = (Transmitter.telem_units & LENGTH_FEET) != 0;
    u32 mag = magnitude(value);
    switch (id) {
    case TELEMID_GPS_LAT:
    case TELEMID_GPS_LONG: {
        char hemi = id == TELEMID_GPS_LAT ? (value >= 0 ? 'N' : 'S') : (value >= 0 ? 'E' : 'W');
        tfp_sprintf(str, "%c %3u\xc2\xb0 %02u' %02u.%03u\"", hemi, mag / 3600000, (mag % 3600000) / 60000,
                    (mag % 60000) / 1000, mag % 1000);
        break;
    }
    case TELEMID_GPS_ALT: {
        u64 shown = feet ? (u64)mag * 328 / 100 : mag;
        tfp_sprintf(str, "%c%u.%03u%s", value < 0 ? '-' : ' ', (u32)(shown / 1000), (u32)(shown % 1000),
                    feet ? "ft" : "m");
        break;
    }
    case TELEMID_GPS_SPEED: {
        // Thousandths of km/h or of mph; a negative speed is no real reading but keeps its sign.
        u64 shown = (u64)mag * (feet ? 2237 : 3600) / 1000;
        tfp_sprintf(str, "%s%u.%03u%s", value < 0 ? "-" : "", (u32)(shown / 1000), (u32)(shown % 1000),
                    feet ? "mph" : "km/h");
        break;
    }
    case TELEMID_GPS_TIME: {
        u32 t = (u32)value;
        tfp_sprintf(str, "%2u:%02u:%02u %4u-%02u-%02u", (t >> 12) & 0x1F, (t >> 6) & 0x3F, t & 0x3F,
                    (t >> 26) + 2000, (t >> 22) & 0x0F, (t >> 17) & 0x1F);
        break;
    }
    case TELEMID_GPS_HEADING:
        format_number(str, value, 1, 0);
        break;
    default:
        format_number(str, value, 0, 0);
        break;
    }
}

const char *TELEMETRY_GetValueStrByValue(char *str, unsigned id, s32 value)
{
    if (id >= FIRST_GPS_ID && id <= TELEMID_LAST) {
        format_gps(str, id, value);
        return str;
    }
    const struct ValueInfo *info = value_info(id);
    switch (info ? info->format : (u8)FMT_INT) {
    case FMT_DB:
        format_number(str, value, 0, 'd');
        break;
    case FMT_VOLT1:
        format_number(str, value, 1, 'V');
        break;
    case FMT_VOLT2:
        format_number(str, value, 2, 'V');
        break;
    case FMT_TEMP:
        if (Transmitter.telem_units & TEMP_FAHRENHEIT) {
            if (value != 0)
                value = (s32)(((s64)value * 9 + 160) / 5);
            format_number(str, value, 0, 'F');
        } else {
            format_number(str, value, 0, 'C');
        }
        break;
    case FMT_AMPS:
        format_number(str, (s32)((s64)value * 196791 / 100000), 1, 'A');
        break;
    case FMT_ALT1:
        if (Transmitter.telem_units & LENGTH_FEET)
            format_number(str, (s32)((s64)value * 328 / 100), 1, '\'');
        else
            format_number(str, value, 1, 'm');
        break;
    case FMT_G2:
        format_number(str, value, 2, 'g');
        break;
    default:
        format_number(str, value, 0, 0);
        break;
    }
    return str;
}

const char *TELEMETRY_GetValueStr(char *str, unsigned id)
{
    return TELEMETRY_GetValueStrByValue(str, id, TELEMETRY_GetValue(id));
}

static const char *value_name(char *str, unsigned id, int short_name)
{
    const struct ValueInfo *info = value_info(id);
    if (id == 0)
        strcpy(str, "None");
    else if (info)
        strcpy(str, short_name ? info->short_name : info->name);
    else if (id >= FIRST_GPS_ID && id <= TELEMID_LAST)
        strcpy(str, gps_names[id - FIRST_GPS_ID]);
    else if (TELEMETRY_Type() == TELEMKIND_FRSKY && id < TELEM_NUM_VALUES)
        tfp_sprintf(str, "FrST%d", id);
    else
        str[0] = '\0';
    return str;
}

const char *TELEMETRY_Name(char *str, unsigned id) { return value_name(str, id, 0); }
const char *TELEMETRY_ShortName(char *str, unsigned id) { return value_name(str, id, 1); }

s32 TELEMETRY_GetMinValue(unsigned id)
{
    const struct ValueInfo *info = value_info(id);
    return info ? info->min : 0;
}

s32 TELEMETRY_GetMaxValue(unsigned id)
{
    const struct ValueInfo *info = value_info(id);
    return info ? info->max : 0;
}

// ---- Alarms ----

static void reset_alarm(unsigned i)
{
    alarm_state[i] = ALARM_QUIET;
    mute_value[i] = 0;
}

void TELEMETRY_Alarm(void)
{
    if (PROTOCOL_GetTelemetryState() == 0)
        return;
    u32 now = CLOCK_getms();
    // A value counts as updated while its bit is in this window or the previous one: 5 to 10 s.
    if (reached(now, error_time)) {
        error_time = now + 5000;
        for (int w = 0; w < 2; w++)
            last_updated[w] = __atomic_exchange_n(&Telemetry.updated[w], 0u, __ATOMIC_RELAXED);
    }
    k = (u8)((k + 1) % NUM_ALARMS);
    if (reached(now, alarm_time[k])) {
        alarm_time[k] = now + 500;
        unsigned id = Model.telem_alarm[k];
        if (id == 0 || !TELEMETRY_IsUpdated(id)) {
            reset_alarm(k);
        } else {
            s32 v = TELEMETRY_GetValue(id);
            int above = (s64)v - mute_value[k] > Model.telem_alarm_val[k];
            int triggered = above ^ ((Model.telem_flags >> k) & 1);
            if (triggered && alarm_state[k] == ALARM_QUIET)
                alarm_state[k] = ALARM_SOUNDING;
            else if (!triggered && alarm_state[k] != ALARM_QUIET)
                alarm_state[k] = ALARM_QUIET;
        }
    }
    if (alarm_state[k] == ALARM_SOUNDING && reached(now, music_time)) {
        music_time = now + 2000;
        // Alarms 4 to 6 also bring up the monitor, for values up to the kind's number plus 9.
        if (k >= 3 && Model.telem_alarm[k] <= TELEMETRY_Type() + 9)
            PAGE_ShowTelemetryAlarm();
        MUSIC_Play((u16)(MUSIC_TELEMALARM1 + k));
    }
}

void TELEMETRY_MuteAlarm(void)
{
    for (unsigned i = 0; i < NUM_ALARMS; i++) {
        if (alarm_state[i] != ALARM_SOUNDING)
            continue;
        mute_value[i] = TELEMETRY_GetValue(Model.telem_alarm[i]) - 256 * ((Model.telem_flags >> i) & 1);
        alarm_state[i] = ALARM_MUTED;
    }
}

void TELEMETRY_ResetAlarm(unsigned alarm)
{
    if (alarm < NUM_ALARMS)
        reset_alarm(alarm);
}

unsigned TELEMETRY_HasAlarm(unsigned id)
{
    if (id == 0)
        return 0;
    for (unsigned i = 0; i < NUM_ALARMS; i++)
        if (Model.telem_alarm[i] == id)
            return alarm_state[i] == ALARM_SOUNDING;
    return 0;
}

void TELEMETRY_ResetValues(void)
{
    // The protocol forgets whatever it keeps of its own; the record's values are forgotten here.
    // The kind stays, as the protocol that set it still runs.
    PROTOCOL_ResetTelemetry();
    memset(&Telemetry.gps, 0, sizeof(Telemetry.gps));
    memset(Telemetry.value, 0, sizeof(Telemetry.value));
    for (int w = 0; w < 2; w++) {
        __atomic_store_n(&Telemetry.updated[w], 0u, __ATOMIC_RELAXED);
        last_updated[w] = 0;
    }
    SOUND_SetFrequency(3951, Transmitter.volume * 10u);
    SOUND_Start(100, NULL);
}
