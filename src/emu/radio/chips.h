// The emulated radio chips behind the capture: one register model per chip, driven byte by byte.
#pragma once
#include "common.h"

struct EmuChip {
    void (*power_on)(void);         // registers and buffers to their power-on values
    void (*begin)(void);            // chip select went active: a new transfer
    u8 (*xfer)(u8 out);             // one byte clocked both ways; returns the byte answered
    u8 (*read3wire)(void);          // one byte read over the shared data line
    void (*end)(void);              // chip select released
    void (*air)(void);              // a packet was put on the air for this chip
    int (*reg)(u8 reg);             // a register's value, -1 when there is none
    int max_receive;                // longest packet the chip takes from the air
    int (*fault)(int fault, int on);// sets an EMURADIO_FAULT_ (NULL: none); 1 when the chip has it
};
extern const struct EmuChip emu_cyrf6936, emu_a7105, emu_cc2500, emu_nrf24l01;

// Called by the chips while a transfer runs (the event gets the transfer's time).
void emuradio_packet(int chip, u8 channel, u8 power, const u8 *payload, int length, const u8 *addr,
                     int addr_length);
void emuradio_mode(int chip, int mode);     // recorded only when the mode changes
void emuradio_reset(int chip);              // a reset event; the chip's mode counts as idle again
// Takes the oldest packet on the air for a chip into buf; returns its length, 0 when none waits.
int emuradio_take_air(int chip, u8 *buf);
