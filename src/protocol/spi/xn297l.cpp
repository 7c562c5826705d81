// The XN297 frame layer over the CC2500 driver. Called from protocol code.
#include <string.h>
#include "protocol/spi/cc2500.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/xn297.h"
#include "protocol/spi/xn297l.h"

#define MAX_FRAME 30                // address and payload: the CRC XOR table's reach
// The rest of the XN297 preamble, sent after the chip's own preamble.
static const u8 preamble[3] = {0x71, 0x0F, 0x55};

// The XN297 CRC (polynomial 0x1021, most significant bit first) four bits at a time: entry n is
// the CRC register after shifting nibble n through it from the top.
static const u16 crc_nibble[16] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7, 0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF};

static u16 crc_byte(u16 crc, u8 b)
{
    crc = (u16)((crc << 4) ^ crc_nibble[(crc >> 12) ^ (b >> 4)]);
    return (u16)((crc << 4) ^ crc_nibble[(crc >> 12) ^ (b & 0x0F)]);
}

static u8 xn297_addr_len = 5;
static u8 xn297_tx_addr[5];

void XN297L_Init(void)
{
    static const u8 regs[][2] = {
        {CC2500_08_PKTCTRL0, 0x01},     // variable length, no CRC, no whitening of the chip's own
        {CC2500_0B_FSCTRL1, 0x0A},
        {CC2500_0C_FSCTRL0, 0x00},
        {CC2500_0D_FREQ2, 0x5C},        // base frequency 2400 MHz
        {CC2500_0E_FREQ1, 0x4E},
        {CC2500_0F_FREQ0, 0xC3},
        {CC2500_10_MDMCFG4, 0x8D},      // data rate 250 kbit/s
        {CC2500_11_MDMCFG3, 0x3B},
        {CC2500_12_MDMCFG2, 0x10},      // GFSK, no sync word
        {CC2500_13_MDMCFG1, 0x23},
        {CC2500_14_MDMCFG0, 0xA4},      // channel spacing 1/3 MHz
        {CC2500_15_DEVIATN, 0x62},
        {CC2500_18_MCSM0, 0x18},        // calibrate when leaving idle
        {CC2500_19_FOCCFG, 0x1D},
        {CC2500_1A_BSCFG, 0x1C},
        {CC2500_1B_AGCCTRL2, 0xC7},
        {CC2500_1C_AGCCTRL1, 0x00},
        {CC2500_1D_AGCCTRL0, 0xB0},
        {CC2500_21_FREND1, 0xB6},
        {CC2500_23_FSCAL3, 0xEA},
        {CC2500_25_FSCAL1, 0x00},
        {CC2500_26_FSCAL0, 0x11},
    };
    CC2500_Reset();
    CC2500_Strobe(CC2500_SIDLE);
    for (unsigned i = 0; i < ARRAY_SIZE(regs); i++)
        CC2500_WriteReg(regs[i][0], regs[i][1]);
    CC2500_SetTxRxMode(RF_MODE_TX);
}

void XN297L_SetTXAddr(const u8 *address, u8 length)
{
    if (length < 3)
        length = 3;
    if (length > 5)
        length = 5;
    xn297_addr_len = length;
    memcpy(xn297_tx_addr, address, length);
}

void XN297L_WritePayload(const u8 *data, u8 length)
{
    if (length > MAX_FRAME - xn297_addr_len)
        length = (u8)(MAX_FRAME - xn297_addr_len);
    // FIFO: byte count, the preamble, address, payload and CRC.
    u8 fifo[1 + sizeof(preamble) + MAX_FRAME + 2];
    u8 *buf = &fifo[1 + sizeof(preamble)];
    int n = 0;
    for (int j = 0; j < xn297_addr_len; j++, n++)
        buf[n] = xn297_tx_addr[xn297_addr_len - 1 - j] ^ xn297_scramble[n];
    for (int k = 0; k < length; k++, n++)
        buf[n] = bit_reverse(data[k]) ^ xn297_scramble[n];
    u16 crc = 0xB5D2;
    for (int i = 0; i < n; i++)
        crc = crc_byte(crc, buf[i]);
    crc ^= xn297_crc_xorout_scrambled[xn297_addr_len - 3 + length];
    buf[n++] = (u8)(crc >> 8);
    buf[n++] = (u8)crc;
    fifo[0] = (u8)(n + sizeof(preamble));
    memcpy(&fifo[1], preamble, sizeof(preamble));
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_Strobe(CC2500_SFTX);
    CC2500_WriteRegisterMulti(CC2500_3F_TXFIFO, fifo, (u8)(1 + sizeof(preamble) + n));
    CC2500_Strobe(CC2500_STX);
}
