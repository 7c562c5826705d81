// The HS6200 air-format layer over the nRF24L01 driver. Called from protocol code.
#include <string.h>
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/hs6200.h"

// Builds HS6200 frames in a buffer and sends them through the nRF24L01's payload write, so the
// chip treats address, control bits, data and checksum alike as payload. HS6200_SetTXAddr stores
// the address and the CRC state after it, which HS6200_WritePayload then continues, so the address
// must be set before the first frame. HS6200_Configure decides whether that CRC is appended.
#define HS6200_MAX_PAYLOAD 15

// The HS6200 whitening sequence, from the first payload byte on.
static const u8 hs6200_scramble[HS6200_MAX_PAYLOAD] = {
    0x80, 0xF5, 0x3B, 0x0D, 0x6D, 0x2A, 0xF9, 0xBC, 0x51, 0x8E, 0x4C, 0xFD, 0xC1, 0x65, 0xD0};

static u8 hs6200_crc;
static u16 hs6200_crc_init;
static u8 hs6200_tx_addr[5];
static u8 hs6200_address_length = 5;
static u8 pid;

void HS6200_Configure(u8 flags)
{
    // NRF24L01_SetTxRxMode rewrites CONFIG with the chip's CRC enabled, so this call has to come
    // after it; flags 0x0E writes 0x02 and turns the frame CRC on.
    hs6200_crc = (flags & 0x08) ? 1 : 0;
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void HS6200_SetTXAddr(const u8 *address, u8 length)
{
    if (length <= 3)
        length = 4;
    if (length > 5)
        length = 5;
    u8 preamble[5];
    memset(preamble, (address[length - 1] & 0x80) ? 0x55 : 0xAA, sizeof(preamble));
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, preamble, 5);
    u16 crc = 0xFFFF;
    for (int i = length - 1; i >= 0; i--)
        crc = crc16_update(crc, address[i], 8);
    hs6200_crc_init = crc;
    memcpy(hs6200_tx_addr, address, length);
    hs6200_address_length = length;
}

u8 HS6200_WritePayload(const u8 *data, u8 length)
{
    u8 buf[5 + 2 + 2 + HS6200_MAX_PAYLOAD + 2];
    if (length > HS6200_MAX_PAYLOAD)
        length = HS6200_MAX_PAYLOAD;
    int n = 0;
    for (int i = hs6200_address_length - 1; i >= 0; i--)
        buf[n++] = hs6200_tx_addr[i];
    buf[n++] = hs6200_tx_addr[0];
    buf[n++] = hs6200_tx_addr[0];
    int control = n;
    buf[n++] = (u8)((length << 2) | (pid & 3));
    buf[n++] = 0x80;                    // no acknowledge
    pid++;
    // The payload runs one bit behind the byte boundaries: each byte's top bit closes the byte before.
    if (length) {
        u8 d[HS6200_MAX_PAYLOAD] = {0};
        for (int i = 0; i < length; i++)
            d[i] = data[i] ^ hs6200_scramble[i];
        buf[n - 1] |= d[0] >> 1;
        for (int i = 1; i < length; i++)
            buf[n++] = (u8)((d[i - 1] << 7) | (d[i] >> 1));
        buf[n++] = (u8)(d[length - 1] << 7);
    }
    if (hs6200_crc) {
        int final_byte = n - 1;
        u16 crc = hs6200_crc_init;
        for (int i = control; i < final_byte; i++)
            crc = crc16_update(crc, buf[i], 8);
        // Only the top bit of the last byte is in use and the seven below it are still zero, so
        // the CRC covers one bit here and its 16 bits then fill 7, 8 and 1 bits of three bytes.
        crc = crc16_update(crc, buf[final_byte] & 0x80, 1);
        buf[final_byte] |= (u8)(crc >> 9);
        buf[n++] = (u8)(((crc >> 8) << 7) | ((crc & 0xFF) >> 1));
        buf[n++] = (u8)(crc << 7);
    }
    return NRF24L01_WritePayload(buf, (u8)n);
}
