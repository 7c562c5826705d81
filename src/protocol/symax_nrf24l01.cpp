// SymaX: Syma quadcopters on the native nRF24L01 format. The regular receivers take 10-byte packets
// at 250 kbit/s on four channels derived from the transmitter address; the X5C receivers 16-byte
// packets at 1 Mbit/s on fixed channel lists. Binds at every start: one announcement packet, five
// bind packets, then data packets, two on each channel.
// symax_callback runs in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"

// Drives the link from a timer callback that steps through phase: announcement, bind packets,
// switch-over, then data while the timer runs. initialize stops the timer, fixes the format in
// x5c, sets up the chip and restarts phase at 0. Later steps read x5c to pick layout, checksum,
// address and channels, so a changed option takes effect only through initialize. send_packet
// rebuilds the shared packet buffer each time and walks chans, which symax_init1 and symax_init2
// refill.
#define PERIOD_US 4000
// At 250 kbit/s the announcement is 1 preamble, 5 address, 15 payload and 2 CRC bytes: 184 bits or
// 736 µs. send_packet flushes the transmit FIFO, so a shorter wait could cut it off.
#define FIRST_BIND_US 1000          // after the announcement packet: the time it needs on air
#define MAX_PACKET 16
#define MAX_CHANS 16

enum { OPT_X5C = 0 };
enum { FLAG_FLIP = 0x01, FLAG_VIDEO = 0x02, FLAG_PICTURE = 0x04, FLAG_HEADLESS = 0x08 };

static const char *const symax_opts[] = {"SymaX5C", "Off", "On", NULL, NULL};

