// Chip steps the A7105 protocols share (Flysky, AFHDS-2A, Hubsan, Bugs3, Joysway): the reset and
// set-up retries of a start, waiting for a calibration, the IF filter and VCO calibration at both
// ends of the band, and following the power and frequency tune the user changes while a model flies.
// The set-up and calibrations run while a protocol starts, before its timer, and may spin on the
// clock; the following runs in the timer handler. None allocates, locks or prints.
#pragma once
#include "common.h"
#include "config/model.h"
#include "protocol/spi/a7105.h"

// Resets the chip and runs init (the protocol's register set-up and calibrations, 1 when they
// passed), up to 5 times until init passes; feeds the watchdog before each try. Returns 1 when one
// passed, 0 when all failed (the protocol then stays silent).
int A7105COMMON_SetUp(int (*init)(void));
// Waits until CALC reads 0 (the calibrations it asked for are done), feeding the watchdog first;
// returns 1 then, 0 when CALC still reads non-zero after 500 ms.
int A7105COMMON_WaitCalibration(void);
// The IF filter calibration, then VCO_CURCAL 0x13, VCO_SBCAL_II 0x3B and the VCO calibration at
// channels 0x00 and 0xA0, each VCO_SBCAL_I reading stored in band[0] and band[1]. Returns 1 when all
// passed; 0 at the first that timed out or flagged a failure (IF_CALIB_I bit 4, VCO_SBCAL_I bit 3).
int A7105COMMON_CalibrateIfVco(u8 band[2]);

// The following runs in every data callback: inline, so that it costs the timer handler no call.
// Sets the chip power when Model.tx_power differs from *level, and remembers it in *level.
static inline void A7105COMMON_FollowPower(u32 *level)
{
    if (*level != Model.tx_power) {
        *level = Model.tx_power;
        A7105_SetPower((int)*level);
    }
}

// Moves the base frequency by option when it differs from *offset, and remembers it in *offset.
static inline void A7105COMMON_FollowTune(s16 *offset, s16 option)
{
    if (*offset != option) {
        *offset = option;
        A7105_AdjustLOBaseFreq(option);
    }
}
