// "FrskyX": the FrSky D16 protocol on the CC2500, sixteen channels (eight per packet, alternating
// between channels 1-8 and 9-16), failsafe values sent to the receiver, and telemetry.
// Binding sends fifty bind packets on channel 0, 9 ms apart, each naming five of the 47 hop channels.
// Data frames come every 9 ms, hopping through the 47 channels by `chanskip`:
//   step 51 send, +5.2 ms; step 52 receive mode, +0.2 ms; step 53 receive, +3.1 ms;
//   step 54 read the telemetry frame, +0.5 ms.
// Until a receiver's frame has been heard, each step 54 decodes the next of 19 built-in sample
// frames, so that the telemetry pages show values without a receiver.
// The timer callback runs in the timer handler: no allocation, no printing, no locks.
#include <string.h>
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"
#include "services/telemetry.h"
#include "protocol/frsky_cc2500.h"

#define MAX_PACKET 34
#define TELEM_LEN 17            // frame of 15 bytes and the chip's RSSI and LQI bytes
#define HOP_CHANNELS 47
#define CAL_CHANNEL0 47         // calData entry of chip channel 0 (binding)
#define BIND_STEPS 50           // steps 0-49 bind, 50 ends binding
#define DATA_SEND 51
#define DATA_RX_MODE 52
#define DATA_RX 53
#define DATA_TELEM 54
#define NUM_SAMPLES 19
#define FAILSAFE_INTERVAL 64    // packets between two rounds of failsafe values
// Timing in µs; one data frame is 9 ms.
#define BIND_PERIOD_US 9000
#define BIND_END_US 100
#define SEND_US 5200
#define RX_MODE_US 200
#define RX_US 3100
#define TELEM_US 500
#define START_DELAY_US 10000
#define CAL_WAIT_US 900

static const char *const frskyx_opts[] = {
    "Failsafe", "Hold", "NoPulse", "RX", NULL,
    "AD2GAIN", "0", "2000", "655361", NULL,     // steps 1 and 10
    "Freq-Fine", "-127", "127", NULL,
    "Format", "FCC", "EU", NULL,
    "RSSIChan", "None", "LastChan", NULL,
    NULL,
};
enum { PROTO_OPTS_FAILSAFE = 0, PROTO_OPTS_AD2GAIN, PROTO_OPTS_FREQFINE, PROTO_OPTS_FORMAT, PROTO_OPTS_RSSICHAN };
enum { FAILSAFE_HOLD = 0, FAILSAFE_NOPULSE, FAILSAFE_RX };
enum { FORMAT_FCC = 0, FORMAT_EU };
enum { RSSICHAN_NONE = 0, RSSICHAN_LAST };

static const u8 hop_data[HOP_CHANNELS] = {
    0x02, 0xD4, 0xBB, 0xA2, 0x89, 0x70, 0x57, 0x3E, 0x25, 0x0C, 0xDE, 0xC5, 0xAC, 0x93, 0x7A, 0x61,
    0x48, 0x2F, 0x16, 0xE8, 0xCF, 0xB6, 0x9D, 0x84, 0x6B, 0x52, 0x39, 0x20, 0x07, 0xD9, 0xC0, 0xA7,
    0x8E, 0x75, 0x5C, 0x43, 0x2A, 0x11, 0xE3, 0xCA, 0xB1, 0x98, 0x7F, 0x66, 0x4D, 0x34, 0x1B,
};

