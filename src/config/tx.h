// The transmitter record: settings that belong to the transmitter itself ("tx.ini"), and the
// description of its hardware ("hardware.ini"). Like Model, it holds no implicit padding, so the
// whole record can be checksummed; the reserved members stay 0.
#pragma once
#include "common.h"
#include "config/model.h"

#define LENGTH_FEET 0x40
#define TEMP_FAHRENHEIT 0x80
#define FORCE_MODULES 0x02

enum { CYRF6936 = 0, A7105, CC2500, NRF24L01, MULTIMOD, TX_MODULE_LAST };

struct mcu_pin {
    u32 port;
    u32 pin;
};

struct StickCalibration {
    u16 max;
    u16 min;
    u16 zero;
};

struct AutoDimmer {
    u32 timer;
    u8 dimvalue;
    u8 reserved[3];
};

struct CountDownTimerSettings {
    u32 prealerttime;
    u16 prealertinterval;
    u16 timeupinterval;
};

struct Transmitter {
    u8 current_model;
    u8 language;
    u8 brightness;
    u8 contrast;
    u8 telem_units;
    u8 music_shutdown;
    u8 extra_hardware;                  // FORCE_MODULES
    u8 reserved0;
    u32 mode;                           // stick mode 1..4
    u16 batt_alarm;
    u16 batt_critical;
    u16 batt_warning_interval;
    u8 power_alarm;
    u8 splash_delay;
    u8 volume;
    u8 module_poweramp;
    u8 vibration;
    u8 reserved1;
    u32 ignore_src;
    u32 ignore_buttons;
    struct mcu_pin module_enable[NUM_TX_MODULES];
    u8 module_config[NUM_TX_MODULES];
    u8 reserved2[3];
    u32 txid;
    struct StickCalibration calibration[NUM_STICKS];
    struct AutoDimmer auto_dimmer;
    struct CountDownTimerSettings countdown_timer_settings;
};

extern struct Transmitter Transmitter;

u32 CONFIG_LoadTx(void);                // sets the defaults, reads "hardware.ini" then "tx.ini"; returns the checksum
u8 CONFIG_TxUnreadable(void);           // returns 1 when "tx.ini" exists but could not be read (it is then never written)
u8 CONFIG_WriteTx(void);                // writes "tx.ini" (safely); returns 1, or 0 when it cannot be written
void CONFIG_SaveTxIfNeeded(void);       // writes "tx.ini" when the settings changed since the last save
u32 CONFIG_TxChecksum(void);            // returns the CRC-32 of the whole Transmitter record
// The "tx.ini" handler of the INI reader: stores one pair into Transmitter; 1 accepted, 0 faulty.
int CONFIG_TxIniHandler(void *user, const char *section, const char *name, const char *value);
