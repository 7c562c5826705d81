// "Frsky": the two-way FrSky D8 protocol on the CC2500, eight channels with telemetry.
// Binding sends ten bind packets on channel 0, 9 ms apart, each naming five of the 47 hop channels.
// The data cycle has four 9 ms slots (36 ms): three data packets, then a receive window for the
// receiver's telemetry frame, all on the channel of hop slot `counter` modulo 47, `counter` stepping
// once per slot:
//   step 11 (reads the frame of the last window) send, +9.0 ms; step 12 send, +9.0 ms;
//   step 13 send, +7.5 ms; step 14 tune for receiving, +1.3 ms; step 15 receive, +9.2 ms.
// Until a receiver's frame has been heard, each step 11 also decodes the next of four built-in sample
// frames, so that the telemetry pages show values without a receiver.
// The timer callback runs in the timer handler: no allocation, no printing, no locks.
#include <string.h>
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"
#include "services/telemetry.h"
#include "protocol/frsky_cc2500.h"

#define PACKET_LEN 18
#define RX_MAX 40               // longest frame read from the receive FIFO (39) and one spare
#define BIND_STEPS 10           // steps 0-9 bind; 10 starts the data cycle
#define HOP_CHANNELS 47
#define COUNTER_MOD 188
#define SAMPLE_LEN 20
#define NUM_SAMPLES 4
// Slot timing in µs; the four slots of a cycle add up to 36 ms.
#define BIND_PERIOD_US 9000
#define SEND_PERIOD_US 9000     // after steps 11 and 12
#define LAST_SEND_US 7500       // after step 13, then
#define RX_TUNE_US 1300         // after step 14: the window opens 8.8 ms after the third packet
#define RX_WINDOW_US 9200       // after step 15, until step 11 sends again
#define START_DELAY_US 10000

static const char *const frsky_opts[] = {
    "Telemetry", "On", "Off", NULL,
    "Freq-Fine", "-127", "127", NULL,
    "Freq-Coarse", "-127", "127", NULL,
    "AD2GAIN", "1", "255", NULL,
    "RSSIChan", "None", "LastChan", NULL,
    NULL,
};
enum { PROTO_OPTS_TELEM = 0, PROTO_OPTS_FREQFINE, PROTO_OPTS_FREQCOARSE, PROTO_OPTS_AD2GAIN,
       PROTO_OPTS_RSSICHAN };
enum { TELEM_ON = 0, TELEM_OFF };
enum { RSSICHAN_NONE = 0, RSSICHAN_LAST };

// Frames as a receiver sends them, with the chip's two status bytes: length 0x11, ID (filled in),
// A1, A2, RSSI, twelve bytes of hub data, then the RSSI and LQI bytes (bit 7: CRC good).
static const u8 sample_frames[NUM_SAMPLES][SAMPLE_LEN] = {
    {0x11, 0, 0, 0xC8, 0x64, 0x5A, 0x5E, 0x24, 0x02, 0x00, 0x5E, 0x5E, 0x5E, 0x5E, 0, 0, 0, 0, 0xD8, 0xAE},
    {0x11, 0, 0, 0xC6, 0x63, 0x58, 0x5E, 0x24, 0x03, 0x00, 0x5E, 0x5E, 0x5E, 0x5E, 0, 0, 0, 0, 0xDC, 0xAD},
    {0x11, 0, 0, 0xC4, 0x62, 0x55, 0x5E, 0x24, 0x04, 0x00, 0x5E, 0x5E, 0x5E, 0x5E, 0, 0, 0, 0, 0xE0, 0xAC},
    {0x11, 0, 0, 0xC6, 0x61, 0x57, 0x5E, 0x24, 0x05, 0x00, 0x5E, 0x5E, 0x5E, 0x5E, 0, 0, 0, 0, 0xDA, 0xAE},
};

static u8 packet[PACKET_LEN];
static u8 rx[RX_MAX];
static unsigned state;
static unsigned counter;        // hop counter 0-187
static u32 fixed_id;            // the ID source; its low 16 bits go on the air
static struct FrskyTrims trims;
static unsigned sample_idx;
static u8 receiver_heard;       // a receiver's frame was decoded: no more sample frames

// The chip channel of hop index i (0 past the 47 hop channels).
static u8 get_chan_num(unsigned i)
{
    if (i >= 48)
        return 0;
    unsigned ch = i * 30 % 235;
    if (i == 3 || i == 23 || i == 47)
        ch++;
    return (u8)ch;
}

static void build_bind_packet(void)
{
    unsigned k = (state % 10) * 5;
    memset(packet, 0, sizeof(packet));
    packet[0] = 0x11;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = (u8)fixed_id;
    packet[4] = (u8)(fixed_id >> 8);
    packet[5] = (u8)k;
    for (unsigned i = 0; i < 5; i++)
        packet[6 + i] = get_chan_num(k + i);
    packet[17] = 0x01;
}

// Channel value on the air: 1650..2850 for -100..+100 %, 2250 for channels the model does not have;
// with "LastChan" the model's last channel carries the received RSSI.
static u16 channel_value(unsigned ch)
{
    if (ch >= Model.num_channels)
        return 2250;
    if (Model.proto_opts[PROTO_OPTS_RSSICHAN] == RSSICHAN_LAST && ch == (unsigned)Model.num_channels - 1)
        return (u16)(Telemetry.value[TELEMID_FRSKY_RSSI] * 11 + 1650);
    return (u16)(Channels[ch] * 600 / 10000 + 2250);
}

