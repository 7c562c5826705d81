// The DSM2 and DSMX protocols on the CYRF6936 (module 0). One handler serves both, told apart by
// Model.protocol at start: DSM2 alternates between two quiet channels with 10-bit channel values,
// DSMX hops over 23 channels derived from the transmitter ID with 11-bit values. 6 to 12 channels
// go in 16-byte packets, each packet sent twice on two channels: one packet per 22 ms frame with up
// to 7 channels, two packets per frame (11 ms each) with more. With "Telemetry" on, the chip listens
// after each packet pair and the received frames are decoded into the DSM telemetry record.
//
// Binding sends bind packets on channel 13 for the first 2 s, then data packets in which channels
// with a failsafe value send that value, so the receiver learns it, until the sticks move.
//
// dsm2_cb and everything it calls run in the timer handler: no allocation, no locks, no printing.
// The handler's commands run on the main loop.
#include <string.h>
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cyrf6936.h"
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "services/telemetry.h"

// Option indexes in Model.proto_opts (the order of dsm_opts).
enum { OPT_TELEMETRY = 0, OPT_ORANGERX, OPT_HIGHSPEED, OPT_FLOG_FILTER };

static const char *const dsm_opts[] = {
    "Telemetry", "Off", "On", NULL,
    "OrangeRx", "No", "Yes", NULL,
    "HighSpeed", "Off", "On", NULL,
    "F.Log filter", "Off", "On", NULL,
    NULL,
};

