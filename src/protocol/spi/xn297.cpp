// The XN297 air-format layer over the nRF24L01 driver. Called from protocol code.
#include <string.h>
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"

// Turns payloads into XN297 frames for the nRF24L01 to send as plain payload, and undoes bit order
// and whitening on received ones. The write functions lay out address, data and CRC in a local
// buffer; the CRC is taken over the bytes after whitening. Whitening mode and address length are
// shared by both directions, so choose the mode first, then set the transmit address, then the
// receive address.
#define SCRAMBLE_LEN XN297_SCRAMBLE_LEN
#define CRC_XOROUT_LEN XN297_CRC_XOROUT_LEN

// The XN297 whitening sequence, from the first address byte on.
const u8 xn297_scramble[XN297_SCRAMBLE_LEN] = {
    0xE3, 0xB1, 0x4B, 0xEA, 0x85, 0xBC, 0xE5, 0x66, 0x0D, 0xAE, 0x8C, 0x88, 0x12, 0x69, 0xEE, 0x1F, 0xC7, 0x62,
    0x97, 0xD5, 0x0B, 0x79, 0xCA, 0xCC, 0x1B, 0x5D, 0x19, 0x10, 0x24, 0xD3, 0xDC, 0x3F, 0x8E, 0xC5, 0x2F};

// The final CRC XOR, by address length - 3 + payload length, for whitened and for plain frames.
const u16 xn297_crc_xorout_scrambled[XN297_CRC_XOROUT_LEN] = {
    0x0000, 0x3448, 0x9BA7, 0x8BBB, 0x85E1, 0x3E8C, 0x451E, 0x18E6, 0x6B24, 0xE7AB, 0x3828, 0x814B, 0xD461, 0xF494,
    0x2503, 0x691D, 0xFE8B, 0x9BA7, 0x8B17, 0x2920, 0x8B5F, 0x61B1, 0xD391, 0x7401, 0x2138, 0x129F, 0xB3A0, 0x2988};
const u16 xn297_crc_xorout[XN297_CRC_XOROUT_LEN] = {
    0x0000, 0x3D5F, 0xA6F1, 0x3A23, 0xAA16, 0x1CAF, 0x62B2, 0xE0EB, 0x0821, 0xBE07, 0x5F1A, 0xAF15, 0x4F0A, 0xAD24,
    0x5E48, 0xED34, 0x068C, 0xF2C9, 0x1852, 0xDF36, 0x129D, 0xB17C, 0xD5F5, 0x70D7, 0xB798, 0x5133, 0x67DB, 0xD94E};

static const u16 initial = 0xB5D2;

static u8 xn297_scramble_enabled;
static u8 xn297_addr_len = 5;
static u8 xn297_tx_addr[5];
static u8 xn297_rx_addr[5];
static u8 xn297_crc;
static u8 pid;

static u8 clamp_len(u8 length)
{
    return length < 3 ? 3 : length > 5 ? 5 : length;
}

static u8 whiten(int index)
{
    return xn297_scramble_enabled ? xn297_scramble[index] : 0;
}

void XN297_SetScrambledMode(u8 on)
{
    xn297_scramble_enabled = on;
}

void XN297_Configure(u8 flags)
{
    xn297_crc = (flags & 0x08) ? 1 : 0;
    // Must follow NRF24L01_SetTxRxMode, which writes CONFIG with the chip's own CRC enabled.
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, flags & 0xF3);
}

void XN297_SetTXAddr(const u8 *address, u8 length)
{
    static const u8 preamble5[5] = {0x55, 0x0F, 0x71, 0x0C, 0x00};
    static const u8 preamble3[5] = {0x0F, 0x71, 0x0C, 0x00, 0x00};
    length = clamp_len(length);
    xn297_addr_len = length;
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, length - 2);
    // A three-byte address leaves no room for 0x55, so the write functions put it at the head of
    // the payload instead; it is neither whitened nor counted in the CRC.
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, length == 3 ? preamble3 : preamble5, 5);
    memcpy(xn297_tx_addr, address, length);
}

void XN297_SetRXAddr(const u8 *address, u8 length)
{
    length = clamp_len(length);
    u8 chip[5] = {0, 0, 0, 0, 0};
    memcpy(xn297_rx_addr, address, length);
    // The chip compares the bytes as they are on air, so its address is stored whitened; position
    // 0 belongs to the last address byte, which is sent first. A later change of whitening mode
    // does not update it.
    for (int i = 0; i < xn297_addr_len; i++)
        chip[i] = xn297_rx_addr[i] ^ whiten(xn297_addr_len - 1 - i);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, length - 2);
    NRF24L01_WriteRegisterMulti(NRF24L01_0A_RX_ADDR_P0, chip, 5);
}

