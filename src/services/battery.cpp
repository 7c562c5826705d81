// Battery watch, run from the main loop every 100 ms and once more at power-off.
#include "services/battery.h"
#include "target.h"
#include "config/model.h"
#include "config/tx.h"
#include "services/music.h"
#include "pages/pages.h"

#define BATTERY_HYSTERESIS_MV 200

static u8 warned;                       // BATTERY_CRITICAL | BATTERY_WARNING
static u32 next_battery_warning;
static u8 tune_due;                     // 0 once the one tune of a warning without repeats has played

void BATTERY_Init(void)
{
    warned = 0;
    next_battery_warning = 0;
    tune_due = 0;
}

u8 BATTERY_Check(void)
{
    u32 v = PWR_ReadVoltage();
    u32 now = CLOCK_getms();
    if (v < Transmitter.batt_alarm && !(warned & BATTERY_WARNING)) {
        warned |= BATTERY_WARNING;
        next_battery_warning = now;
        tune_due = 1;
    } else if (v > (u32)Transmitter.batt_alarm + BATTERY_HYSTERESIS_MV) {
        warned &= (u8)~BATTERY_WARNING;
    }
    if ((warned & BATTERY_WARNING) && tune_due && (s32)(now - next_battery_warning) >= 0) {
        MUSIC_Play(MUSIC_BATT_ALARM);
        // An interval of 0 ("Off") sounds the warning once instead of restarting it at every check.
        next_battery_warning = now + (u32)Transmitter.batt_warning_interval * 1000;
        tune_due = Transmitter.batt_warning_interval != 0;
    }
    if (v < Transmitter.batt_critical && !(warned & BATTERY_CRITICAL)) {
        // The last chance to keep what changed: save now, then keep the flash from being written
        // while the supply may fail in the middle of a write.
        PAGE_Test();
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        SPI_FlashBlockWriteEnable(0);
        warned |= BATTERY_CRITICAL;
        PAGE_ShowLowBattDialog();
    } else if (v > (u32)Transmitter.batt_critical + BATTERY_HYSTERESIS_MV && (warned & BATTERY_CRITICAL)) {
        warned &= (u8)~BATTERY_CRITICAL;
        SPI_FlashBlockWriteEnable(1);
    }
    return warned;
}
