// Bugs3 on the A7105: ten channels in 22-byte packets, each followed by a receive window for the
// receiver's battery and signal report. Binding sends bind packets under a common radio ID until
// the receiver answers with its ID; the radio ID of the link is derived from that receiver ID and
// kept in the model's fixed ID. The link hops over 16 channels, two packets on each.
// The timer callback runs in the timer handler: it builds packets from Channels, talks to the chip
// driver and writes Telemetry, and nothing else (no allocation, no printing, no locks).
#include <string.h>
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"
#include "services/telemetry.h"

enum { OPT_FREQ_TUNE = 0 };

static const char *const bugs3_opts[] = {
    "Freq Tune", "-300", "300", "655361", NULL,     // steps 1 and 10
    NULL,
};

#define PACKET_LEN 22
#define REPLY_LEN 16
#define SEND_US 1400                // a packet leaves the chip
#define LISTEN_US 1700              // the receive window
#define TURN_US 2000                // from the window's end to the next packet: 5.1 ms a packet
#define FIRST_CALL_US 20000

enum { BIND_SEND = 0, BIND_LISTEN, BIND_REPLY, DATA_SEND, DATA_LISTEN, DATA_REPLY };

// A chip ID (lowest byte first) and the 16 hop channels. Row 0 binds, row 1 flies.
static const u8 radio_rows[2][20] = {
    {0x53, 0xA4, 0x59, 0xAC,
     0x1D, 0x3B, 0x4D, 0x29, 0x11, 0x2D, 0x0B, 0x3D, 0x59, 0x48, 0x17, 0x41, 0x23, 0x4E, 0x2A, 0x63},
    {0xB4, 0x6A, 0xC5, 0xA4,
     0x4B, 0x19, 0x35, 0x1E, 0x63, 0x0F, 0x45, 0x21, 0x51, 0x3A, 0x5D, 0x25, 0x0A, 0x44, 0x61, 0x27},
};

// Receiver IDs whose radio ID does not follow the rule of rxid_to_radioid.
static const u16 irregular_keys[22] = {
    0x046B, 0x0507, 0x0B1A, 0x123C, 0x14BF, 0x2D4A, 0x3342, 0x35F5, 0x50AF, 0x59BF, 0x61AF,
    0x61EC, 0x6E5C, 0x821D, 0x8A24, 0x8BB5, 0x9363, 0x9D68, 0xAA94, 0xB5CC, 0xC2CC, 0xFFFF,
};
static const u32 irregular_values[22] = {
    0x52D6926D, 0xA586DA34, 0x5329D52C, 0xA66C4952, 0x536C4952, 0x524A5BD6, 0x534D65C3, 0xA9D391B3,
    0x5249529C, 0xA555CD2B, 0xAC9A3695, 0x58D391B3, 0xA791B36C, 0x53926D94, 0xA7926D94, 0xA72CD391,
    0xA9B429D5, 0x5629D52C, 0xAD2B9A36, 0xA74D65C3, 0x526D94A6, 0xAD96B2A3,
};
static const u8 most_popular_01_cycle[16] = {
    0x52, 0xAC, 0x59, 0xA4, 0x53, 0xAB, 0x57, 0xA9, 0x56, 0xA5, 0x5B, 0xA7, 0x5D, 0xA6, 0x58, 0xAD,
};
static const u8 most_popular_67_cycle[37] = {
    0x34, 0xC5, 0x6A, 0xB4, 0x29, 0xD5, 0x2C, 0xD3, 0x91, 0xB3, 0x6C, 0x49, 0x52, 0x9C, 0x4D, 0x65,
    0xC3, 0x4A, 0x5B, 0xD6, 0x92, 0x6D, 0x94, 0xA6, 0x55, 0xCD, 0x2B, 0x9A, 0x36, 0x95, 0x4B, 0xD4,
    0x35, 0x8D, 0x96, 0xB2, 0xA3,
};