// Register values for the FCC and the EU format.
static const u8 init_data[][3] = {
    {CC2500_02_IOCFG0, 0x06, 0x06},     // GDO0: packet sent / received
    {CC2500_00_IOCFG2, 0x06, 0x06},
    {CC2500_17_MCSM1, 0x0C, 0x0E},      // receive stays on after a packet; EU: transmit does too
    {CC2500_18_MCSM0, 0x18, 0x18},      // calibrate on leaving idle
    {CC2500_06_PKTLEN, 0x1E, 0x23},
    {CC2500_07_PKTCTRL1, 0x04, 0x04},   // append RSSI and LQI
    {CC2500_08_PKTCTRL0, 0x01, 0x01},   // variable length, no hardware CRC (the packet has its own)
    {CC2500_3E_PATABLE, 0xFF, 0xFF},
    {CC2500_0B_FSCTRL1, 0x0A, 0x08},    // IF frequency
    {CC2500_0C_FSCTRL0, 0x00, 0x00},
    {CC2500_0D_FREQ2, 0x5C, 0x5C},      // base frequency
    {CC2500_0E_FREQ1, 0x76, 0x80},
    {CC2500_0F_FREQ0, 0x27, 0x00},
    {CC2500_10_MDMCFG4, 0x7B, 0x7B},    // bandwidth and data rate
    {CC2500_11_MDMCFG3, 0x61, 0xF8},
    {CC2500_12_MDMCFG2, 0x13, 0x03},    // modulation and sync word
    {CC2500_13_MDMCFG1, 0x23, 0x23},
    {CC2500_14_MDMCFG0, 0x7A, 0x7A},    // channel spacing
    {CC2500_15_DEVIATN, 0x51, 0x53},
};
static const u8 init_data_shared[][2] = {
    {CC2500_19_FOCCFG, 0x16}, {CC2500_1A_BSCFG, 0x6C}, {CC2500_1B_AGCCTRL2, 0x43},
    {CC2500_1C_AGCCTRL1, 0x40}, {CC2500_1D_AGCCTRL0, 0x91}, {CC2500_21_FREND1, 0x56},
    {CC2500_22_FREND0, 0x10}, {CC2500_23_FSCAL3, 0xA9}, {CC2500_24_FSCAL2, 0x0A},
    {CC2500_25_FSCAL1, 0x00}, {CC2500_26_FSCAL0, 0x11}, {CC2500_29_FSTEST, 0x59},
    {CC2500_2C_TEST2, 0x88}, {CC2500_2D_TEST1, 0x31}, {CC2500_2E_TEST0, 0x0B},
    {CC2500_03_FIFOTHR, 0x07}, {CC2500_09_ADDR, 0x00},
};

// Frames as a receiver sends them, with the chip's two status bytes: length 0x0E, ID (filled in),
// 0x02, A1 or RSSI (bit 7), sequence, seven bytes of (empty) sensor data, checksum (filled in), then
// the RSSI and LQI bytes (bit 7: CRC good). The first one starts the sequence numbering afresh.
static const u8 sample_frames[NUM_SAMPLES][TELEM_LEN] = {
    {0x0E, 0, 0, 0x02, 0xC8, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xB0},
    {0x0E, 0, 0, 0x02, 0x6E, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0xAF},
    {0x0E, 0, 0, 0x02, 0xC7, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 0xAE},
    {0x0E, 0, 0, 0x02, 0x6D, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD6, 0xAE},
    {0x0E, 0, 0, 0x02, 0xC6, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD8, 0xAD},
    {0x0E, 0, 0, 0x02, 0x6D, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDA, 0xAD},
    {0x0E, 0, 0, 0x02, 0xC5, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDC, 0xAC},
    {0x0E, 0, 0, 0x02, 0x6C, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDE, 0xAC},
    {0x0E, 0, 0, 0x02, 0xC4, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0xAB},
    {0x0E, 0, 0, 0x02, 0x6C, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE2, 0xAB},
    {0x0E, 0, 0, 0x02, 0xC4, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0xAB},
    {0x0E, 0, 0, 0x02, 0x6B, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDE, 0xAC},
    {0x0E, 0, 0, 0x02, 0xC5, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDC, 0xAC},
    {0x0E, 0, 0, 0x02, 0x6B, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xDA, 0xAD},
    {0x0E, 0, 0, 0x02, 0xC6, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD8, 0xAD},
    {0x0E, 0, 0, 0x02, 0x6A, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD6, 0xAE},
    {0x0E, 0, 0, 0x02, 0xC7, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD4, 0xAE},
    {0x0E, 0, 0, 0x02, 0x6A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0xAF},
    {0x0E, 0, 0, 0x02, 0xC8, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xB0},
};

