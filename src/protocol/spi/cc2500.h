// The Texas Instruments CC2500 driver (module 2). A write sends the address and the data; a burst
// write the address | 0x40; a read the address | 0x80; a burst read the address | 0xC0; a strobe is
// one command byte.
#pragma once
#include "common.h"

// Configuration registers (datasheet names).
enum {
    CC2500_00_IOCFG2 = 0x00, CC2500_01_IOCFG1, CC2500_02_IOCFG0, CC2500_03_FIFOTHR, CC2500_04_SYNC1,
    CC2500_05_SYNC0, CC2500_06_PKTLEN, CC2500_07_PKTCTRL1, CC2500_08_PKTCTRL0, CC2500_09_ADDR,
    CC2500_0A_CHANNR, CC2500_0B_FSCTRL1, CC2500_0C_FSCTRL0, CC2500_0D_FREQ2, CC2500_0E_FREQ1,
    CC2500_0F_FREQ0, CC2500_10_MDMCFG4, CC2500_11_MDMCFG3, CC2500_12_MDMCFG2, CC2500_13_MDMCFG1,
    CC2500_14_MDMCFG0, CC2500_15_DEVIATN, CC2500_16_MCSM2, CC2500_17_MCSM1, CC2500_18_MCSM0,
    CC2500_19_FOCCFG, CC2500_1A_BSCFG, CC2500_1B_AGCCTRL2, CC2500_1C_AGCCTRL1, CC2500_1D_AGCCTRL0,
    CC2500_1E_WOREVT1, CC2500_1F_WOREVT0, CC2500_20_WORCTRL, CC2500_21_FREND1, CC2500_22_FREND0,
    CC2500_23_FSCAL3, CC2500_24_FSCAL2, CC2500_25_FSCAL1, CC2500_26_FSCAL0, CC2500_27_RCCTRL1,
    CC2500_28_RCCTRL0, CC2500_29_FSTEST, CC2500_2A_PTEST, CC2500_2B_AGCTEST, CC2500_2C_TEST2,
    CC2500_2D_TEST1, CC2500_2E_TEST0,
    // Status registers: read with the burst bit (CC2500_ReadReg(CC2500_35_MARCSTATE | CC2500_READ_BURST)).
    CC2500_30_PARTNUM = 0x30, CC2500_31_VERSION, CC2500_32_FREQEST, CC2500_33_LQI, CC2500_34_RSSI,
    CC2500_35_MARCSTATE, CC2500_36_WORTIME1, CC2500_37_WORTIME0, CC2500_38_PKTSTATUS, CC2500_39_VCO_VC_DAC,
    CC2500_3A_TXBYTES, CC2500_3B_RXBYTES, CC2500_3E_PATABLE = 0x3E, CC2500_3F_TXFIFO = 0x3F,
    CC2500_3F_RXFIFO = 0x3F,
};
#define CC2500_WRITE_BURST 0x40
#define CC2500_READ_SINGLE 0x80
#define CC2500_READ_BURST 0xC0

// Command strobes.
enum { CC2500_SRES = 0x30, CC2500_SFSTXON, CC2500_SXOFF, CC2500_SCAL, CC2500_SRX, CC2500_STX, CC2500_SIDLE,
       CC2500_SWOR = 0x38, CC2500_SPWD, CC2500_SFRX, CC2500_SFTX, CC2500_SWORRST, CC2500_SNOP };

void CC2500_WriteReg(u8 address, u8 data);      // writes one register
u8 CC2500_ReadReg(u8 address);                  // returns one register's value (address | 0x80 on the bus)
void CC2500_WriteRegisterMulti(u8 address, const u8 *data, u8 length); // burst write from address
void CC2500_ReadRegisterMulti(u8 address, u8 *data, u8 length);        // burst read from address
void CC2500_Strobe(u8 command);                 // sends one strobe command
int CC2500_Reset(void);                         // resets the chip; 1 when FREQ1 then reads 0xC4, else 0
void CC2500_ReadData(u8 *buffer, u8 length);    // reads length bytes of the receive FIFO
void CC2500_WriteData(const u8 *data, u8 length); // flushes, loads the transmit FIFO and transmits
void CC2500_SetTxRxMode(int mode);              // RF_MODE_IDLE/TX/RX: the amplifier pins (swapped by config 1)
void CC2500_SetPower(int level);                // PATABLE from the power table (levels above 7 count as 7)