static const u8 bind_addr_regular[5] = {0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
static const u8 bind_addr_x5c[5] = {0x6D, 0x6A, 0x73, 0x73, 0x73};
static const u8 announcement[15] = {0xF9, 0x96, 0x82, 0x1B, 0x20, 0x08, 0x08, 0xF2,
                                    0x7D, 0xEF, 0xFF, 0x00, 0x00, 0x00, 0x00};
static const u8 bind_chans_regular[4] = {0x4B, 0x30, 0x40, 0x20};
static const u8 bind_chans_x5c[16] = {0x27, 0x1B, 0x39, 0x28, 0x24, 0x22, 0x2E, 0x36,
                                      0x19, 0x21, 0x29, 0x14, 0x1E, 0x12, 0x2D, 0x18};
static const u8 data_chans_x5c[15] = {0x1D, 0x2F, 0x26, 0x3D, 0x15, 0x2B, 0x25, 0x24,
                                      0x27, 0x2C, 0x1C, 0x3E, 0x39, 0x2D, 0x22};
static const u8 start_chans_1[4] = {10, 26, 42, 58};
static const u8 start_chans_2[4] = {42, 10, 66, 34};
static const u8 start_chans_3[4] = {26, 58, 18, 50};

static u8 packet[MAX_PACKET];
static u8 packet_size;
static u8 x5c;
static u16 counter;
static u32 packet_counter;
static u32 tx_power;
static u8 throttle, rudder, elevator, aileron, flags;
static u8 rx_tx_addr[5];
static u8 current_chan;
static u8 chans[MAX_CHANS];
static u8 num_rf_channels;
static u8 phase;

// Sign and magnitude: 0x80 for negative, plus |v| scaled to 0..127.
static u8 convert_channel(unsigned k)
{
    // k counts from 1. Limiting first keeps the magnitude within 7 bits, clear of the sign:
    // -CHAN_MAX_VALUE gives 0xFF, and a tiny negative value gives 0x80, a minus zero.
    s32 v = Channels[k - 1];
    if (v > CHAN_MAX_VALUE)
        v = CHAN_MAX_VALUE;
    else if (v < CHAN_MIN_VALUE)
        v = CHAN_MIN_VALUE;
    return v < 0 ? (u8)(0x80 | (-v * 127 / CHAN_MAX_VALUE)) : (u8)(v * 127 / CHAN_MAX_VALUE);
}

static void read_controls(void)
{
    aileron = convert_channel(1);
    elevator = convert_channel(2);
    rudder = convert_channel(4);
    u8 t = convert_channel(3);
    // Turns sign and magnitude into one rising scale: full low 0xFF becomes 0x7F - 0x7F = 0,
    // centre 0x00 becomes 0x80, full high 0x7F becomes 0xFF.
    throttle = (t & 0x80) ? (u8)(0x7F - (t & 0x7F)) : (u8)(0x80 + t);
    flags = (u8)((NRF24_On(6) ? FLAG_FLIP : 0) | (NRF24_On(7) ? FLAG_PICTURE : 0) |
                 (NRF24_On(8) ? FLAG_VIDEO : 0) | (NRF24_On(9) ? FLAG_HEADLESS : 0));
}

// Covers all but the last byte, so the others must be filled and packet_size set before. The X5C
// takes the plain sum of bytes 0 to 14, the regular format the XOR of bytes 0 to 8 plus 0x55.
static u8 checksum(void)
{
    u8 c = packet[0];
    for (int i = 1; i < packet_size - 1; i++)
        c = x5c ? (u8)(c + packet[i]) : (u8)(c ^ packet[i]);
    return x5c ? c : (u8)(c + 0x55);
}

static void build_packet(int bind)
{
    if (bind) {
        // The receiver is told the data address here, last byte first, so the fixed 0xA2 leads;
        // symax_init2 then switches to that address.
        for (int i = 0; i < 5; i++)
            packet[i] = rx_tx_addr[4 - i];
        packet[5] = packet[6] = packet[7] = 0xAA;
        packet[8] = 0x00;
    } else {
        read_controls();
        packet[0] = throttle;
        packet[1] = elevator;
        packet[2] = rudder;
        packet[3] = aileron;
        packet[4] = (u8)(((flags & FLAG_VIDEO) ? 0x80 : 0) | ((flags & FLAG_PICTURE) ? 0x40 : 0));
        // Shifted right by two, a stick byte fills bits 0 to 5 with its sign in bit 5, which
        // leaves bits 6 and 7 for the constant and the flags.
        packet[5] = (u8)((elevator >> 2) | 0xC0);
        packet[6] = (u8)((rudder >> 2) | ((flags & FLAG_FLIP) ? 0x40 : 0));
        packet[7] = (u8)((aileron >> 2) | ((flags & FLAG_HEADLESS) ? 0x80 : 0));
        packet[8] = 0x00;
    }
    packet[9] = checksum();
}

// Maps sign and magnitude to 0x20..0x5F: 0xFF gives 0x20, 0x00 gives 0x40, 0x7F gives 0x5F.
// Callers flip bit 7 first where the direction is reversed.
static u8 trim_byte(u8 r)
{
    return (r & 0x80) ? (u8)(((0xFF - r) >> 2) + 0x20) : (u8)(((r + 0x80) >> 2) + 0x20);
}

static void build_packet_x5c(int bind)
{
    memset(packet, 0, MAX_PACKET);
    if (bind) {
        packet[7] = 0xAE;
        packet[8] = 0xA9;
        packet[14] = 0xC0;
        packet[15] = 0x17;      // a fixed value, not a checksum
        return;
    }
    read_controls();
    packet[0] = throttle;
    packet[1] = rudder;
    packet[2] = elevator ^ 0x80;
    packet[3] = aileron;
    packet[4] = trim_byte(rudder ^ 0x80);
    packet[5] = trim_byte(elevator);
    packet[6] = trim_byte(aileron ^ 0x80);
    packet[7] = 0xAE;
    packet[8] = 0xA9;
    // FLAG_FLIP goes in unshifted, so its value 0x01 is also its bit on air.
    packet[14] = (u8)(0x04 | ((flags & FLAG_VIDEO) ? 0x10 : 0) | ((flags & FLAG_PICTURE) ? 0x08 : 0) |
                      (flags & FLAG_FLIP));
    packet[15] = checksum();
}

static void send_packet(int bind)
{
    if (x5c)
        build_packet_x5c(bind);
    else
        build_packet(bind);
    // Writing ones clears the nRF24L01's three interrupt flags. The FIFO is emptied before the new
    // payload is written, so an older unsent packet can't go out on the new channel.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x2E);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, chans[current_chan]);
    NRF24L01_FlushTx();
    NRF24L01_WritePayload(packet, packet_size);
    // Moves on after every second packet: counts 0 and 1 use one channel, 2 and 3 the next.
    if (packet_counter++ % 2)
        current_chan = (u8)((current_chan + 1) % num_rf_channels);
    NRF24_FollowPower(&tx_power);
}

static void initialize_rx_tx_addr(void)
{
    u32 s = NRF24_Seed(4);
    rx_tx_addr[4] = 0xA2;
    for (u8 k = 0; k < 4; k++) {
        rx_tx_addr[k] = (u8)s;
        rand32_r(&s, k);
    }
}

static void set_channels(u8 a)
{
    // The low five bits of address byte 0 choose table and offset. For a = 0x36, l is 22 and a & 7
    // is 6, giving 48, 16, 72, 40; the correction for 22 makes that 49, 17, 72, 40.
    u8 l = a & 0x1F;
    num_rf_channels = 4;
    if (l <= 15) {
        if (l == 6)
            l = 7;
        for (int i = 0; i < 4; i++)
            chans[i] = (u8)(start_chans_1[i] + l);
    } else if (l <= 23) {
        for (int i = 0; i < 4; i++)
            chans[i] = (u8)(start_chans_2[i] + (a & 7));
        if (l == 22) {
            chans[0]++;
            chans[1]++;
        }
    } else if (l <= 29) {
        for (int i = 0; i < 4; i++)
            chans[i] = (u8)(start_chans_3[i] + (a & 7));
    } else {
        static const u8 l30[4] = {0x21, 0x41, 0x18, 0x38}, l31[4] = {0x21, 0x41, 0x19, 0x39};
        memcpy(chans, l == 30 ? l30 : l31, 4);
    }
}

// Leaves the chip powered up as a transmitter on the bind address, with automatic acknowledgement
// off. x5c must be set before, as bit rate, packet_size and address depend on it.
static void symax_init(void)
{
    static const u8 rx_p2_p5[4] = {0xC3, 0xC4, 0xC5, 0xC6};
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x3F);
    NRF24L01_WriteReg(NRF24L01_03_SETUP_AW, 0x03);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0xFF);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
    NRF24L01_SetBitrate(x5c ? NRF24L01_BR_1M : NRF24L01_BR_250K);
    packet_size = x5c ? 16 : 10;
    NRF24L01_SetPower((u8)Model.tx_power);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_WriteReg(NRF24L01_08_OBSERVE_TX, 0x00);
    NRF24L01_WriteReg(NRF24L01_09_CD, 0x00);
    for (int i = 0; i < 4; i++)
        NRF24L01_WriteReg((u8)(NRF24L01_0C_RX_ADDR_P2 + i), rx_p2_p5[i]);
    for (int i = 0; i < 6; i++)
        NRF24L01_WriteReg((u8)(NRF24L01_11_RX_PW_P0 + i), 10);
    NRF24L01_WriteReg(NRF24L01_17_FIFO_STATUS, 0x00);
    NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, x5c ? bind_addr_x5c : bind_addr_regular, 5);
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_FlushTx();
    NRF24L01_ReadReg(NRF24L01_07_STATUS);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x0E);
    NRF24L01_ReadReg(NRF24L01_00_CONFIG);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0C);
    NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x0E);
}