// Spreading codes the receivers use: SOP codes and, two neighbours at a time, data codes.
static const u8 pncodes[5][9][8] = {
    {{0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}, {0x88, 0x17, 0x13, 0x3B, 0x2D, 0xBF, 0x06, 0xD6},
     {0xF1, 0x94, 0x30, 0x21, 0xA1, 0x1C, 0x88, 0xA9}, {0xD0, 0xD2, 0x8E, 0xBC, 0x82, 0x2F, 0xE3, 0xB4},
     {0x8C, 0xFA, 0x47, 0x9B, 0x83, 0xA5, 0x66, 0xD0}, {0x07, 0xBD, 0x9F, 0x26, 0xC8, 0x31, 0x0F, 0xB8},
     {0xEF, 0x03, 0x95, 0x89, 0xB4, 0x71, 0x61, 0x9D}, {0x40, 0xBA, 0x97, 0xD5, 0x86, 0x4F, 0xCC, 0xD1},
     {0xD7, 0xA1, 0x54, 0xB1, 0x5E, 0x89, 0xAE, 0x86}},
    {{0x83, 0xF7, 0xA8, 0x2D, 0x7A, 0x44, 0x64, 0xD3}, {0x3F, 0x2C, 0x4E, 0xAA, 0x71, 0x48, 0x7A, 0xC9},
     {0x17, 0xFF, 0x9E, 0x21, 0x36, 0x90, 0xC7, 0x82}, {0xBC, 0x5D, 0x9A, 0x5B, 0xEE, 0x7F, 0x42, 0xEB},
     {0x24, 0xF5, 0xDD, 0xF8, 0x7A, 0x77, 0x74, 0xE7}, {0x3D, 0x70, 0x7C, 0x94, 0xDC, 0x84, 0xAD, 0x95},
     {0x1E, 0x6A, 0xF0, 0x37, 0x52, 0x7B, 0x11, 0xD4}, {0x62, 0xF5, 0x2B, 0xAA, 0xFC, 0x33, 0xBF, 0xAF},
     {0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}},
    {{0x40, 0x56, 0x32, 0xD9, 0x0F, 0xD9, 0x5D, 0x97}, {0x8E, 0x4A, 0xD0, 0xA9, 0xA7, 0xFF, 0x20, 0xCA},
     {0x4C, 0x97, 0x9D, 0xBF, 0xB8, 0x3D, 0xB5, 0xBE}, {0x0C, 0x5D, 0x24, 0x30, 0x9F, 0xCA, 0x6D, 0xBD},
     {0x50, 0x14, 0x33, 0xDE, 0xF1, 0x78, 0x95, 0xAD}, {0x0C, 0x3C, 0xFA, 0xF9, 0xF0, 0xF2, 0x10, 0xC9},
     {0xF4, 0xDA, 0x06, 0xDB, 0xBF, 0x4E, 0x6F, 0xB3}, {0x9E, 0x08, 0xD1, 0xAE, 0x59, 0x5E, 0xE8, 0xF0},
     {0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}},
    {{0xC0, 0x90, 0x8F, 0xBB, 0x7C, 0x8E, 0x2B, 0x8E}, {0x80, 0x69, 0x26, 0x80, 0x08, 0xF8, 0x49, 0xE7},
     {0x7D, 0x2D, 0x49, 0x54, 0xD0, 0x80, 0x40, 0xC1}, {0xB6, 0xF2, 0xE6, 0x1B, 0x80, 0x5A, 0x36, 0xB4},
     {0x42, 0xAE, 0x9C, 0x1C, 0xDA, 0x67, 0x05, 0xF6}, {0x9B, 0x75, 0xF7, 0xE0, 0x14, 0x8D, 0xB5, 0x80},
     {0xBF, 0x54, 0x98, 0xB9, 0xB7, 0x30, 0x5A, 0x88}, {0x35, 0xD1, 0xFC, 0x97, 0x23, 0xD4, 0xC9, 0x88},
     {0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}},
    {{0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40, 0x93}, {0xDC, 0x68, 0x08, 0x99, 0x97, 0xAE, 0xAF, 0x8C},
     {0xC3, 0x0E, 0x01, 0x16, 0x0E, 0x32, 0x06, 0xBA}, {0xE0, 0x83, 0x01, 0xFA, 0xAB, 0x3E, 0x8F, 0xAC},
     {0x5C, 0xD5, 0x9C, 0xB8, 0x46, 0x9C, 0x7D, 0x84}, {0xF1, 0xC6, 0xFE, 0x5C, 0x9D, 0xA5, 0x4F, 0xB7},
     {0x58, 0xB5, 0xB3, 0xDD, 0x0E, 0x28, 0xF1, 0xB0}, {0x5F, 0x30, 0x3B, 0x56, 0x96, 0x45, 0xF4, 0xA1},
     {0x03, 0xBC, 0x6E, 0x8A, 0xEF, 0xBD, 0xFE, 0xF8}},
};
// OrangeRx receivers expect this second half of the data code where row 3 would give column 8.
static const u8 pn_orangerx[8] = {0x88, 0xE1, 0xD6, 0x31, 0x26, 0x5F, 0xBD, 0x40};

// Channel orders: the Channels index each packet slot carries, 7 slots per packet; 0xFF unused.
#define NO_CH 0xFF
static const u8 ch_map7[7] = {1, 5, 2, 3, 0, 4, 6};
static const u8 ch_map12[14] = {1, 5, 2, 4, 6, 10, NO_CH, 0, 7, 3, 8, 9, 11, NO_CH};
static const u8 ch_map14[14] = {1, 5, 2, 3, 4, 6, 8, 1, 5, 2, 3, 0, 7, 9};