static u8 radio_data[20];           // chip ID, lowest byte first, then the 16 hop channels
static u8 packet[PACKET_LEN];
static u8 channel_idx;
static u8 state;
static u8 packet_count;
static u8 armed;
static u8 arm_flags;
static u8 arm_channel_previous;
static s16 freq_offset;

static void set_radio_data(int row)
{
    memcpy(radio_data, radio_rows[row], sizeof(radio_data));
}

static u8 radio_channel(void)
{
    return radio_data[4 + channel_idx];
}

static u32 radio_data_id(void)
{
    return (u32)radio_data[3] << 24 | (u32)radio_data[2] << 16 | (u32)radio_data[1] << 8 | radio_data[0];
}

// ---- Receiver ID to radio ID ----

static u8 most_popular_67(u8 j)
{
    if (j == 0)
        return 0xD2;
    if (j == 1)
        return 0xDA;
    int n = j & 0x0F, m = j >> 4;
    if (n <= 1) {
        int k = 2 * m + n - 2;
        return most_popular_67_cycle[(k & 1) ? k : k + 7];
    }
    return most_popular_67_cycle[2 * m + (n - 2) % 7];
}

// The step back from j to the index the next byte repeats.
static u8 step_back(u8 j)
{
    return (u8)((j & 7) == 1 ? j - 8 : j - 1);
}

static u8 most_popular_45(u8 j)
{
    if (j == 0)
        return 0xA3;
    if (j == 1)
        return 0x86;
    return most_popular_67(step_back(j));
}

static u8 most_popular_23(u8 j)
{
    if (j == 0)
        return 0xB2;
    if (j == 1)
        return 0xCB;
    return most_popular_45(step_back(j));
}

static u32 most_popular(u8 i)
{
    u8 j = i >= 128 ? (u8)(i + 1) : i;
    return (u32)most_popular_01_cycle[j & 0x0F] << 24 | (u32)most_popular_23(j) << 16 |
           (u32)most_popular_45(j) << 8 | most_popular_67(j);
}

static u32 second_most_popular(u8 i)
{
    if (i <= 126)
        return most_popular((u8)(i + 1));
    if (i <= 128)
        return 0x52D6926D;
    return most_popular((u8)(i - 1));
}

static u32 rxid_to_radioid(u16 rxid)
{
    for (unsigned k = 0; k < ARRAY_SIZE(irregular_keys); k++)
        if (irregular_keys[k] == rxid)
            return irregular_values[k];
    u8 h = (u8)(rxid >> 8), l = (u8)rxid;
    int first = (rxid & 0x8000) ? (u8)~l >= (u8)(h - 0x7F) : l >= (u8)(0x80 - h);
    u8 i = (u8)(rxid % 255);
    return first ? most_popular(i) : second_most_popular(i);
}

// ---- Chip set-up ----

// IF filter and VCO calibrations, then the VCO band; 1 when they passed.
static int a7105_calibrate(void)
{
    u8 band[2];
    if (!A7105COMMON_CalibrateIfVco(band))
        return 0;
    int d1 = (band[0] & 7) - 4, d2 = (band[1] & 7) - 4;
    d1 = d1 < 0 ? -d1 : d1;
    d2 = d2 < 0 ? -d2 : d2;
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, (u8)(((d1 < d2 ? band[1] : band[0]) & 7) | 0x08));
    return 1;
}

