// Bayang: toy quadcopters with an XN297 receiver, 1 Mbit/s, 15-byte packets with an 8-bit sum,
// four hop channels from the transmitter ID, optional telemetry replies (DSM kind) between packets.
// bay_callback runs in the timer handler (no allocation, no locks, no printing).
#include <string.h>
#include "protocol/interface.h"
#include "protocol/nrf24_common.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/nrf24l01.h"
#include "protocol/spi/xn297.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "services/telemetry.h"

#define PACKET_SIZE 15
// The callback returns this period each time, and bay_count spaces the packets in steps of it: 4 ×
// 450 = 1800 us between bind packets, 900 us between data packets without telemetry and 2250 us
// with it.
#define CALLBACK_US 450
#define BIND_COUNT 10               // bind-phase callbacks: three bind packets
#define LOSS_WINDOW 1000            // callbacks per Loss count

// These values index Model.proto_opts, so their order must match the groups in bayang_opts; the
// FMT_ values likewise follow the order of the Format strings.
enum { OPT_TELEMETRY = 0, OPT_FORMAT, OPT_ANALOGAUX };
enum { FMT_REGULAR = 0, FMT_X16_AH, FMT_IRDRONE, FMT_DHD_D4, FMT_H8S3D };
enum { PHASE_START = 0, PHASE_BIND, PHASE_DATA };

// Each group is a name, its choices and a NULL, and a further NULL ends the table. A choice's
// position is its stored value, so "On" is 1, which is what initialize tests for.
static const char *const bayang_opts[] = {
    "Telemetry", "Off", "On", NULL,
    "Format", "regular", "X16-AH", "IRDRONE", "DHD D4", "H8S 3D", NULL,
    "Analog Aux", "Off", "On", NULL,
    NULL
};

static u16 counter;
static u8 phase;
static u8 telemetry, analogaux, format;
static u8 packet[PACKET_SIZE];
static u32 tx_power;
static u8 txid[3];
static u8 bind_chan;
static u8 rf_chan;
// Filled once per start and sent in each bind packet, so the table must not change while the link
// runs.
static u8 rf_channels[4];
static u8 rx_tx_addr[5];
static u16 telemetry_count, last_telemetry_count;
static u16 loopcount;
// Slot counter shared by the bind and data phases; a packet goes out when it is 0. Its modulus is
// 4 while binding, then 2, or 5 with telemetry.
static u8 bay_count;

// Derives the ID, link address and hop channels from one seed, stirring it between uses. It reads
// format, which must therefore be set first.
static void initialize_txid(void)
{
    u32 s = NRF24_Seed(4);
    txid[0] = (u8)(s >> 8);
    txid[1] = (u8)(s >> 16);
    txid[2] = (u8)(s >> 24);
    rx_tx_addr[0] = (u8)s;
    NRF24_Stir(&s, 4);
    for (int i = 0; i < 4; i++)
        rx_tx_addr[1 + i] = (u8)(s >> (8 * i));
    NRF24_Stir(&s, 4);
    rf_channels[0] = format == FMT_DHD_D4 ? (u8)((txid[2] & 6) | 1) : 0;
    // The low five bits give 16 to 47, and the two offsets then give 48 to 79 and 80 to 111, so
    // these three channels never coincide. A value of 5 yields 21, 53 and 85.
    rf_channels[1] = (u8)((s & 0x1F) + 0x10);
    rf_channels[2] = (u8)(rf_channels[1] + 0x20);
    rf_channels[3] = (u8)(rf_channels[1] + 0x40);
}

// Sticks: ten bits, the top two in the low bits of the first byte, its next six (bits 4-9) in
// bits 2-7 of it; the second byte the low eight bits.
static void put_stick(u8 *p, s32 v)
{
    // Expects v within 0 to 1023. For 0x2A5 the first byte is 2 + 0x2A × 4 = 0xAA and the second
    // 0xA5; bits 8 and 9 travel twice.
    p[0] = (u8)((v >> 8) + ((v >> 4) & 0x3F) * 4);
    p[1] = (u8)v;
}