// Register sets, (register, value) pairs.
static const u8 init_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},           // 64-chip data codes, data mode 3, power 7
    {CYRF_06_RX_CFG, 0x4A},           // low-noise amplifier, fast turn-around, receive overwrite on
    {CYRF_12_DATA64_THOLD, 0x0A},     // correlator threshold of the 64-chip codes
    {CYRF_1B_TX_OFFSET_LSB, 0x55},    // transmit frequency offset
    {CYRF_1C_TX_OFFSET_MSB, 0x05},
    {CYRF_32_AUTO_CAL_TIME, 0x3C},    // calibration times the datasheet asks for
    {CYRF_35_AUTO_CAL_OFFSET, 0x14},
    {CYRF_01_TX_LENGTH, 0x10},        // 16-byte packets
    {CYRF_28_CLK_EN, 0x02},           // receive clock forced on
};
static const u8 bind_vals[][2] = {
    {CYRF_03_TX_CFG, 0x3F},           // 64-chip data codes, data mode 3, power 7
    {CYRF_10_FRAMING_CFG, 0x4A},      // no SOP code and no length byte; SOP threshold 0x0A
    {CYRF_1E_RX_OVERRIDE, 0x14},      // forced receive data rate, no receive CRC check
    {CYRF_1F_TX_OVERRIDE, 0x04},      // no CRC sent
    {CYRF_14_EOP_CTRL, 0x02},         // end of packet after 2 uncorrelated symbols
};
static const u8 transfer_vals[][2] = {
    {CYRF_03_TX_CFG, 0x2F},           // 64-chip data codes, data mode 1, power 7 (the model's follows)
    {CYRF_10_FRAMING_CFG, 0xEA},      // 64-chip SOP code and length byte on; SOP threshold 0x0A
    {CYRF_1E_RX_OVERRIDE, 0x00},      // CRC checked and sent again
    {CYRF_1F_TX_OVERRIDE, 0x00},
};
#define PREAMBLE 0x333304
#define BIND_CHANNEL 13
#define BIND_MS 2000
// Bind packets go out every 10 ms for the whole bind time: a receiver that misses some still
// catches one.
#define BIND_PACKETS (BIND_MS / 10)
#define TX_WAIT_READS 21

// Steps of the frame cycle (dsm2_cb): half A carries the first packet of the frame, half B the
// second (more than 7 channels only).
enum {
    ST_BIND_SEND = 0, ST_BIND_CHECK, ST_DATA_START,
    ST_A_SEND1, ST_A_CHECK1, ST_A_SEND2, ST_A_CHECK2, ST_A_RECV,
    ST_B_SEND1, ST_B_CHECK1, ST_B_SEND2, ST_B_CHECK2, ST_B_RECV,
};

static u8 packet[16];           // packet to send; also the received telemetry frame
static u8 channels[23];         // hop channels: DSM2 uses the first two
static u8 chidx;                // next entry of channels
static u16 crc;                 // CRC seed from the ID
static u8 crcidx;               // 1: the next channel uses NOT crc
static u8 sop_col, data_col;    // code table columns of the SOP and data codes
static u8 model;                // receiver number added to the ID; always 0
static u8 num_channels;         // 6-12
static u8 binding;              // bind phase open until the sticks move
static u8 is_dsmx;
static u16 state;
static u16 bind_count;          // bind packets sent
static u8 gps_alt_high;         // high altitude byte of the last GPS state frame
static u8 cyrfmfg_id[6];        // the transmitter ID: the chip's manufacturing number

static u8 opt_on(int opt)
{
    return Model.proto_opts[opt] == 1;
}

static void write_regs(const u8 (*regs)[2], unsigned count)
{
    for (unsigned i = 0; i < count; i++)
        CYRF_WriteRegister(regs[i][0], regs[i][1]);
}
#define WRITE_REGS(set) write_regs(set, sizeof(set) / sizeof(set[0]))

static void write_init_vals(void)
{
    WRITE_REGS(init_vals);
    CYRF_WritePreamble(PREAMBLE);
}

static void build_bind_packet(void)
{
    packet[0] = (u8)(crc >> 8);
    packet[1] = (u8)crc;
    packet[2] = (u8)~cyrfmfg_id[2];
    packet[3] = (u8)(~cyrfmfg_id[3] + model);
    memcpy(packet + 4, packet, 4);
    u16 sum = 0x170;
    for (int i = 0; i < 8; i++)
        sum = (u16)(sum + packet[i]);
    packet[8] = (u8)(sum >> 8);
    packet[9] = (u8)sum;
    packet[10] = 0x01;
    packet[11] = num_channels;
    if (is_dsmx)
        packet[12] = num_channels > 7 || opt_on(OPT_TELEMETRY) ? 0xB2 : 0xA2;
    else
        packet[12] = num_channels > 7 ? 0x02 : 0x01;
    packet[13] = 0x00;
    for (int i = 8; i < 14; i++)
        sum = (u16)(sum + packet[i]);
    packet[14] = (u8)(sum >> 8);
    packet[15] = (u8)sum;
}