// The chip set-up; 1 when the calibrations passed.
static int bugs3_init(void)
{
    static const u8 regs[][2] = {
        {0x01, 0x42}, {0x02, 0x00}, {0x03, 0x15}, {0x04, 0x00}, {0x07, 0x00}, {0x08, 0x00},
        {0x09, 0x00}, {0x0A, 0x00}, {0x0D, 0x05}, {0x0E, 0x01}, {0x0F, 0x50}, {0x10, 0x9E},
        {0x11, 0x4B}, {0x12, 0x00}, {0x13, 0x02}, {0x14, 0x16}, {0x15, 0x2B}, {0x16, 0x12},
        {0x17, 0x40}, {0x18, 0x62}, {0x19, 0x80}, {0x1A, 0x80}, {0x1B, 0x00}, {0x1C, 0x0A},
        {0x1D, 0x32}, {0x1E, 0xC3}, {0x1F, 0x0F}, {0x20, 0x16}, {0x21, 0x00}, {0x22, 0x00},
        {0x24, 0x00}, {0x25, 0x00}, {0x26, 0x3B}, {0x27, 0x00}, {0x28, 0x0B}, {0x29, 0x47},
        {0x2A, 0x80}, {0x2B, 0x03}, {0x2C, 0x01}, {0x2D, 0x45}, {0x2E, 0x18}, {0x2F, 0x00},
        {0x30, 0x01}, {0x31, 0x0F},
    };
    for (unsigned i = 0; i < ARRAY_SIZE(regs); i++)
        A7105_WriteReg(regs[i][0], regs[i][1]);
    A7105_Strobe(A7105_STANDBY);
    if (!a7105_calibrate())
        return 0;
    A7105_SetTxRxMode(RF_MODE_TX);
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    return 1;
}

// ---- Packets ----

static int on(int ch)
{
    return Channels[ch - 1] > 0;
}

// centre + channel × scale / 10000, within centre ± range.
static s32 get_channel(int ch, s32 scale, s32 centre, s32 range)
{
    s32 v = centre + Channels[ch - 1] * scale / 10000;
    return v < centre - range ? centre - range : v > centre + range ? centre + range : v;
}

// Channel 5 arms on each off-to-on change and disarms on each on-to-off change.
static void check_arming(u8 ch5)
{
    if (ch5 == arm_channel_previous)
        return;
    arm_channel_previous = ch5;
    if (ch5) {
        armed = 1;
        arm_flags ^= 0x40;
    } else {
        armed = 0;
        arm_flags ^= 0x20;
    }
}

static void build_packet(int bind)
{
    s32 a = get_channel(1, -400, 400, 400);
    s32 e = get_channel(2, -400, 400, 400);
    s32 t = get_channel(3, 400, 400, 400);
    s32 r = get_channel(4, -400, 400, 400);
    int held = bind || !armed;
    check_arming((u8)on(5));

    memset(packet, 0, sizeof(packet));
    packet[1] = 0x76;
    packet[2] = 0x71;
    packet[3] = 0x94;
    u8 odd = (packet_count & 1) ? 0x40 : 0;
    if (bind) {
        packet[4] = (u8)(0x80 | odd);
        packet[5] = (u8)(arm_flags | 0x02);
    } else {
        packet[4] = (u8)(0x04 | odd | (on(7) ? 0x08 : 0) | (on(8) ? 0x01 : 0) | (on(9) ? 0x02 : 0));
        packet[5] = (u8)(arm_flags | 0x02 | (on(6) ? 0x80 : 0) | (on(10) ? 0x04 : 0));
    }
    packet[6] = held ? 100 : (u8)(a >> 2);
    packet[7] = held ? 100 : (u8)(e >> 2);
    packet[8] = held ? 0 : (u8)(t >> 2);
    packet[9] = held ? 100 : (u8)(r >> 2);
    packet[10] = packet[11] = packet[12] = packet[13] = 100;
    packet[14] = (u8)((a & 3) << 6 | (e & 3) << 4 | (t & 3) << 2 | (r & 3));
    packet[16] = (u8)((a >> 3) + 14);
    packet[17] = (u8)((e >> 3) + 14);
    packet[18] = 0x40;
    packet[19] = (u8)((r >> 3) + 14);
    u8 check = 0x6D;
    for (int i = 1; i < PACKET_LEN; i++)
        check ^= packet[i];
    packet[0] = check;
}

