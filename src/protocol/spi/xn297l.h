// XN297 frames sent by the CC2500: the chip runs without a sync word of its own and the layer puts
// the XN297 preamble, the whitened address (last byte first), the bit-reversed whitened payload and
// the XN297 CRC into the transmit FIFO, so that a receiver with an XN297 chip takes the packets.
// Whitening and the CRC are always on. Called from protocol code.
#pragma once
#include "common.h"

void XN297L_Init(void);                             // resets the chip and sets it up for XN297 frames
void XN297L_SetTXAddr(const u8 *address, u8 length); // the XN297 address; length 3-5 (clamped)
// Sends payload bytes as one XN297 frame; length is cut so that address and payload stay within 30.
void XN297L_WritePayload(const u8 *data, u8 length);