// The word of Channels[idx] (or its failsafe value while binding), with the index above the value.
static u16 channel_word(u8 idx, u8 second_half_start)
{
    if (idx == NO_CH || (num_channels > 7 && idx >= num_channels))
        return 0xFFFF;
    const int bits = is_dsmx ? 11 : 10;
    const s32 max = 1 << bits;
    const s32 half_range = ((max * 100) / 150) / 2;    // 682 (DSMX), 341 (DSM2): the travel of 100 %
    s32 value;
    if (binding && (Model.limits[idx].flags & CH_FAILSAFE_EN))
        value = max / 2 + Model.limits[idx].failsafe * half_range / 100;
    else
        value = max / 2 + Channels[idx] * half_range / 10000;
    if (value < 0)
        value = 0;
    if (value > max - 1)
        value = max - 1;
    return (u16)(value | (idx << bits) | (second_half_start ? 0x8000 : 0));
}

static void build_data_packet(u8 half)
{
    // The bind phase ends when the sticks move, or when the binding dialog was closed.
    if (binding && (PROTOCOL_SticksMoved(0) || !PROTOCOL_Binding())) {
        PROTOCOL_SetBindState(0);
        binding = 0;
    }
    const u8 *map = num_channels <= 7                            ? ch_map7
                    : num_channels <= 10 && opt_on(OPT_HIGHSPEED) ? ch_map14
                                                                  : ch_map12;
    packet[0] = is_dsmx ? cyrfmfg_id[2] : (u8)~cyrfmfg_id[2];
    packet[1] = (u8)((is_dsmx ? cyrfmfg_id[3] : (u8)~cyrfmfg_id[3]) + model);
    for (int j = 0; j < 7; j++) {
        u16 w = channel_word(map[half * 7 + j], half && j == 0);
        packet[2 + 2 * j] = (u8)(w >> 8);
        packet[3 + 2 * j] = (u8)w;
    }
}

// The 23 DSMX hop channels from the ID: a linear congruential sequence, channels of the opposite
// parity to the ID, each once, at most 8 / 7 / 8 in the bands 3-27, 28-51 and 52-75.
static void calc_dsmx_channel(void)
{
    const u32 id = ~((u32)cyrfmfg_id[0] << 24 | (u32)cyrfmfg_id[1] << 16 | (u32)cyrfmfg_id[2] << 8 |
                     (u32)cyrfmfg_id[3]);
    u32 id_tmp = id;
    int idx = 0;
    while (idx < 23) {
        id_tmp = id_tmp * 0x0019660D + 0x3C6EF35F;     // 1664525, 1013904223
        u8 next = (u8)((id_tmp >> 8) % 73 + 3);
        if ((next ^ id) & 0x01) {
            int i, band[3] = {0, 0, 0};
            for (i = 0; i < idx; i++) {
                if (channels[i] == next)
                    break;
                band[channels[i] <= 27 ? 0 : channels[i] <= 51 ? 1 : 2]++;
            }
            if (i < idx)
                continue;
            if ((next <= 27 && band[0] < 8) || (next >= 28 && next <= 51 && band[1] < 7) ||
                (next >= 52 && band[2] < 8))
                channels[idx++] = next;
        }
    }
}

// Tunes to the next hop channel with its codes and CRC seed, then steps the hop and the seed.
static void set_sop_data_crc(void)
{
    const u8 c = channels[chidx];
    const u8 row = is_dsmx ? (u8)((c - 2) % 5) : (u8)(c % 5);
    CYRF_ConfigRFChannel(c);
    CYRF_ConfigCRCSeed(crcidx ? (u16)~crc : crc);
    CYRF_ConfigSOPCode(pncodes[row][sop_col]);
    u8 code[16];
    memcpy(code, pncodes[row][data_col], 8);
    if (opt_on(OPT_ORANGERX) && row == 3 && data_col == 7)
        memcpy(code + 8, pn_orangerx, 8);
    else
        memcpy(code + 8, pncodes[row][data_col + 1], 8);
    CYRF_ConfigDataCode(code, 16);
    chidx = is_dsmx ? (u8)((chidx + 1) % 23) : (u8)!chidx;
    crcidx = !crcidx;
}

