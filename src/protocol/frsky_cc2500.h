// Pieces the three FrSky protocols on the CC2500 share (Frsky-V8, Frsky, FrskyX): the transmitter ID
// source, the checksums of their packets, the D8 register set, the frequency trims and the telemetry
// values every FrSky receiver reports. Internal to frsky*_cc2500.cpp. Everything here may run in the
// timer handler: no allocation, no printing, no locks.
#pragma once
#include "common.h"

// Returns the 32-bit ID source: a shift register seeded with 0x7649ECA9 and stirred by the 12 serial
// number bytes, the four bytes of Model.fixed_id (lowest first) and a final 0.
u32 FRSKY_IdSource(void);
// Returns the CRC-8 (polynomial 0x07, most significant bit first) of n bytes, starting from seed.
u8 FRSKY_Crc8(u8 seed, const u8 *data, int n);
// Returns the bit-reversed CRC-8 of n bytes: the seed reversed, then per byte the bits shifted out to
// the right with 0x83 folded in after every 1.
u8 FRSKY_Crc8Le(u8 seed, const u8 *data, int n);
// Returns the 16-bit checksum of D16 packets and telemetry frames over n bytes (table of the reflected
// polynomial 0x8408, applied most significant byte first, starting at 0).
u16 FRSKY_Crc16(const u8 *data, int n);

// The D8 register set of the one-way (two_way 0) and two-way (two_way 1) protocols, after a chip reset:
// fine is written to FSCTRL0 and coarse as an offset in FREQ0; bind picks the two-way AGC setting.
// Ends in transmit mode at the model's power, with the chip idle.
void FRSKY_D8Registers(int two_way, int bind, s16 fine, s16 coarse);

// The trims a protocol last wrote to the chip.
struct FrskyTrims {
    s16 fine;           // FSCTRL0
    s16 coarse;         // FREQ0 is coarse + coarse_base
};
// Writes FSCTRL0 and FREQ0 (coarse + coarse_base, 8-bit) again when the options fine and coarse differ
// from what *t holds, and notes them in *t.
void FRSKY_FollowTrims(struct FrskyTrims *t, s16 fine, s16 coarse, int coarse_base);

// Stores the link values every FrSky telemetry frame ends with: LQI (LQI byte & 0x7F) and LRSSI (the
// chip's RSSI byte as a signed number, halved toward zero, minus 70), both marked updated.
void FRSKY_StoreLink(u8 rssi_byte, u8 lqi_byte);
