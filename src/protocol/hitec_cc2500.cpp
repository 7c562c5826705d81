// Hitec on the CC2500, for the OPTIMA and MINIMA receivers: nine channels as 16-bit pulse values
// sent four times per 22.5 ms frame on 21 hop channels (14 while binding), every channel
// calibrated once at start, a receive window after the four sends, a bind handshake driven by the
// receiver's replies, and telemetry (voltages, GPS, signal strength) in the FrSky kind of record.
// The timer callback runs in the timer handler: it builds packets from Channels, talks to the chip
// driver and writes Telemetry, and nothing else.
#include <string.h>
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/spi.h"
#include "services/telemetry.h"
#include "misc.h"
#include "target.h"

static const char *const hitec_opts[] = {
    "Format", "OPTIMA", "MINIMA", NULL,
    "Freq-Fine", "-127", "127", NULL,
    NULL,
};
enum { OPT_FORMAT = 0, OPT_FINE };
enum { FMT_OPTIMA = 0, FMT_MINIMA };

#define NUM_CHANNELS 8
#define PACKET_CHANNELS 9
#define HOP_CHANNELS 21
#define BIND_HOP_CHANNELS 14
#define BIND_FRAMES 444             // frames of binding when no receiver answers
#define BIND_END_FRAMES 164         // frames after the receiver reached the last bind phase
#define MAX_REPLY 28
#define FIRST_CALL_US 10000
#define CAL_STEP_US 2000
// One frame: 462 + 4 x 2736 + 4636 + 6458 = 22500 µs.
#define PREPARE_US 462
#define SEND_US 2736
#define RX_START_US 4636
#define RX_END_US 6458

enum { PH_INIT = 0, PH_CAL, PH_PREPARE, PH_SEND1, PH_SEND4 = PH_SEND1 + 3, PH_RX_START, PH_RX_END };

static u8 rx_tx_addr[5];
static u8 hopping_frequency[HOP_CHANNELS];
static u8 hopping_frequency_no;
static u8 rf_ch_num;
static u8 calData[HOP_CHANNELS];
static u8 phase;
static u8 bind_in_progress;
static u8 bind_phase;
static u16 bind_counter;
static u8 packet[27];
static u8 pkt[MAX_REPLY];
static s16 fine;
static u8 F5_frame;
static u8 F5_counter;

static u8 minima(void)
{
    return Model.proto_opts[OPT_FORMAT] == FMT_MINIMA;
}

// The ID from the serial number and the model's fixed ID, then 21 even channels, at most eight in
// each of the three bands 0-47, 48-93 and 94-140.
static void hitec_rf_channels(void)
{
    u32 s = PROTOCOL_SerialStir(0x7649ECA9);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(Model.fixed_id >> (8 * i)));
    u32 id = rand32_r(&s, 0);
    for (int i = 0; i < 4; i++)
        rx_tx_addr[i] = (u8)(id >> (24 - 8 * i));
    rx_tx_addr[4] = (u8)((rx_tx_addr[2] & 0xF0) | (rx_tx_addr[3] & 0x0F));

    u8 in_band[3] = {0, 0, 0};
    u32 x = id;
    for (int n = 0; n < HOP_CHANNELS;) {
        x = x * 1664525u + 1013904223u;
        u8 c = (u8)(((x >> 8) % 141) & 0xFE);
        int band = c < 48 ? 0 : c < 94 ? 1 : 2;
        if (memchr(hopping_frequency, c, (size_t)n) || in_band[band] > 7)
            continue;
        in_band[band]++;
        hopping_frequency[n++] = c;
    }
}

static void hitec_cc2500_init(void)
{
    static const u8 init_values[0x27] = {
        // IOCFG2-0, FIFOTHR, SYNC1-0, PKTLEN, PKTCTRL1-0, ADDR, CHANNR, FSCTRL1-0, FREQ2-0
        0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x45, 0x00, 0x00, 0x12, 0x00, 0x5C, 0x85, 0xE8,
        // MDMCFG4-0, DEVIATN, MCSM2-0, FOCCFG, BSCFG, AGCCTRL2-0, WOREVT1-0
        0x3D, 0x3B, 0x73, 0x73, 0x7A, 0x01, 0x07, 0x30, 0x08, 0x1D, 0x1C, 0xC7, 0x00, 0xB0, 0x87, 0x6B,
        // WORCTRL, FREND1-0, FSCAL3-0
        0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x00, 0x11,
    };
    CC2500_Strobe(CC2500_SIDLE);
    for (unsigned i = 0; i < sizeof(init_values); i++)
        CC2500_WriteReg((u8)i, init_values[i]);
    // The table clears FSCTRL0: put the frequency correction back, or it would never apply.
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_SetTxRxMode(RF_MODE_TX);
    CC2500_SetPower((int)Model.tx_power);
}

static u8 current_channel(void)
{
    return bind_in_progress ? (u8)(hopping_frequency_no * 10) : hopping_frequency[hopping_frequency_no];
}