// Waits for the transmission to finish; with telemetry a chip stuck in transmit is reset and set up
// again (the reception after the last frame can leave it so).
static void wait_transmit(u8 recover)
{
    u8 st = 0;
    for (int i = 0; i < TX_WAIT_READS; i++) {
        st = CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        if (st & 0x02)
            break;
    }
    if (recover && ((st & 0x22) == 0x20 || (CYRF_ReadRegister(CYRF_02_TX_CTRL) & 0x80))) {
        CYRF_Reset();
        write_init_vals();
        WRITE_REGS(transfer_vals);
        CYRF_SetTxRxMode(RF_MODE_TX);
    }
}

// ---- Telemetry ----

static u32 bcd_to_int(u32 bcd)
{
    u32 value = 0, mult = 1;
    for (; bcd; bcd >>= 4, mult *= 10)
        value += (bcd & 0x0F) * mult;
    return value;
}

// Degrees (b[3]) and minutes x 10000 (b[2] b[1] b[0]) in BCD, as thousandths of an arc-second.
static s32 pkt32_to_coord(const u8 *b)
{
    return (s32)(bcd_to_int(b[3]) * 3600000 + bcd_to_int((u32)b[2] << 16 | (u32)b[1] << 8 | b[0]) * 6);
}

static void store(unsigned id, u16 w)
{
    if (w == 0xFFFF)
        return;
    Telemetry.value[id] = w;
    TELEMETRY_SetUpdated(id);
}

// A flight-log frame passes the filter unless its counters jump implausibly against those stored.
static u8 flog_accepted(const u16 *w)
{
    if (w[5] > 15)
        return 0;
    if (w[5] > Telemetry.value[TELEMID_DSM_HOLDS])
        return 1;
    for (int k = 0; k < 4; k++)
        if (w[k] != 0xFFFF && w[k] > Telemetry.value[TELEMID_DSM_FADESA + k] + 510)
            return 0;
    return w[4] <= Telemetry.value[TELEMID_DSM_LOSS] + 510;
}