// Fills the shared packet buffer. Bytes 0 to 11 depend on the phase, bytes 12 and 13 on the format
// alone, and the sum comes last because it covers all fourteen.
static void build_packet(int bind)
{
    if (bind) {
        // The first byte tells the receiver which options are on: 0xA1 both, 0xA2 analog aux only,
        // 0xA3 telemetry only, 0xA4 neither.
        packet[0] = telemetry ? (analogaux ? 0xA1 : 0xA3) : (analogaux ? 0xA2 : 0xA4);
        memcpy(&packet[1], rx_tx_addr, 5);
        memcpy(&packet[6], rf_channels, 4);
        switch (format) {
        case FMT_X16_AH: packet[10] = 0x00; packet[11] = 0x00; break;
        case FMT_IRDRONE: packet[10] = 0x30; packet[11] = 0x01; break;
        case FMT_DHD_D4: packet[10] = 0xC8; packet[11] = 0x99; break;
        default: packet[10] = txid[0]; packet[11] = txid[1]; break;
        }
    } else {
        packet[0] = (format == FMT_X16_AH || format == FMT_IRDRONE) ? 0xA6 : 0xA5;
        packet[1] = analogaux ? (u8)NRF24_Scale(13, 0, 255) : 0xFA;
        packet[2] = (u8)((NRF24_On(6) ? 0x08 : 0) | (NRF24_On(9) ? 0x02 : 0) | (NRF24_On(10) ? 0x01 : 0) |
                         (NRF24_On(8) ? 0x10 : 0) | (NRF24_On(7) ? 0x20 : 0));
        packet[3] = (u8)((NRF24_On(5) ? 0x80 : 0) | (NRF24_On(11) ? 0x20 : 0) | (NRF24_On(12) ? 0x04 : 0));
        // Channels 1 and 4 are scaled from 1023 down to 0, opposite to channels 2 and 3.
        put_stick(&packet[4], NRF24_Scale(1, 1023, 0));
        put_stick(&packet[6], NRF24_Scale(2, 0, 1023));
        s32 thr = NRF24_Scale(3, 0, 1023);
        // The top two throttle bits are added to 0x7C, so this byte runs from 0x7C to 0x7F: 1023
        // gives 0x7F, 0xFF.
        packet[8] = (u8)((thr >> 8) + 0x7C);
        packet[9] = (u8)thr;
        put_stick(&packet[10], NRF24_Scale(4, 1023, 0));
    }
    switch (format) {
    case FMT_X16_AH: packet[12] = 0x00; packet[13] = 0x00; break;
    case FMT_IRDRONE: packet[12] = 0xE0; packet[13] = 0x2E; break;
    case FMT_DHD_D4: packet[12] = 0x37; packet[13] = 0xED; break;
    case FMT_H8S3D: packet[12] = txid[2]; packet[13] = 0x34; break;
    default: packet[12] = txid[2]; packet[13] = analogaux ? (u8)NRF24_Scale(14, 0, 255) : 0x0A; break;
    }
    packet[14] = NRF24_Sum(packet, 14);
}

static void send_packet(int bind)
{
    build_packet(bind);
    // The hop index advances after its channel is taken, and only for data packets, so the first
    // data packet uses rf_channels[0]. The radio stays on the chosen channel until the next send,
    // which is where check_rx looks for the reply.
    u8 ch = bind ? bind_chan : rf_channels[rf_chan];
    if (!bind)
        rf_chan = (u8)((rf_chan + 1) % 4);
    NRF24L01_WriteReg(NRF24L01_05_RF_CH, ch);
    // Status flags are cleared by writing ones to them; a stale receive flag would otherwise make
    // check_rx read a payload that is not there.
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0x70);
    NRF24L01_FlushTx();
    XN297_WritePayload(packet, PACKET_SIZE);
    NRF24L01_SetTxRxMode(RF_MODE_IDLE);
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    XN297_Configure(0x0E);
    if (telemetry)
        NRF24L01_WriteReg(NRF24L01_00_CONFIG, 0x03);    // listen once the packet has gone out
    NRF24_FollowPower(&tx_power);
}

// Polls without waiting. The payload is read and the flag and FIFO cleared before validation, so a
// rejected reply does not block the next one.
static void check_rx(void)
{
    if (!(NRF24L01_ReadReg(NRF24L01_07_STATUS) & NRF24L01_STATUS_RX_DR))
        return;
    u8 r[PACKET_SIZE];
    XN297_ReadPayload(r, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_07_STATUS, 0xFF);
    NRF24L01_FlushRx();
    if (r[0] != 0x85 || r[14] != NRF24_Sum(r, 14))
        return;
    // Eleven bits, the top three from r[3]; bit 3 of that byte is a separate flag. With r[3] =
    // 0x0B and r[4] = 0x20 the value is 0x320 = 800, and FADESL becomes 100.
    Telemetry.value[TELEMID_DSM_VOLT1] = ((r[3] & 7) << 8) | r[4];
    Telemetry.value[TELEMID_DSM_VOLT2] = ((r[5] & 7) << 8) | r[6];
    Telemetry.value[TELEMID_DSM_HOLDS] = r[7] * 2;
    Telemetry.value[TELEMID_DSM_FADESL] = (r[3] & 0x08) ? 100 : 0;
    static const u8 by_top_bits[4] = {TELEMID_DSM_FADESA, TELEMID_DSM_FADESB, TELEMID_DSM_FADESR, 0};
    u8 id = by_top_bits[r[8] >> 6];
    Telemetry.value[id] = ((r[8] & 0x3F) << 8) | r[9];
    TELEMETRY_SetUpdated(TELEMID_DSM_VOLT1);
    TELEMETRY_SetUpdated(TELEMID_DSM_VOLT2);
    TELEMETRY_SetUpdated(TELEMID_DSM_HOLDS);
    TELEMETRY_SetUpdated(TELEMID_DSM_FADESL);
    TELEMETRY_SetUpdated(id);
    telemetry_count++;
}

