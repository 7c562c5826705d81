// The Transmitter record: defaults, reading and writing "tx.ini", and the change checksum.
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "config/hardware.h"
#include "config/ini.h"
#include "config/tx.h"
#include "misc.h"
#include "mixer/inputs.h"
#include "target.h"

#define TX_FILE "tx.ini"
#define CALIBRATE "calibrate"

struct Transmitter Transmitter;

static u32 saved_crc;   // checksum of the settings as last loaded or written
static u8 tx_unreadable; // "tx.ini" exists but could not be read at the last load

// A numeric key and the field it fills, by its offset in a record (Transmitter, or one stick's
// calibration); the value is stored into the field's width. No pointers: the tables stay constant
// data in any build.
struct tx_key {
    char name[22];
    u16 offset;
    u8 size;
};
#define TX(field) (u16)offsetof(struct Transmitter, field)
#define CAL(field) (u16)offsetof(struct StickCalibration, field)

static const struct tx_key top_keys[] = {
    {"current_model", TX(current_model), 1},
    {"language", TX(language), 1},
    {"music_shutdown", TX(music_shutdown), 1},
    {"mode", TX(mode), 4},
    {"brightness", TX(brightness), 1},
    {"contrast", TX(contrast), 1},
    {"volume", TX(volume), 1},
    {"vibration", TX(vibration), 1},
    {"power_alarm", TX(power_alarm), 1},
    {"batt_alarm", TX(batt_alarm), 2},
    {"batt_critical", TX(batt_critical), 2},
    {"batt_warning_interval", TX(batt_warning_interval), 2},
    {"splash_delay", TX(splash_delay), 1},
};

static const struct tx_key dimmer_keys[] = {
    {"timer", TX(auto_dimmer.timer), 4},
    {"dimvalue", TX(auto_dimmer.dimvalue), 1},
};

static const struct tx_key countdown_keys[] = {
    {"prealerttime", TX(countdown_timer_settings.prealerttime), 4},
    {"prealertinterval", TX(countdown_timer_settings.prealertinterval), 2},
    {"timeupinterval", TX(countdown_timer_settings.timeupinterval), 2},
};

// A decimal number, cut to 32 bits; overlong digit strings saturate instead of overflowing.
static u32 read_number(const char *value)
{
    return (u32)strtoll(value, NULL, 10);
}

static void store(u8 *field, u8 size, u32 v)
{
    switch (size) {
    case 1: *field = (u8)v; break;
    case 2: { u16 h = (u16)v; memcpy(field, &h, 2); break; }
    default: memcpy(field, &v, 4); break;
    }
}

// Sets the key's field from the value; returns 1, or 0 when the key is not in the table.
static int set_key(void *base, const struct tx_key *keys, unsigned count, const char *name,
                   const char *value)
{
    for (unsigned i = 0; i < count; i++) {
        if (strcasecmp(name, keys[i].name) == 0) {
            store((u8 *)base + keys[i].offset, keys[i].size, read_number(value));
            return 1;
        }
    }
    return 0;
}

int CONFIG_TxIniHandler(void *user, const char *section, const char *name, const char *value)
{
    (void)user;
    if (section[0] == '\0') {
        if (strcasecmp(name, "mode") == 0) {
            // The stick mode selects one of four input mappings; anything else would leave the
            // mixer without one, so such a line is refused and the mode kept.
            u32 mode = read_number(value);
            if (mode < 1 || mode > 4)
                return 0;
            Transmitter.mode = mode;
            return 1;
        }
        return set_key(&Transmitter, top_keys, ARRAY_SIZE(top_keys), name, value);
    }
    size_t cal_len = strlen(CALIBRATE);
    if (strncasecmp(section, CALIBRATE, cal_len) == 0 && section[cal_len] != '\0') {
        u8 stick = (u8)strtol(section + cal_len, NULL, 10);
        if (stick == 0)
            return 0;
        if (stick > NUM_STICKS)
            return 1;
        struct StickCalibration *cal = &Transmitter.calibration[stick - 1];
        static const struct tx_key cal_keys[] = {{"max", CAL(max), 2}, {"min", CAL(min), 2},
                                                  {"zero", CAL(zero), 2}};
        return set_key(cal, cal_keys, ARRAY_SIZE(cal_keys), name, value);
    }
    if (strcasecmp(section, "autodimmer") == 0)
        return set_key(&Transmitter, dimmer_keys, ARRAY_SIZE(dimmer_keys), name, value);
    if (strcasecmp(section, "countdowntimersettings") == 0)
        return set_key(&Transmitter, countdown_keys, ARRAY_SIZE(countdown_keys), name, value);
    if (strcasecmp(section, "telemetry") == 0) {
        if (strcasecmp(name, "temp") == 0) {
            if (strcasecmp(value, "farenheit") == 0)
                Transmitter.telem_units |= TEMP_FAHRENHEIT;
            return 1;
        }
        if (strcasecmp(name, "length") == 0) {
            if (strcasecmp(value, "feet") == 0)
                Transmitter.telem_units |= LENGTH_FEET;
            return 1;
        }
        return 0;
    }
    return 0;
}