static void parse_telemetry(const u8 *p)
{
    const u8 kind = p[0];
    const u8 little = (kind >= 0x15 && kind <= 0x18) || kind == 0x34;
    u16 w[7];
    for (int k = 0; k < 7; k++)
        w[k] = little ? (u16)(p[2 * k + 3] << 8 | p[2 * k + 2]) : (u16)(p[2 * k + 2] << 8 | p[2 * k + 3]);
    switch (kind) {
    case 0x7F:
    case 0xFF:
        if (opt_on(OPT_FLOG_FILTER) && !flog_accepted(w))
            break;
        for (int k = 0; k < 7; k++)
            store(TELEMID_DSM_FADESA + k, w[k]);
        break;
    case 0x7E:
    case 0xFE:
        Telemetry.value[TELEMID_DSM_RPM] = w[0] == 0xFFFF || w[0] < 200 ? 0 : 60000000 / w[0];
        Telemetry.value[TELEMID_DSM_VOLT2] = w[1];
        Telemetry.value[TELEMID_DSM_TEMP] = w[2] == 0x7FFF ? 0 : ((s16)w[2] * 5 - 160) / 9;
        TELEMETRY_SetUpdated(TELEMID_DSM_RPM);
        TELEMETRY_SetUpdated(TELEMID_DSM_VOLT2);
        TELEMETRY_SetUpdated(TELEMID_DSM_TEMP);
        break;
    case 0x03:
        store(TELEMID_DSM_AMPS, w[0]);
        break;
    case 0x11:
        store(TELEMID_DSM_AIRSPEED, w[0]);
        break;
    case 0x12:
        store(TELEMID_DSM_ALTITUDE, w[0]);
        store(TELEMID_DSM_ALTITUDE_MAX, w[1]);
        break;
    case 0x14:
        for (int k = 0; k < 7; k++)
            store(TELEMID_DSM_GFORCE_X + k, w[k]);
        break;
    case 0x40:
        for (int k = 0; k < 7; k++)
            store(TELEMID_DSM_VARIO_ALT + k, w[k]);
        break;
    case 0x16: {        // GPS position
        s32 alt = (s32)bcd_to_int((u32)gps_alt_high << 24 | (u32)w[0] << 8);
        Telemetry.gps.altitude = p[15] & 0x80 ? -alt : alt;
        s32 lat = pkt32_to_coord(p + 4);
        Telemetry.gps.latitude = p[15] & 0x01 ? lat : -lat;
        s32 lon = pkt32_to_coord(p + 8);
        if (p[15] & 0x04)
            lon += 360000000;       // 100 degrees: the frame holds only two degree digits
        Telemetry.gps.longitude = p[15] & 0x02 ? lon : -lon;
        Telemetry.gps.heading = (u16)bcd_to_int(w[5]);
        TELEMETRY_SetUpdated(TELEMID_GPS_ALT);
        TELEMETRY_SetUpdated(TELEMID_GPS_LAT);
        TELEMETRY_SetUpdated(TELEMID_GPS_LONG);
        TELEMETRY_SetUpdated(TELEMID_GPS_HEADING);
        break;
    }
    case 0x17:          // GPS state
        Telemetry.gps.velocity = (s32)((bcd_to_int(w[0]) * 5556 / 4) / 27);   // tenths of knots to mm/s
        Telemetry.gps.time = (bcd_to_int(p[7]) & 0x1F) << 12 | (bcd_to_int(p[6]) & 0x3F) << 6 |
                             (bcd_to_int(p[5]) & 0x3F);
        Telemetry.gps.satcount = (u8)bcd_to_int(p[8]);
        gps_alt_high = p[9];
        TELEMETRY_SetUpdated(TELEMID_GPS_SPEED);
        TELEMETRY_SetUpdated(TELEMID_GPS_TIME);
        TELEMETRY_SetUpdated(TELEMID_GPS_SATCOUNT);
        break;
    default:
        break;
    }
}

// Takes a frame the chip received without error; frames that are not a whole 16 bytes are dropped.
static void receive_telemetry(void)
{
    u8 st = CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((st & 0x03) == 0x02)        // RXC without RXE: read again, the flags may still settle
        st |= CYRF_ReadRegister(CYRF_07_RX_IRQ_STATUS);
    if ((st & 0x07) != 0x02)
        return;
    CYRF_WriteRegister(CYRF_07_RX_IRQ_STATUS, 0x80);
    u8 len = CYRF_ReadRegister(CYRF_09_RX_COUNT);
    if (len == 0 || len > sizeof(packet))
        return;
    CYRF_ReadDataPacketLen(packet, len);
    if (len == sizeof(packet))
        parse_telemetry(packet);
}

// ---- The frame cycle ----