static void hitec_tune_chan(void)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, current_channel());
    CC2500_Strobe(CC2500_SFTX);
    CC2500_Strobe(CC2500_SCAL);
    CC2500_Strobe(CC2500_STX);
}

static void hitec_change_chan_fast(void)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, current_channel());
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[hopping_frequency_no]);
}

static void hop_bytes(int at, int first, int count)
{
    for (int i = 0; i < count; i++)
        packet[at + i] = (u8)(hopping_frequency[first + i] >> 1);
}

// Two bytes after the payload: 0x00 0x00 and 0xF5 0xDF (0xDB every ninth time) by turns.
static void trailer(int at)
{
    if (!F5_frame) {
        packet[at] = 0x00;
        packet[at + 1] = 0x00;
        F5_frame = 1;
        return;
    }
    packet[at] = 0xF5;
    packet[at + 1] = F5_counter % 9 ? 0xDF : 0xDB;
    F5_counter = (u8)((F5_counter + 1) % 59);
    F5_frame = 0;
    if (bind_in_progress)
        packet[at + 1]++;
}

static void hitec_build_packet(void)
{
    memset(packet, 0, sizeof(packet));
    packet[1] = rx_tx_addr[1];
    packet[2] = rx_tx_addr[2];
    packet[3] = rx_tx_addr[3];
    packet[22] = 0xEE;
    if (bind_in_progress) {
        packet[0] = 0x16;       // 23 bytes
        switch (bind_phase) {
        case 0x72: hop_bytes(5, 0, 14); break;
        case 0x73: hop_bytes(5, 14, 7); break;
        case 0x74: packet[7] = 0x55; packet[8] = 0x55; break;
        case 0x7B: packet[5] = (u8)(hopping_frequency[13] >> 1); break;
        default: break;
        }
        packet[4] = (u8)(bind_phase + (minima() ? 0x10 : 0));
        packet[19] = 0x08;
        trailer(20);
    } else {
        packet[0] = 0x1A;       // 27 bytes
        for (int i = 0; i < PACKET_CHANNELS; i++) {
            s32 a = Channels[i] * 1024 / 10000 + 1024;
            s32 value = 7047 + (a - 204) * (14597 - 7047) / 1640;
            packet[4 + 2 * i] = (u8)(value >> 8);
            packet[5 + 2 * i] = (u8)value;
        }
        packet[23] = 0x80;
        trailer(24);
    }
}

static void hitec_send_packet(void)
{
    CC2500_WriteData(packet, (u8)(packet[0] + 1));
    if (packet[0] == 0x1A) {
        packet[23] >>= 1;       // 0x80, 0x40, 0x20, 0x10 over the four sends
        return;
    }
    packet[19] >>= 1;
    if (packet[4] == 0x82 || packet[4] == 0x83) {
        // MINIMA in the first bind phase: the two halves of the hop table by turns.
        packet[4] ^= 1;
        if (packet[4] == 0x83)
            hop_bytes(5, 14, 7);
        else
            hop_bytes(5, 0, 14);
    }
}

static s16 s16_of(u8 high, u8 low)
{
    return (s16)(u16)((high << 8) | low);
}

static u16 u16_of(u8 high, u8 low)
{
    return (u16)((high << 8) | low);
}

static s32 volt(u8 high, u8 low)
{
    return (s32)((high * 256 + low) / 28) * 100;
}

static void set_value(unsigned id, s32 value)
{
    Telemetry.value[id] = value;
    TELEMETRY_SetUpdated(id);
}

static void update_telemetry(void)
{
    switch (pkt[5]) {
    case 0x00: set_value(TELEMID_FRSKY_VOLT1, volt(pkt[10], pkt[11])); break;
    case 0x11: set_value(TELEMID_FRSKY_VOLT1, volt(pkt[9], pkt[10])); break;
    case 0x12:
        Telemetry.gps.latitude = s16_of(pkt[8], pkt[9]) * 1000 + s16_of(pkt[6], pkt[7]);
        Telemetry.gps.time = (Telemetry.gps.time & ~0x3Fu) | (pkt[10] & 0x3Fu);
        TELEMETRY_SetUpdated(TELEMID_GPS_LAT);
        TELEMETRY_SetUpdated(TELEMID_GPS_TIME);
        break;
    case 0x13:
        Telemetry.gps.longitude = s16_of(pkt[8], pkt[9]) * 1000 + s16_of(pkt[6], pkt[7]);
        Telemetry.gps.time = (Telemetry.gps.time & ~0x3Fu) | (pkt[10] & 0x3Fu);
        TELEMETRY_SetUpdated(TELEMID_GPS_LONG);
        TELEMETRY_SetUpdated(TELEMID_GPS_TIME);
        break;
    case 0x14:
        Telemetry.gps.altitude = u16_of(pkt[8], pkt[9]) * 10;
        Telemetry.gps.velocity = u16_of(pkt[6], pkt[7]);
        TELEMETRY_SetUpdated(TELEMID_GPS_ALT);
        TELEMETRY_SetUpdated(TELEMID_GPS_SPEED);
        break;
    case 0x16:
        Telemetry.gps.time = (u32)pkt[6] << 26 | (u32)pkt[7] << 22 | (u32)pkt[8] << 17 | (u32)pkt[9] << 12 |
                             (u32)pkt[10] << 6;
        TELEMETRY_SetUpdated(TELEMID_GPS_TIME);
        break;
    case 0x17:
        Telemetry.gps.heading = u16_of(pkt[6], pkt[7]);
        Telemetry.gps.satcount = pkt[8];
        TELEMETRY_SetUpdated(TELEMID_GPS_HEADING);
        TELEMETRY_SetUpdated(TELEMID_GPS_SATCOUNT);
        break;
    case 0x18: set_value(TELEMID_FRSKY_VOLT2, volt(pkt[6], pkt[7])); break;
    default: break;
    }
    set_value(TELEMID_FRSKY_LRSSI, (s8)pkt[13] / 2 - 70);
    set_value(TELEMID_FRSKY_LQI, pkt[14] & 0x7F);
}