u32 CONFIG_TxChecksum(void)
{
    return Crc(&Transmitter, sizeof(Transmitter));
}

u32 CONFIG_LoadTx(void)
{
    memset(&Transmitter, 0, sizeof(Transmitter));
    Transmitter.current_model = 1;
    Transmitter.brightness = 5;
    Transmitter.contrast = 5;
    Transmitter.mode = 2;
    Transmitter.batt_alarm = 4100;
    Transmitter.batt_critical = 3900;
    Transmitter.batt_warning_interval = 30;
    Transmitter.splash_delay = 35;
    Transmitter.volume = 10;
    Transmitter.auto_dimmer.timer = 20000;
    Transmitter.auto_dimmer.dimvalue = 0;
    Transmitter.countdown_timer_settings.prealerttime = 30000;
    Transmitter.countdown_timer_settings.prealertinterval = 10000;
    Transmitter.countdown_timer_settings.timeupinterval = 10000;
    CHAN_SetSwitchCfg("");
    MCU_InitModules();
    CONFIG_LoadHardware();
    struct Transmitter defaults = Transmitter;
    tx_unreadable = CONFIG_IniParse(TX_FILE, CONFIG_TxIniHandler, NULL) == INI_UNREADABLE;
    if (tx_unreadable)
        Transmitter = defaults;     // not what a read error left half loaded
    saved_crc = CONFIG_TxChecksum();
    return saved_crc;
}

static void write_keys(FILE *fh, const char *fmt, const struct tx_key *keys, unsigned count)
{
    for (unsigned i = 0; i < count; i++) {
        const u8 *field = (const u8 *)&Transmitter + keys[i].offset;
        u16 h = 0;
        u32 v = 0;
        if (keys[i].size == 1) {
            v = *field;
        } else if (keys[i].size == 2) {
            memcpy(&h, field, 2);
            v = h;
        } else {
            memcpy(&v, field, 4);
        }
        tfp_fprintf(fh, fmt, keys[i].name, v);
    }
}

u8 CONFIG_TxUnreadable(void)
{
    return tx_unreadable;
}

u8 CONFIG_WriteTx(void)
{
    // A settings file that exists but could not be read is never written over.
    if (tx_unreadable)
        return 0;
    FILE *fh = CONFIG_SaveBegin(TX_FILE);
    if (!fh)
        return 0;
    write_keys(fh, "%s=%d\n", top_keys, ARRAY_SIZE(top_keys));
    for (int i = 0; i < NUM_STICKS; i++) {
        struct StickCalibration *cal = &Transmitter.calibration[i];
        tfp_fprintf(fh, "[%s%d]\n", CALIBRATE, i + 1);
        tfp_fprintf(fh, "  %s=%d\n", "max", cal->max);
        tfp_fprintf(fh, "  %s=%d\n", "min", cal->min);
        tfp_fprintf(fh, "  %s=%d\n", "zero", cal->zero);
    }
    tfp_fprintf(fh, "[%s]\n", "autodimmer");
    write_keys(fh, "%s=%u\n", dimmer_keys, ARRAY_SIZE(dimmer_keys));
    tfp_fprintf(fh, "[%s]\n", "countdowntimersettings");
    write_keys(fh, "%s=%u\n", countdown_keys, ARRAY_SIZE(countdown_keys));
    tfp_fprintf(fh, "[%s]\n", "telemetry");
    tfp_fprintf(fh, "%s=%s\n", "temp", (Transmitter.telem_units & TEMP_FAHRENHEIT) ? "farenheit" : "celcius");
    tfp_fprintf(fh, "%s=%s\n", "length", (Transmitter.telem_units & LENGTH_FEET) ? "feet" : "meters");
    return CONFIG_SaveEnd(fh, TX_FILE) ? 1 : 0;
}

void CONFIG_SaveTxIfNeeded(void)
{
    u32 crc = CONFIG_TxChecksum();
    if (crc == saved_crc)
        return;
    // The checksum is only kept once the file is really written: a save that failed is tried
    // again at the next opportunity instead of the changes being silently dropped.
    if (CONFIG_WriteTx())
        saved_crc = crc;
}