static void build_data_packet(void)
{
    u16 v[8];
    for (unsigned i = 0; i < 8; i++)
        v[i] = channel_value(i);
    packet[0] = 0x11;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = (u8)counter;
    packet[4] = 0x00;
    packet[5] = 0x01;
    for (unsigned i = 0; i < 4; i++) {
        packet[6 + i] = (u8)v[i];           // channels 1-4: bytes 6-9
        packet[12 + i] = (u8)v[4 + i];      // channels 5-8: bytes 12-15
    }
    // High nibbles in pairs, the lower channel in the low nibble.
    packet[10] = (u8)(((v[0] >> 8) & 0x0F) | ((v[1] >> 4) & 0xF0));
    packet[11] = (u8)(((v[2] >> 8) & 0x0F) | ((v[3] >> 4) & 0xF0));
    packet[16] = (u8)(((v[4] >> 8) & 0x0F) | ((v[5] >> 4) & 0xF0));
    packet[17] = (u8)(((v[6] >> 8) & 0x0F) | ((v[7] >> 4) & 0xF0));
}

// Decodes a telemetry frame of n bytes (the chip's status bytes included); returns 1 when accepted.
static int parse_telem(const u8 *f, unsigned n)
{
    if (n < 8 || n != (unsigned)f[0] + 3 || f[0] <= 4 || !(f[n - 1] & 0x80) || f[1] != (u8)fixed_id ||
        f[2] != (u8)(fixed_id >> 8))
        return 0;
    u8 gain = (u8)Model.proto_opts[PROTO_OPTS_AD2GAIN];
    TELEMETRY_SetValue(TELEMID_FRSKY_VOLT1, f[3] * 52 / 10);
    TELEMETRY_SetValue(TELEMID_FRSKY_VOLT2, f[4] * 132 * gain / 1000);
    TELEMETRY_SetValue(TELEMID_FRSKY_RSSI, f[5]);
    FRSKY_StoreLink(f[n - 2], f[n - 1]);
    return 1;
}

// Reads the frame the receive window caught, if any; without a receiver, decodes a sample frame.
static void receive_telem(void)
{
    u8 n = CC2500_ReadReg(CC2500_3B_RXBYTES | CC2500_READ_BURST);
    if (n >= 1 && n < RX_MAX) {
        CC2500_ReadData(rx, n);
        if (parse_telem(rx, n))
            receiver_heard = 1;
    }
    if (!receiver_heard) {
        memcpy(rx, sample_frames[sample_idx], SAMPLE_LEN);
        sample_idx = (sample_idx + 1) % NUM_SAMPLES;
        rx[1] = (u8)fixed_id;
        rx[2] = (u8)(fixed_id >> 8);
        parse_telem(rx, SAMPLE_LEN);
    }
}

static void registers(int bind)
{
    FRSKY_D8Registers(1, bind, trims.fine, trims.coarse);
    CC2500_WriteReg(CC2500_09_ADDR, bind ? 0x03 : (u8)fixed_id);
    CC2500_WriteReg(CC2500_07_PKTCTRL1, 0x04);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(CC2500_SFRX);
}

static u16 frsky2way_cb(void)
{
    if (state < BIND_STEPS) {
        build_bind_packet();
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
        CC2500_WriteData(packet, PACKET_LEN);
        state++;
        return BIND_PERIOD_US;
    }
    if (state == BIND_STEPS) {
        PROTOCOL_SetBindState(0);
        registers(0);
        counter = 0;
        state = 12;
    } else if (state == 15) {
        CC2500_Strobe(CC2500_SRX);
        state = 11;
        return RX_WINDOW_US;
    }
    counter = (counter + 1) % COUNTER_MOD;
    if (state == 14) {
        CC2500_SetTxRxMode(RF_MODE_RX);
        CC2500_Strobe(CC2500_SIDLE);
        CC2500_WriteReg(CC2500_0A_CHANNR, get_chan_num(counter % HOP_CHANNELS));
        CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
        state = 15;
        return RX_TUNE_US;
    }
    if (state == 11) {
        receive_telem();
        CC2500_SetTxRxMode(RF_MODE_TX);
        CC2500_SetPower((int)Model.tx_power);
    }
    CC2500_Strobe(CC2500_SIDLE);
    FRSKY_FollowTrims(&trims, Model.proto_opts[PROTO_OPTS_FREQFINE], Model.proto_opts[PROTO_OPTS_FREQCOARSE], 39);
    CC2500_WriteReg(CC2500_0A_CHANNR, get_chan_num(counter % HOP_CHANNELS));
    CC2500_WriteReg(CC2500_23_FSCAL3, 0x89);
    CC2500_Strobe(CC2500_SFRX);
    build_data_packet();
    CC2500_WriteData(packet, PACKET_LEN);
    return state++ == 13 ? LAST_SEND_US : SEND_PERIOD_US;
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    trims.coarse = Model.proto_opts[PROTO_OPTS_FREQCOARSE];
    trims.fine = Model.proto_opts[PROTO_OPTS_FREQFINE];
    fixed_id = FRSKY_IdSource();
    sample_idx = 0;
    receiver_heard = 0;
    counter = 0;
    registers(bind);
    if (bind) {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
    } else {
        state = BIND_STEPS;
    }
    CLOCK_StartTimer(START_DELAY_US, frsky2way_cb);
}

intptr_t FRSKY2WAY_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT: initialize(0); return 0;
    case PROTO_CMD_BIND: initialize(1); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS: return 8;
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 8;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)frsky_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return Model.proto_opts[PROTO_OPTS_TELEM] == TELEM_ON ? 1 : 0;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_FRSKY;
    default: return 0;
    }
}