static void bay_init(void)
{
    static const u8 bind_address[5] = {0, 0, 0, 0, 0};
    bind_chan = format == FMT_X16_AH || format == FMT_IRDRONE ? 10 : 0;
    NRF24L01_Initialize();
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    XN297_SetTXAddr(bind_address, 5);
    NRF24L01_FlushTx();
    NRF24L01_FlushRx();
    NRF24L01_WriteReg(NRF24L01_01_EN_AA, 0x00);
    NRF24L01_WriteReg(NRF24L01_02_EN_RXADDR, 0x01);
    NRF24L01_WriteReg(NRF24L01_11_RX_PW_P0, PACKET_SIZE);
    NRF24L01_WriteReg(NRF24L01_04_SETUP_RETR, 0x00);
    NRF24L01_SetBitrate(NRF24L01_BR_1M);
    NRF24L01_SetPower((u8)Model.tx_power);
    // On the nRF24L01 this command toggles access to DYNPD and FEATURE, so both writes must stay
    // between the two calls.
    NRF24L01_Activate(0x73);
    NRF24L01_WriteReg(NRF24L01_1C_DYNPD, 0x00);
    NRF24L01_WriteReg(NRF24L01_1D_FEATURE, 0x01);
    NRF24L01_Activate(0x73);
    NRF24L01_SetTxRxMode(RF_MODE_TX);
    // The layer's CRC is switched on here so that the first bind packet carries it too.
    XN297_Configure(0x0E);
}

// Runs the link as a state machine: one idle call, ten bind calls, one call that switches address,
// then data for good.
static u16 bay_callback(void)
{
    switch (phase) {
    case PHASE_START:
        phase = PHASE_BIND;
        break;
    case PHASE_BIND:
        // By now bay_count is 10 % 4 = 2, so the first data packet follows after one more idle
        // slot, or after three receive polls with telemetry.
        if (counter == 0) {
            XN297_SetTXAddr(rx_tx_addr, 5);
            XN297_SetRXAddr(rx_tx_addr, 5);
            phase = PHASE_DATA;
            PROTOCOL_SetBindState(0);
        } else {
            if (bay_count == 0)
                send_packet(1);
            bay_count = (u8)((bay_count + 1) % 4);
            counter--;
        }
        break;
    default:
        if (!telemetry) {
            if (bay_count == 0)
                send_packet(0);
            bay_count = (u8)((bay_count + 1) % 2);
            break;
        }
        if (++loopcount > LOSS_WINDOW) {
            loopcount = 0;
            // The stored value is the number of replies accepted in the window. It is marked as
            // updated only when it fell: 180 after 200 is, 200 after 180 is not, nor is the first
            // window, which is compared with 0.
            Telemetry.value[TELEMID_DSM_LOSS] = telemetry_count;
            if (telemetry_count < last_telemetry_count)
                TELEMETRY_SetUpdated(TELEMID_DSM_LOSS);
            last_telemetry_count = telemetry_count;
            telemetry_count = 0;
        }
        // One slot in five sends and the other four poll for the reply.
        if (bay_count == 0)
            send_packet(0);
        else
            check_rx();
        bay_count = (u8)((bay_count + 1) % 5);
        break;
    }
    return CALLBACK_US;
}

static void initialize(void)
{
    // Stopped first so that the callback cannot run on half-reset state.
    CLOCK_StopTimer();
    tx_power = Model.tx_power;
    counter = BIND_COUNT;
    telemetry_count = last_telemetry_count = 0;
    loopcount = 0;
    bay_count = 0;
    rf_chan = 0;
    telemetry = Model.proto_opts[OPT_TELEMETRY] == 1;
    // The cast turns a negative option into a large value, so -1 becomes 255 and falls back to
    // regular like any other out-of-range choice.
    format = (u8)Model.proto_opts[OPT_FORMAT];
    if (format > FMT_H8S3D)
        format = FMT_REGULAR;
    analogaux = Model.proto_opts[OPT_ANALOGAUX] == 1;
    if (telemetry) {
        Telemetry.value[TELEMID_DSM_VOLT1] = 888;    // shown until the first reply
        Telemetry.value[TELEMID_DSM_VOLT2] = 888;
    }
    initialize_txid();
    bay_init();
    phase = PHASE_START;
    PROTOCOL_SetBindState(4);
    CLOCK_StartTimer(500, bay_callback);
}

intptr_t Bayang_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    // Both commands run the same start, so the bind packets are sent on every initialization.
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE: CLOCK_StopTimer(); return NRF24L01_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS:
    // Channels 13 and 14 are read only with Analog Aux on, and 14 only in the regular format.
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 14;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)bayang_opts;
    // Taken from the model, since the static telemetry flag changes only when initialize runs.
    case PROTO_CMD_GET_TELEMETRY_STATE: return Model.proto_opts[OPT_TELEMETRY] == 1 ? 1 : 0;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_DSM;
    default: return 0;
    }
}
