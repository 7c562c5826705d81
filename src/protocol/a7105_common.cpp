// Chip steps the A7105 protocols share. Runs while a protocol starts: no allocation, no printing.
#include "target.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"

#define CALIBRATION_MS 500
#define SETUP_ATTEMPTS 5        // chip reset and set-up tries before a start is given up

int A7105COMMON_SetUp(int (*init)(void))
{
    for (int attempt = 0; attempt < SETUP_ATTEMPTS; attempt++) {
        A7105_Reset();
        CLOCK_ResetWatchdog();
        if (init())
            return 1;
    }
    return 0;
}

int A7105COMMON_WaitCalibration(void)
{
    CLOCK_ResetWatchdog();
    u32 start = CLOCK_getms();
    while (A7105_ReadReg(A7105_02_CALC)) {
        if (CLOCK_getms() - start > CALIBRATION_MS)
            return 0;
        CLOCK_Spin();
    }
    return 1;
}

int A7105COMMON_CalibrateIfVco(u8 band[2])
{
    A7105_WriteReg(A7105_02_CALC, 0x01);
    if (!A7105COMMON_WaitCalibration() || (A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10))
        return 0;
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_26_VCO_SBCAL_II, 0x3B);
    static const u8 vco_channels[2] = {0x00, 0xA0};
    for (int k = 0; k < 2; k++) {
        A7105_WriteReg(A7105_0F_PLL_I, vco_channels[k]);
        A7105_WriteReg(A7105_02_CALC, 0x02);
        if (!A7105COMMON_WaitCalibration())
            return 0;
        band[k] = A7105_ReadReg(A7105_25_VCO_SBCAL_I);
        if (band[k] & 0x08)
            return 0;
    }
    return 1;
}
