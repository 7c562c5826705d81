// The emulated CC2500: configuration registers with their power-on values, PATABLE, the FIFOs, the
// strobes and the main radio state, status registers and the status byte, transmission at STX and
// reception of packets put on the air (with the two appended status bytes when PKTCTRL1 asks).
#include <string.h>
#include "emu/radio/capture.h"
#include "emu/radio/chips.h"

namespace {

// Models the chip as a byte-driven state machine: the first byte of an access is a header that
// selects a register, buffer or strobe, and later bytes are data for that address. Strobes change
// the radio state at once, so a transmission starts and finishes within the STX byte. Received
// packets come from the capture's air queue, either when receive mode is entered or when one is
// queued while the chip listens with an empty FIFO. Both paths end in deliver(), and MCSM1 picks
// the state that follows. All state lives in the single struct s.
enum { PKTCTRL1 = 0x07, CHANNR = 0x0A, MCSM1 = 0x17, PATABLE = 0x3E, FIFO_ADDR = 0x3F };
enum { PARTNUM = 0x30, VERSION, FREQEST, LQI, RSSI, MARCSTATE, WORTIME1, WORTIME0, PKTSTATUS, VCO_VC_DAC,
       TXBYTES, RXBYTES };
enum { SRES = 0x30, SFSTXON, SXOFF, SCAL, SRX, STX, SIDLE, SWOR = 0x38, SPWD, SFRX, SFTX, SWORRST, SNOP };
enum { FIFO = 64 };
// Main radio states: the status byte's STATE field and the MARCSTATE value.
enum { ST_IDLE, ST_RX, ST_TX, ST_FSTXON };
const u8 marcstate_of[4] = {0x01, 0x0D, 0x13, 0x12};
// The status bytes appended to a received packet: RSSI, then CRC_OK with the link quality.
const u8 appended_rssi = 0x00, appended_lqi = 0x80;

// Covers 0x00 to 0x2E; the last configuration register, 0x2F, stays 0 from the memset in power_on.
const u8 power_on_regs[0x2F] = {
    0x29, 0x2E, 0x3F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x0F, 0x00, 0x5E, 0xC4, 0xEC,
    0x8C, 0x22, 0x02, 0x22, 0xF8, 0x47, 0x07, 0x30, 0x04, 0x36, 0x6C, 0x03, 0x40, 0x91, 0x87, 0x6B,
    0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x20, 0x0D, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x88, 0x31, 0x0B};

struct State {
    u8 regs[0x30];
    u8 patable[8];
    u8 tx[FIFO];
    u8 tx_len;
    u8 rx[FIFO];
    u8 rx_len, rx_pos;
    u8 state;
    // Stays set until power-on or SRES, even after SFRX empties the FIFO.
    u8 crc_ok;              // the last packet received
    // The transfer in progress.
    u8 expect_header;
    u8 address, burst, read, status_reg;
    int pa_index;
} s;

void power_on(void)
{
    memset(&s, 0, sizeof(s));
    memcpy(s.regs, power_on_regs, sizeof(power_on_regs));
    s.patable[0] = 0xC6;
    s.expect_header = 1;
}

// The state after a transmission or a reception, from MCSM1's TXOFF_MODE / RXOFF_MODE.
void go_state(int off_mode);

// Moves at most one queued packet into the FIFO, replacing what was there, and does nothing when
// none waits. Further packets stay queued, even if MCSM1 returns the chip to receive.
void deliver(void)
{
    u8 buf[EMURADIO_MAX_PAYLOAD];
    int n = emuradio_take_air(EMURADIO_CC2500, buf);
    if (!n)
        return;
    memcpy(s.rx, buf, (size_t)n);
    // The status bytes count as FIFO content: a 20-byte packet gives an rx_len of 22.
    if (s.regs[PKTCTRL1] & 0x04) {
        s.rx[n++] = appended_rssi;
        s.rx[n++] = appended_lqi;
    }
    s.rx_len = (u8)n;
    s.rx_pos = 0;
    s.crc_ok = 1;
    // Bits 2 and 3 choose the next state: an MCSM1 of 0x0C gives 3, so the chip stays in receive.
    go_state((s.regs[MCSM1] >> 2) & 3);
}

void go_state(int off_mode)
{
    static const u8 states[4] = {ST_IDLE, ST_FSTXON, ST_TX, ST_RX};
    s.state = states[off_mode];
    // Reports 2 for receive, 1 for transmit and 0 for the rest, so FSTXON counts as idle on air.
    emuradio_mode(EMURADIO_CC2500, s.state == ST_RX ? 2 : s.state == ST_TX ? 1 : 0);
}

// Logs the transmit mode, then the packet if the FIFO holds bytes, then the mode that follows. An
// empty FIFO still gives the mode events.
void transmit(void)
{
    emuradio_mode(EMURADIO_CC2500, 1);
    if (s.tx_len)
        emuradio_packet(EMURADIO_CC2500, s.regs[CHANNR], s.patable[0], s.tx, s.tx_len, NULL, 0);
    s.tx_len = 0;
    int off = s.regs[MCSM1] & 3;
    // Going straight to receive is handled apart from go_state, because a packet already waiting
    // must be delivered at once.
    if (off == 3) {
        s.state = ST_RX;
        emuradio_mode(EMURADIO_CC2500, 2);
        deliver();
    } else {
        go_state(off);
    }
}

void strobe(u8 command)
{
    switch (command) {
    case SRES:
        power_on();
        emuradio_reset(EMURADIO_CC2500);
        break;
    case SRX:
        s.state = ST_RX;
        emuradio_mode(EMURADIO_CC2500, 2);
        deliver();
        break;
    case STX: transmit(); break;
    case SFSTXON: s.state = ST_FSTXON; emuradio_mode(EMURADIO_CC2500, 0); break;
    case SIDLE: case SXOFF: case SPWD: case SWOR:
        s.state = ST_IDLE;
        emuradio_mode(EMURADIO_CC2500, 0);
        break;
    case SFRX: s.rx_len = s.rx_pos = 0; break;
    case SFTX: s.tx_len = 0; break;
    default: break;      // calibrate, no operation, wake-on-radio reset
    }
}

u8 status_byte(int reading)
{
    // The count is capped at 15 to fit four bits: receive state with 5 unread bytes gives 0x15,
    // idle with an empty transmit FIFO gives 0x0F.
    int n = reading ? s.rx_len - s.rx_pos : FIFO - s.tx_len;
    return (u8)((s.state << 4) | (n > 15 ? 15 : n));
}

u8 status_reg(u8 a)
{
    switch (a) {
    case PARTNUM: return 0x80;
    case VERSION: return 0x03;
    case LQI: return s.crc_ok ? appended_lqi : 0x00;
    case RSSI: return appended_rssi;
    case MARCSTATE: return marcstate_of[s.state];
    case PKTSTATUS: return s.crc_ok ? 0x80 : 0x00;
    case TXBYTES: return s.tx_len;
    case RXBYTES: return (u8)(s.rx_len - s.rx_pos);
    default: return 0x00;
    }
}

void begin(void)
{
    s.expect_header = 1;
}

u8 xfer(u8 out)
{
    if (s.expect_header) {
        u8 a = out & 0x3F;
        s.read = out & 0x80;
        s.burst = out & 0x40;
        // Taken before the strobe runs, so the answer shows the state the command found, not the
        // one it leads to.
        u8 status = status_byte(s.read);
        if (a >= 0x30 && a <= 0x3D) {
            // Addresses 0x30 to 0x3D have two meanings: 0xF5 has both the read and burst bits and
            // reads MARCSTATE, while 0x35 strobes STX. A strobe leaves expect_header set, so
            // another header may follow under the same select.
            if (s.read && s.burst) {        // a status register
                s.status_reg = 1;
                s.address = a;
                s.expect_header = 0;
            } else {
                strobe(a);
            }
        } else {
            s.status_reg = 0;
            s.address = a;
            s.pa_index = 0;
            s.expect_header = 0;
        }
        return status;
    }
    u8 a = s.address;
    if (s.status_reg)
        return status_reg(a);
    if (a == FIFO_ADDR) {
        // Reading past the last byte returns 0x00 and leaves the position alone.
        if (s.read)
            return s.rx_pos < s.rx_len ? s.rx[s.rx_pos++] : 0x00;
        if (s.tx_len < FIFO)
            s.tx[s.tx_len++] = out;
        return status_byte(0);
    }
    if (a == PATABLE) {
        // The index restarts at each header and wraps after eight entries.
        u8 *p = &s.patable[s.pa_index++ & 7];
        if (s.read)
            return *p;
        *p = out;
        return status_byte(0);
    }
    // Advances the stored address while a keeps the one for this byte. A burst from 0x2E touches
    // 0x2E, 0x2F and then 0x00.
    if (s.burst)
        s.address = (u8)((s.address + 1) % 0x30);
    if (s.read)
        return s.regs[a];
    s.regs[a] = out;
    return status_byte(0);
}

u8 read3wire(void) { return 0x00; }
void end(void) {}

void air(void)
{
    // Unread bytes hold the new packet back in the queue, since deliver() would overwrite them.
    if (s.state == ST_RX && s.rx_len == s.rx_pos)
        deliver();
}

int reg(u8 a)
{
    if (a < 0x30)
        return s.regs[a];
    if (a == PATABLE)
        return s.patable[0];
    return -1;
}

} // namespace

// Packets are limited to 62 bytes so that the two appended status bytes still fit the 64-byte
// FIFO. The NULL means no faults, so EMURADIO_SetFault returns 0 for this chip.
const struct EmuChip emu_cc2500 = {power_on, begin, xfer, read3wire, end, air, reg, FIFO - 2, NULL};