static void symax_init1(void)
{
    NRF24L01_FlushTx();
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, 0x08);
    NRF24L01_WritePayload(announcement, sizeof(announcement));
    if (x5c) {
        memcpy(chans, bind_chans_x5c, sizeof(bind_chans_x5c));
        num_rf_channels = sizeof(bind_chans_x5c);
    } else {
        initialize_rx_tx_addr();
        memcpy(chans, bind_chans_regular, sizeof(bind_chans_regular));
        num_rf_channels = sizeof(bind_chans_regular);
    }
    current_chan = 0;
    packet_counter = 0;
}

// The regular format moves to its own address; the X5C stays on the bind address and changes only
// the channel list. Five bind packets leave packet_counter odd, so without the reset the first
// data channel would get one packet instead of two.
static void symax_init2(void)
{
    if (x5c) {
        memcpy(chans, data_chans_x5c, sizeof(data_chans_x5c));
        num_rf_channels = sizeof(data_chans_x5c);
    } else {
        set_channels(rx_tx_addr[0]);
        NRF24L01_WriteRegisterMulti(NRF24L01_10_TX_ADDR, rx_tx_addr, 5);
    }
    current_chan = 0;
    packet_counter = 0;
}

static u16 symax_callback(void)
{
    switch (phase) {
    case 0:
        symax_init1();
        phase = 1;
        return FIRST_BIND_US;
    case 1:
        counter = 4;
        send_packet(1);
        phase = 2;
        break;
    case 2:
        if (counter > 0) {
            send_packet(1);
            counter--;
        } else {
            // This call sends nothing, so the last bind packet has left before the address
            // changes. Counted from the announcement, bind packets go at 1, 5, 9, 13 and 17 ms,
            // the switch comes at 21 ms and data starts at 25 ms.
            symax_init2();
            PROTOCOL_SetBindState(0);
            phase = 3;
        }
        break;
    default:
        send_packet(0);
        break;
    }
    return PERIOD_US;
}

static void initialize(void)
{
    // The callback shares these statics, so it is stopped before they change and started last.
    CLOCK_StopTimer();
    x5c = Model.proto_opts[OPT_X5C] == 1;
    tx_power = Model.tx_power;
    packet_counter = 0;
    flags = 0;
    memset(rx_tx_addr, 0, sizeof(rx_tx_addr));
    symax_init();
    phase = 0;
    PROTOCOL_SetBindState(17);
    CLOCK_StartTimer(500, symax_callback);
}

intptr_t SYMAX_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE: CLOCK_StopTimer(); return NRF24L01_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS: return 9;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 6;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)symax_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