static u8 packet[MAX_PACKET];
static u8 rx[MAX_PACKET];
static u8 packet_size;          // 30 (FCC) or 33 (EU)
static u16 fixed_id;
static u8 chanskip;             // hop step 1-46, sent as 4 * counter_rst + ctr
static u8 channr;               // hop index 0-46
static u8 ctr, counter_rst;
static u8 calData[HOP_CHANNELS + 1][3];     // FSCAL3-1 per hop index, then for channel 0
static unsigned state;
static s16 fine;
static u8 seq_rx_expected, seq_tx_send;
static u16 failsafe_count;
static u8 chan_offset;          // 0 or 8: the bank of channels this packet carries
static u8 FS_flag;              // 0x10 while failsafe values go out, bits 1-3 the channel within the bank
static u8 failsafe_chan;
static unsigned telem_idx;
static u8 receiver_heard;       // a receiver's frame was decoded: no more sample frames

// Tunes to hop index i (CAL_CHANNEL0: chip channel 0) with its stored calibration.
static void set_start(unsigned i)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_23_FSCAL3, calData[i][0]);
    CC2500_WriteReg(CC2500_24_FSCAL2, calData[i][1]);
    CC2500_WriteReg(CC2500_25_FSCAL1, calData[i][2]);
    CC2500_WriteReg(CC2500_0A_CHANNR, i < HOP_CHANNELS ? hop_data[i] : 0);
}

static void calibrate(unsigned i, u8 channel)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    CC2500_Strobe(CC2500_SCAL);
    _usleep(CAL_WAIT_US);
    calData[i][0] = CC2500_ReadReg(CC2500_23_FSCAL3);
    calData[i][1] = CC2500_ReadReg(CC2500_24_FSCAL2);
    calData[i][2] = CC2500_ReadReg(CC2500_25_FSCAL1);
}

static void frskyX_init(void)
{
    int eu = Model.proto_opts[PROTO_OPTS_FORMAT] == FORMAT_EU;
    CC2500_Reset();
    for (unsigned i = 0; i < ARRAY_SIZE(init_data); i++)
        CC2500_WriteReg(init_data[i][0], init_data[i][eu ? 2 : 1]);
    for (unsigned i = 0; i < ARRAY_SIZE(init_data_shared); i++)
        CC2500_WriteReg(init_data_shared[i][0], init_data_shared[i][1]);
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_Strobe(CC2500_SIDLE);
    for (unsigned i = 0; i < HOP_CHANNELS; i++)
        calibrate(i, hop_data[i]);
    calibrate(CAL_CHANNEL0, 0);
}

static void initialize_data(int bind)
{
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_WriteReg(CC2500_18_MCSM0, 0x08);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : (u8)fixed_id);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x05);      // address check, append status
}

static void put_crc(void)
{
    u16 crc = FRSKY_Crc16(&packet[3], packet_size - 5);
    packet[packet_size - 2] = (u8)(crc >> 8);
    packet[packet_size - 1] = (u8)crc;
}

static void build_bind_packet(void)
{
    unsigned k = (state % 10) * 5;
    memset(packet, 0, sizeof(packet));
    packet[0] = packet_size - 1;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = (u8)fixed_id;
    packet[4] = (u8)(fixed_id >> 8);
    packet[5] = (u8)k;
    // The last packet reaches past the 47 hop channels: those places carry 0.
    for (unsigned i = 0; i < 5; i++)
        packet[6 + i] = k + i < HOP_CHANNELS ? hop_data[k + i] : 0;
    packet[11] = 0x02;
    packet[12] = 0x10;
    put_crc();
}

