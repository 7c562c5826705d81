// The XN297 air format on the nRF24L01: the chip sends a fixed address that plays the XN297 preamble,
// and this layer builds the rest of the XN297 frame (address last byte first, payload bits reversed,
// optional whitening with the XN297 sequence, the XN297 CRC) as plain payload. The nRF24L01's own CRC
// is off in this mode. The state (address length, addresses, CRC flag, packet identifier) is shared by
// every protocol that uses the layer.
#pragma once
#include "common.h"

// The tables fixed by the XN297 chip, shared with the XN297 frames sent by the CC2500 (xn297l.h).
#define XN297_SCRAMBLE_LEN 35
#define XN297_CRC_XOROUT_LEN 28
extern const u8 xn297_scramble[XN297_SCRAMBLE_LEN];         // whitening, from the first address byte on
// The final CRC XOR, by address length - 3 + payload length: whitened frames, plain frames.
extern const u16 xn297_crc_xorout_scrambled[XN297_CRC_XOROUT_LEN];
extern const u16 xn297_crc_xorout[XN297_CRC_XOROUT_LEN];

void XN297_SetScrambledMode(u8 on);             // whitening on (1) or off (0); NRF24L01_Initialize sets 1
void XN297_Configure(u8 flags);                 // CONFIG <- flags without the chip CRC bits; bit 3 = XN297 CRC
void XN297_SetTXAddr(const u8 *address, u8 length); // length 3-5 (clamped); sets the chip's preamble address
void XN297_SetRXAddr(const u8 *address, u8 length); // after XN297_SetTXAddr with the same length
// Sends a plain frame; the payload is cut so that address and payload stay within 30 bytes with CRC
// (35 without). Returns the chip's status byte.
u8 XN297_WritePayload(const u8 *data, u8 length);
// Sends an enhanced frame (packet control field: length, packet identifier, no_ack) with the CRC
// XORed by crc_xor; length 1 or more, cut so that address and payload stay within 33 bytes; a length
// of 0 sends nothing and returns 0. Otherwise returns the chip's status byte.
u8 XN297_WriteEnhancedPayload(const u8 *data, u8 length, u8 no_ack, u16 crc_xor);
// Reads length bytes of a plain frame into buffer, undoing bit order and whitening (no CRC check);
// length is cut to 35 less the address length. Returns the chip's status byte.
u8 XN297_ReadPayload(u8 *buffer, u8 length);
// Reads an enhanced frame's length payload bytes into buffer (no CRC check); length is cut to 33 less
// the address length. Returns the payload length the frame's control field gives.
u8 XN297_ReadEnhancedPayload(u8 *buffer, u8 length);
