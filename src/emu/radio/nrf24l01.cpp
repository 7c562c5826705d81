// The emulated nRF24L01: registers with their power-on values, the address registers, the three-level
// transmit and receive FIFOs, STATUS and FIFO_STATUS, dynamic payload width, transmission of the FIFO
// while powered up as transmitter, and reception of packets put on the air while powered up as
// receiver. The CE line is taken as high: a loaded FIFO in transmit mode is sent at once.
#include <string.h>
#include "emu/radio/capture.h"
#include "emu/radio/chips.h"

namespace {

// Turns a byte-wise SPI exchange into register accesses and FIFO traffic on one shared record, s.
// A transaction runs begin, then xfer per byte, then end: the first byte is the command and is
// answered with STATUS, later bytes are its arguments, and payload commands change the FIFOs in
// end. A CONFIG write or a finished payload command calls send_fifo or deliver, which exchange
// packets with the emulated air. power_on has to run first, since it loads the registers and
// addresses.
enum { CONFIG = 0x00, SETUP_AW = 0x03, RF_CH = 0x05, RF_SETUP = 0x06, STATUS = 0x07, RX_ADDR_P0 = 0x0A,
       RX_ADDR_P1 = 0x0B, TX_ADDR = 0x10, FIFO_STATUS = 0x17 };
enum { R_RX_PAYLOAD = 0x61, R_RX_PL_WID = 0x60, W_TX_PAYLOAD = 0xA0, W_TX_PAYLOAD_NOACK = 0xB0,
       FLUSH_TX = 0xE1, FLUSH_RX = 0xE2, ACTIVATE = 0x50, NOP = 0xFF };
enum { PWR_UP = 0x02, PRIM_RX = 0x01, RX_DR = 0x40, TX_DS = 0x20, MAX_RT = 0x10 };
enum { LEVELS = 3, WIDTH = 32 };

const u8 power_on_regs[0x20] = {
    0x08, 0x3F, 0x03, 0x03, 0x03, 0x02, 0x0F, 0x0E, 0x00, 0x00, 0xE7, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6,
    0xE7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

struct Fifo {
    u8 count;
    u8 length[LEVELS];
    u8 data[LEVELS][WIDTH];
};

struct State {
    u8 regs[0x20];
    u8 addr[3][5];          // RX_ADDR_P0, RX_ADDR_P1, TX_ADDR
    u8 flags;               // RX_DR, TX_DS, MAX_RT
    Fifo tx, rx;
    u8 features;            // ACTIVATE 0x73 toggles the feature registers
    // The transfer in progress.
    int index;
    u8 command;
    u8 load[WIDTH];
    u8 load_len;
    u8 read_any;
} s;

u8 *address_of(u8 reg)
{
    return reg == RX_ADDR_P0 ? s.addr[0] : reg == RX_ADDR_P1 ? s.addr[1] : reg == TX_ADDR ? s.addr[2] : NULL;
}

void power_on(void)
{
    memset(&s, 0, sizeof(s));
    memcpy(s.regs, power_on_regs, sizeof(s.regs));
    memset(s.addr[0], 0xE7, 5);
    memset(s.addr[1], 0xC2, 5);
    memset(s.addr[2], 0xE7, 5);
}

// Appends at index count, so data[0] stays the oldest entry. A packet for a full FIFO is dropped
// and the caller is not told.
void push(Fifo *f, const u8 *data, int length)
{
    if (f->count >= LEVELS)
        return;
    memcpy(f->data[f->count], data, (size_t)length);
    f->length[f->count++] = (u8)length;
}

void pop(Fifo *f)
{
    if (!f->count)
        return;
    f->count--;
    // count is already lowered and so equals the entries left to move down: with 3 stored, 2
    // lengths and 64 data bytes move. The ranges overlap, hence memmove.
    memmove(f->length, f->length + 1, f->count);
    memmove(f->data, f->data + 1, (size_t)f->count * WIDTH);
}

int tx_mode(void) { return (s.regs[CONFIG] & (PWR_UP | PRIM_RX)) == PWR_UP; }
int rx_mode(void) { return (s.regs[CONFIG] & (PWR_UP | PRIM_RX)) == (PWR_UP | PRIM_RX); }

int address_width(void)
{
    // Codes 1, 2 and 3 give 3, 4 and 5 bytes; code 0 is taken as 5.
    int aw = s.regs[SETUP_AW] & 3;
    return aw ? aw + 2 : 5;
}

// Outside transmit mode the load stays in the FIFO until a CONFIG write turns the transmitter on.
void send_fifo(void)
{
    if (!tx_mode())
        return;
    while (s.tx.count) {
        // The packet goes out before pop, which overwrites data[0] with the next entry.
        emuradio_packet(EMURADIO_NRF24L01, s.regs[RF_CH] & 0x7F, (s.regs[RF_SETUP] >> 1) & 3, s.tx.data[0],
                        s.tx.length[0], s.addr[2], address_width());
        pop(&s.tx);
        s.flags |= TX_DS;
    }
}

void deliver(void)
{
    if (!rx_mode())
        return;
    u8 buf[EMURADIO_MAX_PAYLOAD];
    // With three packets stored, nothing more is taken from the air; end calls this again once a
    // read has freed a level.
    while (s.rx.count < LEVELS) {
        int n = emuradio_take_air(EMURADIO_NRF24L01, buf);
        if (!n)
            break;
        push(&s.rx, buf, n);
        s.flags |= RX_DR;
    }
}

u8 status(void)
{
    // Bits 1..3 read as ones while the receive FIFO is empty: idle with no flags gives 0x0E.
    return (u8)(s.flags | (s.rx.count ? 0x00 : 0x0E) | (s.tx.count >= LEVELS ? 0x01 : 0x00));
}

u8 fifo_status(void)
{
    return (u8)((s.tx.count == 0 ? 0x10 : 0) | (s.tx.count >= LEVELS ? 0x20 : 0) |
                (s.rx.count >= LEVELS ? 0x02 : 0) | (s.rx.count == 0 ? 0x01 : 0));
}

void write_reg(u8 reg, u8 v, int pos)
{
    u8 *a = address_of(reg);
    if (a) {
        if (pos < 5)
            a[pos] = v;
        return;
    }
    if (pos)
        return;
    switch (reg) {
    // Writing a 1 clears that flag: 0x40 clears RX_DR and leaves TX_DS set.
    case STATUS: s.flags &= (u8)~(v & 0x70); break;
    case FIFO_STATUS: break;
    case CONFIG: {
        s.regs[CONFIG] = v;
        // The new mode is reported before packets move, so the air side knows it when send_fifo or
        // deliver calls in.
        emuradio_mode(EMURADIO_NRF24L01, tx_mode() ? 1 : rx_mode() ? 2 : 0);
        send_fifo();
        deliver();
        break;
    }
    default: s.regs[reg] = v; break;
    }
}

u8 read_reg(u8 reg, int pos)
{
    u8 *a = address_of(reg);
    if (a)
        return pos < 5 ? a[pos] : 0x00;
    switch (reg) {
    case STATUS: return status();
    case FIFO_STATUS: return fifo_status();
    default: return s.regs[reg];
    }
}

void begin(void)
{
    s.index = 0;
    s.load_len = 0;
    s.read_any = 0;
}

u8 xfer(u8 out)
{
    if (s.index++ == 0) {
        s.command = out;
        if (out == FLUSH_TX)
            s.tx.count = 0;
        else if (out == FLUSH_RX)
            s.rx.count = 0;
        return status();
    }
    // index was already incremented: the first argument byte finds 2 here and gets pos 0.
    int pos = s.index - 2;
    u8 c = s.command;
    if (c < 0x20)
        return read_reg(c, pos);
    if (c < 0x40) {
        write_reg(c & 0x1F, out, pos);
        return 0x00;
    }
    switch (c) {
    case R_RX_PAYLOAD:
        // Without a data byte clocked, end leaves the packet in the FIFO.
        s.read_any = 1;
        return s.rx.count && pos < s.rx.length[0] ? s.rx.data[0][pos] : 0x00;
    case R_RX_PL_WID: return s.rx.count ? s.rx.length[0] : 0x00;
    case W_TX_PAYLOAD: case W_TX_PAYLOAD_NOACK:
        if (s.load_len < WIDTH)
            s.load[s.load_len++] = out;
        return 0x00;
    case ACTIVATE:
        if (pos == 0 && out == 0x73)
            s.features ^= 1;
        return 0x00;
    default: return 0x00;
    }
}

u8 read3wire(void) { return 0x00; }

void end(void)
{
    if (s.index == 0)
        return;
    if (s.command == R_RX_PAYLOAD && s.read_any) {
        pop(&s.rx);
        deliver();
    }
    if ((s.command == W_TX_PAYLOAD || s.command == W_TX_PAYLOAD_NOACK) && s.load_len) {
        push(&s.tx, s.load, s.load_len);
        send_fifo();
    }
}

void air(void) { deliver(); }

int reg(u8 r)
{
    if (r >= 0x20)
        return -1;
    return r == STATUS ? status() : r == FIFO_STATUS ? fifo_status() : s.regs[r];
}

} // namespace

const struct EmuChip emu_nrf24l01 = {power_on, begin, xfer, read3wire, end, air, reg, WIDTH, NULL};
