// The emulated CYRF6936: registers with their power-on values, the transmit and receive buffers, the
// code and preamble registers, transmission at TX_GO and reception of packets put on the air.
#include <string.h>
#include "emu/radio/capture.h"
#include "emu/radio/chips.h"

namespace {

enum { CHANNEL = 0x00, TX_CTRL = 0x02, TX_CFG = 0x03, TX_IRQ_STATUS = 0x04, RX_CTRL = 0x05,
       RX_IRQ_STATUS = 0x07, RX_STATUS = 0x08, RX_COUNT = 0x09, RX_LENGTH = 0x0A, XACT_CFG = 0x0F,
       MODE_OVERRIDE = 0x1D, TX_BUFFER = 0x20, RX_BUFFER = 0x21, SOP_CODE = 0x22, DATA_CODE = 0x23,
       PREAMBLE = 0x24, MFG_ID = 0x25 };
enum { BUF = 16 };

// Power-on values of registers 0x00-0x3F (datasheet); the buffer registers are modelled apart.
const u8 power_on_regs[0x40] = {
    0x48, 0x00, 0x03, 0x05, 0x00, 0x07, 0x92, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x04, 0x00, 0x00, 0x80,
    0xA5, 0x04, 0x0A, 0x20, 0xA4, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// The manufacturing ID this board's chip reports.
const u8 mfg_id[6] = {0x4B, 0x58, 0x36, 0x39, 0x33, 0x36};

struct State {
    u8 regs[0x40];
    u8 tx[BUF];
    u8 tx_len;
    u8 tx_done;             // a transmission finished since the buffer was last cleared
    u8 receiving;           // RX_GO given, no packet yet
    u8 rx_ready;            // a received packet is in the buffer
    u8 rx[BUF];
    u8 rx_len, rx_pos;
    u8 sop[8], data_code[16], preamble[3];
    // The transfer in progress.
    int index;
    u8 address, write, increment;
    int pos;                // byte position within a multi-byte register
} s;
u8 tx_stuck, rx_error;      // faults of the recovery tests; power-on keeps them

void deliver(void)
{
    u8 buf[EMURADIO_MAX_PAYLOAD];
    int n = emuradio_take_air(EMURADIO_CYRF6936, buf);
    if (!n)
        return;
    memcpy(s.rx, buf, (size_t)n);
    s.rx_len = (u8)n;
    s.rx_pos = 0;
    s.rx_ready = 1;
    s.receiving = 0;
}

void start_receive(void)
{
    s.rx_ready = 0;
    s.rx_len = s.rx_pos = 0;
    s.receiving = 1;
    deliver();
}

void power_on(void)
{
    memset(&s, 0, sizeof(s));
    memcpy(s.regs, power_on_regs, sizeof(s.regs));
    static const u8 pre[3] = {0x33, 0x33, 0x02};
    memcpy(s.preamble, pre, 3);
}

void write_reg(u8 a, u8 v)
{
    switch (a) {
    case TX_CTRL:
        if (v & 0x40) {
            s.tx_len = 0;
            s.tx_done = 0;
        }
        if (v & 0x80) {
            emuradio_packet(EMURADIO_CYRF6936, s.regs[CHANNEL], s.regs[TX_CFG] & 0x07, s.tx, s.tx_len, NULL, 0);
            s.tx_len = 0;
            s.tx_done = !tx_stuck;
            s.receiving = 0;
        }
        s.regs[a] = (u8)(v & (tx_stuck ? 0xBF : 0x3F));
        break;
    case RX_CTRL:
        s.regs[a] = v & 0x7F;
        if (v & 0x80)
            start_receive();
        break;
    case XACT_CFG:
        s.regs[a] = v & ~0x20;
        if (v & 0x20) {         // FRC_END: the transaction ends in the state END_STATE names
            int end = (v >> 2) & 7;
            s.receiving = 0;
            emuradio_mode(EMURADIO_CYRF6936, end == 2 ? 1 : end == 3 || end == 4 ? 2 : 0);
        }
        break;
    case MODE_OVERRIDE:
        if (v & 0x01) {
            power_on();
            emuradio_reset(EMURADIO_CYRF6936);
        } else {
            s.regs[a] = v;
        }
        break;
    case TX_IRQ_STATUS: case RX_IRQ_STATUS: case RX_STATUS: case RX_COUNT: case RX_LENGTH: case RX_BUFFER:
        break;          // status and receive registers are the chip's
    case TX_BUFFER:
        if (s.tx_len < BUF)
            s.tx[s.tx_len++] = v;
        break;
    case SOP_CODE: s.sop[s.pos++ % 8] = v; break;
    case DATA_CODE: s.data_code[s.pos++ % 16] = v; break;
    case PREAMBLE: s.preamble[s.pos++ % 3] = v; break;
    default:
        s.regs[a] = v;
        break;
    }
}

u8 rx_levels(void)
{
    int n = s.rx_len - s.rx_pos;
    return (u8)((n >= 1 ? 0x08 : 0) | (n >= 8 ? 0x10 : 0) | (n >= 16 ? 0x20 : 0));
}

u8 read_reg(u8 a)
{
    switch (a) {
    case TX_IRQ_STATUS: return s.tx_done ? 0x02 : 0x00;        // TXC_IRQ
    case RX_CTRL: return (u8)(s.regs[a] | (s.receiving ? 0x80 : 0));
    case RX_IRQ_STATUS:     // RXC_IRQ (with RXE_IRQ under the fault), buffer levels
        return s.rx_ready ? (u8)(0x02 | (rx_error ? 0x01 : 0) | rx_levels()) : 0x00;
    case RX_STATUS: return s.rx_ready ? (u8)((s.regs[TX_CFG] >> 3) & 0x03) : 0x00;  // data mode, no errors
    case RX_COUNT: case RX_LENGTH: return s.rx_ready ? s.rx_len : 0;
    case RX_BUFFER: return s.rx_pos < s.rx_len ? s.rx[s.rx_pos++] : 0x00;
    case TX_BUFFER: return 0x00;
    case SOP_CODE: return s.sop[s.pos++ % 8];
    case DATA_CODE: return s.data_code[s.pos++ % 16];
    case PREAMBLE: return s.preamble[s.pos++ % 3];
    case MFG_ID: return s.regs[MFG_ID] == 0xFF ? mfg_id[s.pos++ % 6] : 0x00;
    default: return s.regs[a];
    }
}

void begin(void)
{
    s.index = 0;
    s.pos = 0;
}

u8 xfer(u8 out)
{
    if (s.index++ == 0) {
        s.address = out & 0x3F;
        s.write = out & 0x80;
        s.increment = out & 0x40;
        return 0x00;
    }
    u8 in = 0x00;
    if (s.write)
        write_reg(s.address, out);
    else
        in = read_reg(s.address);
    if (s.increment) {
        s.address = (s.address + 1) & 0x3F;
        s.pos = 0;
    }
    return in;
}

u8 read3wire(void) { return 0x00; }
void end(void) {}

void air(void)
{
    if (s.receiving)
        deliver();
}

int reg(u8 a)
{
    return a < 0x40 ? s.regs[a] : -1;
}

int fault(int kind, int on)
{
    if (kind == EMURADIO_FAULT_TX_STUCK)
        tx_stuck = (u8)(on != 0);
    else if (kind == EMURADIO_FAULT_RX_ERROR)
        rx_error = (u8)(on != 0);
    else
        return 0;
    return 1;
}

} // namespace

const struct EmuChip emu_cyrf6936 = {power_on, begin, xfer, read3wire, end, air, reg, BUF, fault};