static void increment_counts(void)
{
    packet_count++;
    if (!(packet_count & 1))
        channel_idx = (channel_idx + 1) & 0x0F;
}

static void update_telemetry(void)
{
    Telemetry.value[TELEMID_FRSKY_RSSI] = packet[3];
    Telemetry.value[TELEMID_FRSKY_VOLT1] = packet[10] == 0xFF ? 840 : 600;     // 8.40 V or 6.00 V
    TELEMETRY_SetUpdated(TELEMID_FRSKY_RSSI);
    TELEMETRY_SetUpdated(TELEMID_FRSKY_VOLT1);
}

// Ends a receive window: back to transmit; 1 when a packet came in (MODE bit 0 clear).
static int end_window(void)
{
    u8 mode = A7105_ReadReg(A7105_00_MODE);
    A7105_Strobe(A7105_STANDBY);
    A7105_SetTxRxMode(RF_MODE_TX);
    return !(mode & 0x01);
}

static void send(int bind)
{
    build_packet(bind);
    A7105_WriteReg(A7105_03_FIFOI, PACKET_LEN - 1);
    A7105_WriteData(packet, PACKET_LEN, radio_channel());
}

static void listen(void)
{
    A7105_SetTxRxMode(RF_MODE_RX);
    A7105_WriteReg(A7105_0F_PLL_I, (u8)(radio_channel() - 2));
    A7105_WriteReg(A7105_03_FIFOI, REPLY_LEN - 1);
    A7105_Strobe(A7105_RX);
    increment_counts();
}

static u16 bugs3_cb(void)
{
    A7105COMMON_FollowTune(&freq_offset, Model.proto_opts[OPT_FREQ_TUNE]);
    switch (state) {
    case BIND_SEND:
        A7105_Strobe(A7105_STANDBY);
        send(1);
        state = BIND_LISTEN;
        return SEND_US;
    case BIND_LISTEN:
    case DATA_LISTEN:
        listen();
        state = state == BIND_LISTEN ? (u8)BIND_REPLY : (u8)DATA_REPLY;
        return LISTEN_US;
    case BIND_REPLY:
        if (!end_window()) {        // no answer yet: bind on
            A7105_Strobe(A7105_STANDBY);
            state = BIND_SEND;
            return TURN_US;
        }
        A7105_Strobe(A7105_STANDBY);
        A7105_ReadData(packet, REPLY_LEN);
        Model.fixed_id = rxid_to_radioid((u16)(packet[1] << 8 | packet[2]));
        set_radio_data(1);
        A7105_WriteID(Model.fixed_id);
        PROTOCOL_SetBindState(0);
        packet_count = 0;
        channel_idx = 0;
        state = DATA_SEND;
        return TURN_US;
    case DATA_SEND:
        A7105_SetPower((int)Model.tx_power);
        send(0);
        state = DATA_LISTEN;
        return SEND_US;
    default:                        // DATA_REPLY
        if (end_window()) {
            A7105_ReadData(packet, REPLY_LEN);
            update_telemetry();
        }
        state = DATA_SEND;
        return TURN_US;
    }
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    if (bind) {
        set_radio_data(0);
        state = BIND_SEND;
        PROTOCOL_SetBindState(0xFFFFFFFF);
    } else {
        set_radio_data(1);
        state = DATA_SEND;
    }
    if (!A7105COMMON_SetUp(bugs3_init))
        return;
    A7105_WriteID(bind ? radio_data_id() : Model.fixed_id);
    A7105_Strobe(A7105_STANDBY);
    channel_idx = 0;
    packet_count = 0;
    armed = 0;
    arm_flags = 0x20;
    arm_channel_previous = (u8)on(5);
    CLOCK_StartTimer(FIRST_CALL_US, bugs3_cb);
}

intptr_t BUGS3_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return A7105_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 10;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)bugs3_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return 1;
    default: return 0;
    }
}