static u16 dsm2_cb(void)
{
    switch (state) {
    case ST_BIND_SEND:
        CYRF_WriteDataPacket(packet);
        state = ST_BIND_CHECK;
        return 8500;
    case ST_BIND_CHECK:
        CYRF_ReadRegister(CYRF_04_TX_IRQ_STATUS);
        state = ++bind_count < BIND_PACKETS ? ST_BIND_SEND : ST_DATA_START;
        return 1500;
    case ST_DATA_START:
        WRITE_REGS(transfer_vals);
        CYRF_SetTxRxMode(RF_MODE_TX);
        chidx = 0;
        crcidx = 0;
        set_sop_data_crc();
        state = ST_A_SEND1;
        return 10000;
    case ST_A_SEND1:
    case ST_B_SEND1:
        build_data_packet(state == ST_B_SEND1);
        CYRF_WriteDataPacket(packet);
        state++;
        return 1550;
    case ST_A_CHECK1:
    case ST_B_CHECK1:
        wait_transmit(opt_on(OPT_TELEMETRY));
        set_sop_data_crc();
        state++;
        return 2460;
    case ST_A_SEND2:
    case ST_B_SEND2:
        CYRF_WriteDataPacket(packet);     // the same packet on the next channel
        state++;
        return 1550;
    case ST_A_CHECK2:
    case ST_B_CHECK2:
        wait_transmit(0);
        if (state == ST_A_CHECK2)
            CYRF_WriteRegister(CYRF_03_TX_CFG, (u8)((Model.tx_power & 0x07) | 0x28));
        if (opt_on(OPT_TELEMETRY)) {
            CYRF_SetTxRxMode(RF_MODE_RX);
            CYRF_StartReceive();
            state++;
            return 4840;
        }
        set_sop_data_crc();
        if (state == ST_B_CHECK2) {
            state = ST_A_SEND1;
            return 5440;
        }
        if (num_channels <= 7) {
            state = ST_A_SEND1;
            return 16440;
        }
        state = ST_B_SEND1;
        return 5440;
    case ST_A_RECV:
    case ST_B_RECV:
        receive_telemetry();
        if (state == ST_B_RECV || num_channels > 7) {
            state = state == ST_A_RECV ? ST_B_SEND1 : ST_A_SEND1;
            CYRF_SetTxRxMode(RF_MODE_TX);
            set_sop_data_crc();
            return 600;
        }
        // One packet per frame: listen on through the rest of the frame.
        state = ST_B_RECV;
        CYRF_WriteRegister(CYRF_0F_XACT_CFG, CYRF_ReadRegister(CYRF_0F_XACT_CFG) | 0x20);
        for (int i = 0; i < TX_WAIT_READS && (CYRF_ReadRegister(CYRF_0F_XACT_CFG) & 0x20); i++)
            ;
        CYRF_StartReceive();
        return 11000;
    default:
        state = ST_DATA_START;      // not reached: every step names its successor
        return 1000;
    }
}

static void initialize(u8 bind)
{
    CLOCK_StopTimer();
    CYRF_Reset();
    write_init_vals();
    CYRF_GetMfgData(cyrfmfg_id);
    is_dsmx = Model.protocol == PROTOCOL_DSMX;
    memset(channels, 0, sizeof(channels));
    if (is_dsmx) {
        calc_dsmx_channel();
    } else {
        u8 best[10];
        CYRF_FindBestChannels(best, 10, 5, 3, 75);
        channels[0] = best[rand32() % 10];
        do
            channels[1] = best[rand32() % 10];
        while (channels[1] == channels[0]);
    }
    crc = (u16)~((cyrfmfg_id[0] << 8) + cyrfmfg_id[1]);
    crcidx = 0;
    chidx = 0;
    sop_col = (cyrfmfg_id[0] + cyrfmfg_id[1] + cyrfmfg_id[2] + 2) & 0x07;
    data_col = 7 - sop_col;
    model = 0;
    num_channels = Model.num_channels < 6 ? 6 : Model.num_channels > 12 ? 12 : Model.num_channels;
    gps_alt_high = 0;
    bind_count = 0;
    if (bind) {
        state = ST_BIND_SEND;
        PROTOCOL_SetBindState(BIND_MS);
        WRITE_REGS(bind_vals);
        CYRF_ConfigRFChannel(BIND_CHANNEL);
        u8 code[16];
        memcpy(code, pncodes[0][8], 8);
        memcpy(code + 8, pncodes[0][8], 8);
        CYRF_ConfigDataCode(code, 16);
        build_bind_packet();
        binding = 1;
    } else {
        state = ST_DATA_START;
        binding = 0;
    }
    CYRF_SetTxRxMode(RF_MODE_TX);
    CLOCK_StartTimer(10000, dsm2_cb);
}

intptr_t DSM2_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CYRF_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS: return 12;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 7;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)dsm_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return opt_on(OPT_TELEMETRY);
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_DSM;
    default: return 0;
    }
}