// The 12-bit value of channel c: 1024 at 0 %, 751 steps per 100 %, limited to 1..2046, with 2048
// added for channels 9-16 so the receiver knows the bank. In failsafe form, the channel's failsafe
// value, or the receiver's hold / no-pulse codes when the channel has none.
static u16 scale_pxx(unsigned c, int failsafe)
{
    if (c >= Model.num_channels) {
        if (c > 7 && !failsafe)
            return scale_pxx(c - 8, 0);         // with 8 channels or fewer, 9-16 repeat 1-8
        return c > 7 ? 3072 : 1024;
    }
    s32 v;
    if (failsafe) {
        if (!(Model.limits[c].flags & CH_FAILSAFE_EN)) {
            if (Model.proto_opts[PROTO_OPTS_FAILSAFE] == FAILSAFE_HOLD)
                return c > 7 ? 0xFFF : 0x7FF;
            return c > 7 ? 0x800 : 0;
        }
        v = Model.limits[c].failsafe * 100 * 751 / 10000 + 1024;
    } else if (Model.proto_opts[PROTO_OPTS_RSSICHAN] == RSSICHAN_LAST && c == (unsigned)Model.num_channels - 1) {
        v = Telemetry.value[TELEMID_FRSKY_RSSI] * 21;
    } else {
        v = Channels[c] * 751 / 10000 + 1024;
    }
    if (v < 1)
        v = 1;
    if (v > 2046)
        v = 2046;
    return (u16)(c > 7 ? v + 2048 : v);
}

// Before each packet: every FAILSAFE_INTERVAL packets, one round sends the failsafe value of every
// channel in turn, one per packet ("RX" leaves failsafe to the receiver's own settings).
static void failsafe_step(void)
{
    if (FS_flag == 0 && failsafe_count > FAILSAFE_INTERVAL && chan_offset == 0 &&
        Model.proto_opts[PROTO_OPTS_FAILSAFE] != FAILSAFE_RX) {
        FS_flag = 0x10;
        failsafe_chan = 0;
    } else if (FS_flag & 0x10) {
        if ((int)failsafe_chan < (int)Model.num_channels - 1) {
            FS_flag = (u8)(((FS_flag + 2) & 0x0F) | 0x10);
            failsafe_chan++;
        } else {
            FS_flag = 0;
            failsafe_count = 0;
        }
    }
    failsafe_count++;
}

static void build_data_packet(void)
{
    failsafe_step();
    memset(packet, 0, sizeof(packet));
    packet[0] = packet_size - 1;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = 0x02;
    packet[4] = (u8)(channr + (ctr << 6));
    packet[5] = counter_rst;
    packet[6] = 0x10;
    for (unsigned j = 0; j < 8; j += 2) {
        u16 v[2];
        for (unsigned k = 0; k < 2; k++) {
            unsigned ch = chan_offset + j + k;
            if ((FS_flag & 0x10) && ((failsafe_chan & 7) | chan_offset) == ch) {
                packet[7] = FS_flag;
                v[k] = scale_pxx(failsafe_chan, 1);
            } else {
                v[k] = scale_pxx(ch, 0);
            }
        }
        u8 *p = &packet[9 + 3 * (j / 2)];
        p[0] = (u8)v[0];
        p[1] = (u8)(((v[0] >> 8) & 0x0F) | (v[1] << 4));
        p[2] = (u8)(v[1] >> 4);
    }
    packet[21] = (u8)((seq_rx_expected << 4) | seq_tx_send);
    put_crc();
    chan_offset ^= 8;
}

// Decodes a 17-byte telemetry frame; returns 1 when accepted.
static int check_telemetry(const u8 *f)
{
    if (f[0] != 0x0E || f[1] != (u8)fixed_id || f[2] != (u8)(fixed_id >> 8) ||
        FRSKY_Crc16(&f[3], 10) != (u16)(f[13] << 8 | f[14]))
        return 0;
    if (f[4] & 0x80)
        TELEMETRY_SetValue(TELEMID_FRSKY_RSSI, f[4] & 0x7F);
    else
        TELEMETRY_SetValue(TELEMID_FRSKY_VOLT1, f[4] * 10);
    FRSKY_StoreLink(f[15], f[16]);
    if ((f[5] >> 4) == 0x08 || (f[5] & 0x0F) == 0x08) {
        seq_rx_expected = 8;
        seq_tx_send = 0;
    } else if ((f[5] & 0x03) == (seq_rx_expected & 0x03)) {
        seq_rx_expected = (u8)((seq_rx_expected + 1) % 4);
    }
    return 1;
}

