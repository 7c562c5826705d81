// The AMICCOM A7105 driver (module 1). A write sends the register number (below 0x40) and the data; a
// read sends the register number | 0x40 and reads the answer over the shared data line; a strobe is
// one command byte.
#pragma once
#include "common.h"

// Register numbers (datasheet names).
enum {
    A7105_00_MODE = 0x00, A7105_01_MODE_CONTROL, A7105_02_CALC, A7105_03_FIFOI, A7105_04_FIFOII,
    A7105_05_FIFO_DATA, A7105_06_ID_DATA, A7105_07_RC_OSC_I, A7105_08_RC_OSC_II, A7105_09_RC_OSC_III,
    A7105_0A_CK0_PIN, A7105_0B_GPIO1_PIN1, A7105_0C_GPIO2_PIN_II, A7105_0D_CLOCK, A7105_0E_DATA_RATE,
    A7105_0F_PLL_I, A7105_10_PLL_II, A7105_11_PLL_III, A7105_12_PLL_IV, A7105_13_PLL_V, A7105_14_TX_I,
    A7105_15_TX_II, A7105_16_DELAY_I, A7105_17_DELAY_II, A7105_18_RX, A7105_19_RX_GAIN_I,
    A7105_1A_RX_GAIN_II, A7105_1B_RX_GAIN_III, A7105_1C_RX_GAIN_IV, A7105_1D_RSSI_THOLD,
    A7105_1E_ADC, A7105_1F_CODE_I, A7105_20_CODE_II, A7105_21_CODE_III, A7105_22_IF_CALIB_I,
    A7105_23_IF_CALIB_II, A7105_24_VCO_CURCAL, A7105_25_VCO_SBCAL_I, A7105_26_VCO_SBCAL_II,
    A7105_27_BATTERY_DET, A7105_28_TX_TEST, A7105_29_RX_DEM_TEST_I, A7105_2A_RX_DEM_TEST_II,
    A7105_2B_CPC, A7105_2C_XTAL_TEST, A7105_2D_PLL_TEST, A7105_2E_VCO_TEST_I, A7105_2F_VCO_TEST_II,
    A7105_30_IFAT, A7105_31_RSCALE, A7105_32_FILTER_TEST,
};

// Strobe commands.
enum { A7105_SLEEP = 0x80, A7105_IDLE = 0x90, A7105_STANDBY = 0xA0, A7105_PLL = 0xB0, A7105_RX = 0xC0,
       A7105_TX = 0xD0, A7105_RST_WRPTR = 0xE0, A7105_RST_RDPTR = 0xF0 };

void A7105_WriteReg(u8 reg, u8 data);           // writes one register
u8 A7105_ReadReg(u8 reg);                       // returns one register's value
void A7105_Strobe(u8 command);                  // sends one strobe command
int A7105_Reset(void);                          // resets the chip; 1 when PLL II then reads 0x9E, else 0
void A7105_WriteID(u32 id);                     // sets the 4-byte ID, most significant byte first
void A7105_WriteData(const u8 *data, u8 length, u8 channel); // loads the FIFO, tunes, transmits
u8 A7105_ReadData(u8 *buffer, u8 length);       // reads length bytes of the receive FIFO; returns length
void A7105_SetTxRxMode(int mode);               // RF_MODE_IDLE/TX/RX: the amplifier pins GIO1/GIO2
void A7105_SetPower(int level);                 // TX TEST from the power table (0x00 outside 0-7)
void A7105_AdjustLOBaseFreq(s16 offset);        // moves the base frequency by offset (-300..300)
