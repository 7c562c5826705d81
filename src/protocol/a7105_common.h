// Chip steps the A7105 protocols share (Flysky, AFHDS-2A, Hubsan, Bugs3, Joysway): waiting for a
// calibration and the IF filter and VCO calibration at both ends of the band. They run while a
// protocol starts, before its timer: they may spin on the clock, but never allocate, lock or print.
#pragma once
#include "common.h"

// Waits until CALC reads 0 (the calibrations it asked for are done), feeding the watchdog first;
// returns 1 then, 0 when CALC still reads non-zero after 500 ms.
int A7105COMMON_WaitCalibration(void);
// The IF filter calibration, then VCO_CURCAL 0x13, VCO_SBCAL_II 0x3B and the VCO calibration at
// channels 0x00 and 0xA0, each VCO_SBCAL_I reading stored in band[0] and band[1]. Returns 1 when all
// passed; 0 at the first that timed out or flagged a failure (IF_CALIB_I bit 4, VCO_SBCAL_I bit 3).
int A7105COMMON_CalibrateIfVco(u8 band[2]);