// Reads the frame the receive window caught, if any; without a receiver, decodes a sample frame.
static void receive_telem(void)
{
    u8 n = CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST);
    if (n >= 1 && n <= MAX_PACKET) {
        CC2500_ReadData(rx, n);
        if (n == TELEM_LEN && check_telemetry(rx))
            receiver_heard = 1;
    }
    if (!receiver_heard) {
        memcpy(rx, sample_frames[telem_idx], TELEM_LEN);
        telem_idx = (telem_idx + 1) % NUM_SAMPLES;
        rx[1] = (u8)fixed_id;
        rx[2] = (u8)(fixed_id >> 8);
        u16 crc = FRSKY_Crc16(&rx[3], 10);
        rx[13] = (u8)(crc >> 8);
        rx[14] = (u8)crc;
        check_telemetry(rx);
    }
}

static u16 frskyx_cb(void)
{
    switch (state) {
    default:        // binding
        set_start(CAL_CHANNEL0);
        CC2500_SetPower((int)Model.tx_power);
        CC2500_Strobe(CC2500_SFRX);
        build_bind_packet();
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteData(packet, packet_size);
        state++;
        return BIND_PERIOD_US;
    case BIND_STEPS:
        PROTOCOL_SetBindState(0);
        initialize_data(0);
        channr = 0;
        state = DATA_SEND;
        return BIND_END_US;
    case DATA_SEND:
        if (fine != Model.proto_opts[PROTO_OPTS_FREQFINE]) {
            fine = Model.proto_opts[PROTO_OPTS_FREQFINE];
            CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        }
        CC2500_SetTxRxMode(RF_MODE_TX);
        set_start(channr);
        CC2500_SetPower((int)Model.tx_power);
        CC2500_Strobe(CC2500_SFRX);
        build_data_packet();
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteData(packet, packet_size);
        channr = (u8)((channr + chanskip) % HOP_CHANNELS);
        state = DATA_RX_MODE;
        return SEND_US;
    case DATA_RX_MODE:
        CC2500_SetTxRxMode(RF_MODE_RX);
        CC2500_Strobe(CC2500_SIDLE);
        state = DATA_RX;
        return RX_MODE_US;
    case DATA_RX:
        CC2500_Strobe(CC2500_SRX);
        state = DATA_TELEM;
        return RX_US;
    case DATA_TELEM:
        receive_telem();
        if (seq_tx_send != 8)
            seq_tx_send = (u8)((seq_tx_send + 1) & 3);
        state = DATA_SEND;
        return TELEM_US;
    }
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    fine = Model.proto_opts[PROTO_OPTS_FREQFINE];
    packet_size = Model.proto_opts[PROTO_OPTS_FORMAT] == FORMAT_EU ? 33 : 30;
    u32 s = FRSKY_IdSource();
    fixed_id = (u16)s;
    channr = 0;
    chan_offset = 0;
    failsafe_count = 0;
    FS_flag = 0;
    failsafe_chan = 0;
    seq_rx_expected = 0;
    seq_tx_send = 8;
    telem_idx = 0;
    receiver_heard = 0;
    do {
        chanskip = (u8)((rand32_r(&s, 0) & 0xFEFEFEFE) % HOP_CHANNELS);
    } while (chanskip == 0);
    ctr = chanskip & 3;
    counter_rst = (u8)((chanskip - ctr) / 4);
    frskyX_init();
    CC2500_SetTxRxMode(RF_MODE_TX);
    if (bind) {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
        initialize_data(1);
    } else {
        state = DATA_SEND;
        initialize_data(0);
    }
    CLOCK_StartTimer(START_DELAY_US, frskyx_cb);
}

intptr_t FRSKYX_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS: return 16;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS:
        if (Model.proto_opts[PROTO_OPTS_AD2GAIN] == 0)
            Model.proto_opts[PROTO_OPTS_AD2GAIN] = 100;
        return (intptr_t)frskyx_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return 1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_FRSKY;
    default: return 0;
    }
}
