// The Cypress CYRF6936 driver (module 0): register access and the steps every protocol of this chip
// shares. A write sends the address with bit 7 set and then the data; a read sends the address and
// clocks out 0x00 for each byte; burst transfers send the address once.
#pragma once
#include "common.h"

// Register addresses (datasheet names).
enum {
    CYRF_00_CHANNEL = 0x00, CYRF_01_TX_LENGTH, CYRF_02_TX_CTRL, CYRF_03_TX_CFG, CYRF_04_TX_IRQ_STATUS,
    CYRF_05_RX_CTRL, CYRF_06_RX_CFG, CYRF_07_RX_IRQ_STATUS, CYRF_08_RX_STATUS, CYRF_09_RX_COUNT,
    CYRF_0A_RX_LENGTH, CYRF_0B_PWR_CTRL, CYRF_0C_XTAL_CTRL, CYRF_0D_IO_CFG, CYRF_0E_GPIO_CTRL,
    CYRF_0F_XACT_CFG, CYRF_10_FRAMING_CFG, CYRF_11_DATA32_THOLD, CYRF_12_DATA64_THOLD, CYRF_13_RSSI,
    CYRF_14_EOP_CTRL, CYRF_15_CRC_SEED_LSB, CYRF_16_CRC_SEED_MSB, CYRF_17_TX_CRC_LSB, CYRF_18_TX_CRC_MSB,
    CYRF_19_RX_CRC_LSB, CYRF_1A_RX_CRC_MSB, CYRF_1B_TX_OFFSET_LSB, CYRF_1C_TX_OFFSET_MSB,
    CYRF_1D_MODE_OVERRIDE, CYRF_1E_RX_OVERRIDE, CYRF_1F_TX_OVERRIDE, CYRF_20_TX_BUFFER, CYRF_21_RX_BUFFER,
    CYRF_22_SOP_CODE, CYRF_23_DATA_CODE, CYRF_24_PREAMBLE, CYRF_25_MFG_ID, CYRF_26_XTAL_CFG,
    CYRF_27_CLK_OFFSET, CYRF_28_CLK_EN, CYRF_29_RX_ABORT, CYRF_32_AUTO_CAL_TIME = 0x32,
    CYRF_35_AUTO_CAL_OFFSET = 0x35, CYRF_39_ANALOG_CTRL = 0x39,
};

void CYRF_WriteRegister(u8 address, u8 data);   // writes one register
u8 CYRF_ReadRegister(u8 address);               // returns one register's value
int CYRF_Reset(void);                           // resets the chip; 1 when FRAMING_CFG then reads 0xA5, else 0
void CYRF_GetMfgData(u8 *data);                 // fills 6 bytes with the transmitter's unique number
void CYRF_SetTxRxMode(int mode);                // RF_MODE_IDLE/TX/RX: transaction end state and amplifier pins
void CYRF_ConfigRFChannel(u8 channel);          // sets the RF channel
void CYRF_SetPower(u8 level);                   // sets the power bits of TX_CFG (level 0-7), keeping the rest
void CYRF_ConfigCRCSeed(u16 seed);              // sets the 16-bit CRC seed
void CYRF_ConfigSOPCode(const u8 *code);        // writes the 8-byte start-of-packet code
void CYRF_ConfigDataCode(const u8 *code, u8 length); // writes the 8- or 16-byte data code
void CYRF_WritePreamble(u32 value);             // writes the 3-byte preamble, bits 0-7 first
void CYRF_StartReceive(void);                   // starts a reception (RX_GO)
void CYRF_ReadDataPacketLen(u8 *buffer, u8 length);  // reads length bytes of the receive buffer
void CYRF_WriteDataPacketLen(const u8 *data, u8 length); // loads length bytes and starts transmitting
void CYRF_WriteDataPacket(const u8 *data);      // CYRF_WriteDataPacketLen with 16 bytes
// Fills count slots with the quietest channels between lowest (at least 4) and highest (at most
// 80, exclusive), at least minimum_spacing apart, quietest first; ends in transmit mode.
void CYRF_FindBestChannels(u8 *channels, u8 count, u8 minimum_spacing, u8 lowest, u8 highest);