// A reply in the receive FIFO: a bind step while binding, else telemetry. Replies of the wrong
// length, address, status or form are ignored.
static void read_reply(void)
{
    static const u8 bind_marks[6] = {5, 6, 7, 8, 9, 0};
    u8 n = CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST) & 0x7F;
    if (n < 1 || n > MAX_REPLY)
        return;
    CC2500_ReadData(pkt, n);
    if (!(pkt[n - 1] & 0x80) || pkt[0] != n - 3 || memcmp(&pkt[1], &rx_tx_addr[1], 3) != 0)
        return;
    if (bind_in_progress) {
        if (n == 13 && memcmp(&pkt[5], bind_marks, 6) == 0 && (pkt[4] & 0xF0) == 0x70) {
            bind_phase = (u8)(pkt[4] + 1);
            if (bind_phase == 0x7B)
                bind_counter = BIND_END_FRAMES;
        }
    } else if (n == 15 && pkt[4] == 0 && pkt[12] == 0) {
        update_telemetry();
    }
}

static u16 read_hitec(void)
{
    switch (phase) {
    case PH_INIT:
        hitec_cc2500_init();
        bind_phase = 0x72;
        if (bind_in_progress) {
            bind_counter = BIND_FRAMES;
            rf_ch_num = BIND_HOP_CHANNELS;
        } else {
            bind_counter = 0;
            rf_ch_num = HOP_CHANNELS;
            CC2500_WriteReg(CC2500_05_SYNC0, rx_tx_addr[2]);
            CC2500_WriteReg(CC2500_04_SYNC1, rx_tx_addr[3]);
        }
        hopping_frequency_no = 0;
        hitec_tune_chan();
        phase = PH_CAL;
        return CAL_STEP_US;
    case PH_CAL:
        calData[hopping_frequency_no] = CC2500_ReadReg(CC2500_25_FSCAL1);
        if (++hopping_frequency_no < rf_ch_num) {
            hitec_tune_chan();
        } else {
            hopping_frequency_no = 0;
            phase = PH_PREPARE;
        }
        return CAL_STEP_US;
    case PH_PREPARE:
        if (Model.proto_opts[OPT_FINE] != fine) {
            fine = Model.proto_opts[OPT_FINE];
            CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
            phase = PH_INIT;    // calibrate every channel again
            return PREPARE_US;
        }
        hitec_change_chan_fast();
        if (++hopping_frequency_no >= rf_ch_num)
            hopping_frequency_no = 0;
        CC2500_SetPower((int)Model.tx_power);
        CC2500_SetTxRxMode(RF_MODE_TX);
        hitec_build_packet();
        phase = PH_SEND1;
        return PREPARE_US;
    case PH_RX_START:
        CC2500_SetTxRxMode(RF_MODE_RX);
        CC2500_Strobe(CC2500_SRX);
        phase = PH_RX_END;
        return RX_START_US;
    case PH_RX_END:
        read_reply();
        CC2500_Strobe(CC2500_SFRX);
        phase = PH_PREPARE;
        if (bind_counter > 0 && --bind_counter == 0) {
            bind_in_progress = 0;
            PROTOCOL_SetBindState(0);
            phase = PH_INIT;
        }
        return RX_END_US;
    default:    // the four sends
        hitec_send_packet();
        phase++;
        return SEND_US;
    }
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    bind_in_progress = bind ? 1 : 0;
    if (bind)
        PROTOCOL_SetBindState(0xFFFFFFFF);
    fine = Model.proto_opts[OPT_FINE];
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    hitec_rf_channels();
    F5_frame = 0;
    F5_counter = 0;
    phase = PH_INIT;
    CLOCK_StartTimer(FIRST_CALL_US, read_hitec);
}

intptr_t Hitec_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return NUM_CHANNELS;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)hitec_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return 1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_FRSKY;
    default: return 0;
    }
}
