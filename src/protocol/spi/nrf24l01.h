// The Nordic nRF24L01 driver (module 3). Commands are the chip's own: W_REGISTER 0x20 | register,
// R_REGISTER register (register numbers taken modulo 32), W_TX_PAYLOAD 0xA0, R_RX_PAYLOAD 0x61,
// R_RX_PL_WID 0x60, ACTIVATE 0x50, FLUSH_TX 0xE1, FLUSH_RX 0xE2, NOP 0xFF; reads clock out 0xFF.
#pragma once
#include "common.h"

// Register addresses (datasheet names).
enum {
    NRF24L01_00_CONFIG = 0x00, NRF24L01_01_EN_AA, NRF24L01_02_EN_RXADDR, NRF24L01_03_SETUP_AW,
    NRF24L01_04_SETUP_RETR, NRF24L01_05_RF_CH, NRF24L01_06_RF_SETUP, NRF24L01_07_STATUS,
    NRF24L01_08_OBSERVE_TX, NRF24L01_09_CD, NRF24L01_0A_RX_ADDR_P0, NRF24L01_0B_RX_ADDR_P1,
    NRF24L01_0C_RX_ADDR_P2, NRF24L01_0D_RX_ADDR_P3, NRF24L01_0E_RX_ADDR_P4, NRF24L01_0F_RX_ADDR_P5,
    NRF24L01_10_TX_ADDR, NRF24L01_11_RX_PW_P0, NRF24L01_12_RX_PW_P1, NRF24L01_13_RX_PW_P2,
    NRF24L01_14_RX_PW_P3, NRF24L01_15_RX_PW_P4, NRF24L01_16_RX_PW_P5, NRF24L01_17_FIFO_STATUS,
    NRF24L01_1C_DYNPD = 0x1C, NRF24L01_1D_FEATURE,
};
// Bits of CONFIG and STATUS.
#define NRF24L01_CONFIG_PRIM_RX 0x01
#define NRF24L01_CONFIG_PWR_UP 0x02
#define NRF24L01_CONFIG_CRCO 0x04
#define NRF24L01_CONFIG_EN_CRC 0x08
#define NRF24L01_STATUS_TX_FULL 0x01
#define NRF24L01_STATUS_MAX_RT 0x10
#define NRF24L01_STATUS_TX_DS 0x20
#define NRF24L01_STATUS_RX_DR 0x40
// Bit rates of NRF24L01_SetBitrate.
enum { NRF24L01_BR_1M = 0, NRF24L01_BR_2M, NRF24L01_BR_250K };

void NRF24L01_Initialize(void);                 // RF_SETUP shadow to 0x0F, XN297 whitening on; call first
u8 NRF24L01_WriteReg(u8 reg, u8 data);          // writes one register; returns the chip's status byte
u8 NRF24L01_WriteRegisterMulti(u8 reg, const u8 *data, u8 length); // writes length bytes; returns status
u8 NRF24L01_ReadReg(u8 reg);                    // returns one register's value
u8 NRF24L01_ReadRegisterMulti(u8 reg, u8 *data, u8 length); // reads length bytes; returns status
u8 NRF24L01_WritePayload(const u8 *data, u8 length); // loads the transmit FIFO; returns status
u8 NRF24L01_ReadPayload(u8 *data, u8 length);   // reads length bytes of the receive FIFO; returns status
u8 NRF24L01_FlushTx(void);                      // empties the transmit FIFO; returns status
u8 NRF24L01_FlushRx(void);                      // empties the receive FIFO; returns status
u8 NRF24L01_GetStatus(void);                    // returns the status byte (NOP)
u8 NRF24L01_GetDynamicPayloadSize(void);        // returns the width of the received payload
u8 NRF24L01_Activate(u8 code);                  // ACTIVATE (0x73 switches the feature registers); status
void NRF24L01_SetBitrate(u8 rate);              // NRF24L01_BR_1M, _2M or _250K into RF_SETUP
void NRF24L01_SetPower(u8 level);               // power level 0-7 (others as 0) into RF_SETUP
void NRF24L01_SetTxRxMode(int mode);            // RF_MODE_IDLE/TX/RX: CONFIG, interrupt flags and CE
int NRF24L01_Reset(void);                       // flushes both FIFOs and goes idle; returns 1

u8 bit_reverse(u8 byte);                        // returns the byte with its 8 bits in reverse order
// CRC-16 (polynomial 0x1021, most significant bit first) over the top `bits` bits of byte; returns it.
u16 crc16_update(u16 crc, u8 byte, u8 bits);