u8 XN297_WritePayload(const u8 *data, u8 length)
{
    u8 buf[1 + SCRAMBLE_LEN + 2];
    // With the CRC on, the XOR table sets the limit: a 5-byte address allows 25 payload bytes,
    // giving index 5 - 3 + 25 = 27, the last entry.
    int limit = (xn297_crc ? 3 + CRC_XOROUT_LEN - 1 : SCRAMBLE_LEN) - xn297_addr_len;
    if (length > limit)
        length = (u8)limit;
    int n = 0;
    if (xn297_addr_len == 3)
        buf[n++] = 0x55;
    int first = n;
    for (int j = 0; j < xn297_addr_len; j++)
        buf[n++] = xn297_tx_addr[xn297_addr_len - 1 - j] ^ whiten(j);
    for (int k = 0; k < length; k++)
        buf[n++] = bit_reverse(data[k]) ^ whiten(xn297_addr_len + k);
    if (xn297_crc) {
        u16 crc = initial;
        for (int i = first; i < n; i++)
            crc = crc16_update(crc, buf[i], 8);
        int index = xn297_addr_len - 3 + length;
        crc ^= xn297_scramble_enabled ? xn297_crc_xorout_scrambled[index] : xn297_crc_xorout[index];
        buf[n++] = (u8)(crc >> 8);
        buf[n++] = (u8)crc;
    }
    return NRF24L01_WritePayload(buf, (u8)n);
}

u8 XN297_WriteEnhancedPayload(const u8 *data, u8 length, u8 no_ack, u16 crc_xor)
{
    if (length == 0)
        return 0;
    // Whitening positions run from the first address byte to the last payload byte.
    if (length > SCRAMBLE_LEN - 2 - xn297_addr_len)
        length = (u8)(SCRAMBLE_LEN - 2 - xn297_addr_len);
    u8 buf[1 + SCRAMBLE_LEN + 2];
    int n = 0, s = 0;
    if (xn297_addr_len == 3)
        buf[n++] = 0x55;
    int first = n;
    for (int j = 0; j < xn297_addr_len; j++, s++)
        buf[n++] = xn297_tx_addr[xn297_addr_len - 1 - j] ^ whiten(s);
    // The control field is ten bits: seven of length, two of pid, one of no_ack, so six payload
    // bits share its second byte. Before whitening, length 8, pid 2 and no_ack 1 give 0x11, then
    // top bits 01. no_ack must be 0 or 1, or it spills into pid.
    buf[n++] = (u8)((length << 1) | (pid >> 1)) ^ whiten(s++);
    buf[n++] = (u8)((pid << 7) | (no_ack << 6) | (bit_reverse(data[0]) >> 2)) ^ whiten(s++);
    for (int l = 0; l < length - 1; l++)
        buf[n++] = (u8)((bit_reverse(data[l]) << 6) | (bit_reverse(data[l + 1]) >> 2)) ^ whiten(s++);
    int last = n;
    // Only two payload bits remain; the mask keeps the low six bits zero so that the CRC's first
    // six can be ORed in.
    buf[n++] = (u8)(bit_reverse(data[length - 1]) << 6) ^ (whiten(s) & 0xC0);
    if (xn297_crc) {
        u16 crc = initial;
        for (int i = first; i < last; i++)
            crc = crc16_update(crc, buf[i], 8);
        crc = crc16_update(crc, buf[last] & 0xC0, 2);
        crc ^= crc_xor;
        buf[last] |= (u8)(crc >> 10);
        buf[n++] = (u8)(crc >> 2);
        buf[n++] = (u8)(crc << 6);
    }
    u8 status = NRF24L01_WritePayload(buf, (u8)n);
    pid = (pid + 1) & 3;
    return status;
}

u8 XN297_ReadPayload(u8 *buffer, u8 length)
{
    if (length > SCRAMBLE_LEN - xn297_addr_len)
        length = (u8)(SCRAMBLE_LEN - xn297_addr_len);
    u8 status = NRF24L01_ReadPayload(buffer, length);
    // Whitening was applied after the bit reversal, so its byte is reversed too; positions start
    // past the address, which is not part of the received payload.
    for (int i = 0; i < length; i++)
        buffer[i] = bit_reverse(buffer[i]) ^ bit_reverse(whiten(xn297_addr_len + i));
    return status;
}

u8 XN297_ReadEnhancedPayload(u8 *buffer, u8 length)
{
    if (length > SCRAMBLE_LEN - 2 - xn297_addr_len)
        length = (u8)(SCRAMBLE_LEN - 2 - xn297_addr_len);
    u8 r[SCRAMBLE_LEN];
    NRF24L01_ReadPayload(r, (u8)(length + 2));
    // The shift drops the pid bit: unwhitened 0x11 gives 8. This value comes from the frame and is
    // not limited to length, so it can exceed the bytes stored in buffer.
    u8 len = (u8)((r[0] ^ whiten(xn297_addr_len)) >> 1);
    for (int i = 0; i < length; i++) {
        u8 b = bit_reverse((u8)((r[i + 1] << 2) | (r[i + 2] >> 6)));
        if (xn297_scramble_enabled) {
            const u8 *w = xn297_scramble + xn297_addr_len;
            b ^= bit_reverse((u8)((w[i + 1] << 2) | (w[i + 2] >> 6)));
        }
        buffer[i] = b;
    }
    return len;
}
