// The HS6200 air format on the nRF24L01: a fixed preamble address, then the HS6200 address, packet
// control field, whitened payload shifted by one bit, and the HS6200 CRC, built as plain payload.
#pragma once
#include "common.h"

void HS6200_Configure(u8 flags);                // CONFIG <- flags without the chip CRC bits; bit 3 = HS6200 CRC
// Sets the address (length 4-5; 3 or less counts as 4, so the address must hold at least 4 bytes)
// and the preamble the chip sends before it.
void HS6200_SetTXAddr(const u8 *address, u8 length);
u8 HS6200_WritePayload(const u8 *data, u8 length); // sends a frame of up to 15 bytes; returns the status
