// The emulated A7105: registers, the ID, the FIFO with its write and read pointers, the strobes, the
// MODE status, transmission at the transmit strobe and reception of packets put on the air.
#include <string.h>
#include "emu/radio/capture.h"
#include "emu/radio/chips.h"

namespace {

enum { MODE = 0x00, CALC = 0x02, FIFO_DATA = 0x05, ID_DATA = 0x06, PLL_I = 0x0F, PLL_II = 0x10, TX_TEST = 0x28 };
enum { FIFO = 64, NUM_REGS = 0x40 };

struct State {
    u8 regs[NUM_REGS];
    u8 id[4];
    u8 tx[FIFO];
    u8 tx_len;
    u8 rx[FIFO];
    u8 rx_len, rx_pos;
    u8 receiving;           // receive strobe given, no packet yet
    u8 last_tx;             // the last transmit/receive strobe was transmit
    // The transfer in progress: a strobe is one byte, and a new command may follow it.
    u8 expect_command;
    u8 address, read;
    int pos;
} s;

void power_on(void)
{
    memset(&s, 0, sizeof(s));
    s.regs[PLL_II] = 0x9E;
    s.expect_command = 1;
}

void deliver(void)
{
    u8 buf[EMURADIO_MAX_PAYLOAD];
    int n = emuradio_take_air(EMURADIO_A7105, buf);
    if (!n)
        return;
    memcpy(s.rx, buf, (size_t)n);
    s.rx_len = (u8)n;
    s.rx_pos = 0;
    s.receiving = 0;
}

void strobe(u8 command)
{
    switch (command & 0xF0) {
    case 0xC0:
        // A reception starts empty: a packet read in an earlier window is not read again.
        s.rx_len = 0;
        s.rx_pos = 0;
        s.receiving = 1;
        s.last_tx = 0;
        emuradio_mode(EMURADIO_A7105, 2);
        deliver();
        break;
    case 0xD0:
        emuradio_packet(EMURADIO_A7105, s.regs[PLL_I], s.regs[TX_TEST], s.tx, s.tx_len, NULL, 0);
        s.receiving = 0;
        s.last_tx = 1;
        emuradio_mode(EMURADIO_A7105, 1);
        break;
    case 0xE0: s.tx_len = 0; break;
    case 0xF0: s.rx_pos = 0; break;
    default:            // sleep, idle, standby, PLL
        s.receiving = 0;
        emuradio_mode(EMURADIO_A7105, 0);
        break;
    }
}

void write_reg(u8 a, u8 v)
{
    switch (a) {
    case MODE:          // any write to MODE resets the chip
        power_on();
        emuradio_reset(EMURADIO_A7105);
        break;
    case FIFO_DATA:
        if (s.tx_len < FIFO)
            s.tx[s.tx_len++] = v;
        break;
    case ID_DATA: s.id[s.pos++ % 4] = v; break;
    case CALC:          // the calibrations asked for finish at once: their bits read back clear
        s.regs[a] = 0;
        break;
    default: s.regs[a] = v; break;
    }
}

u8 read_reg(u8 a)
{
    switch (a) {
    case MODE:          // TRER (bit 0) while receiving, TRSR (bit 1) after transmit; CRC and FEC good
        return (u8)((s.receiving ? 0x01 : 0) | (s.last_tx ? 0x02 : 0));
    case FIFO_DATA: return s.rx_pos < s.rx_len ? s.rx[s.rx_pos++] : 0x00;
    case ID_DATA: return s.id[s.pos++ % 4];
    default: return s.regs[a];
    }
}

void begin(void)
{
    s.expect_command = 1;
}

u8 xfer(u8 out)
{
    if (s.expect_command) {
        if (out & 0x80) {
            strobe(out);
        } else {
            s.address = out & 0x3F;
            s.read = out & 0x40;
            s.pos = 0;
            s.expect_command = 0;
        }
        return 0x00;
    }
    if (s.read)
        return read_reg(s.address);
    write_reg(s.address, out);
    return 0x00;
}

u8 read3wire(void)
{
    return s.expect_command ? 0x00 : read_reg(s.address);
}

void end(void) {}

void air(void)
{
    if (s.receiving)
        deliver();
}

int reg(u8 a)
{
    return a < NUM_REGS ? s.regs[a] : -1;
}

} // namespace

const struct EmuChip emu_a7105 = {power_on, begin, xfer, read3wire, end, air, reg, FIFO, NULL};
