// "Frsky-V8": the one-way FrSky D8 protocol on the CC2500, eight channels, no telemetry.
// Binding sends 200 bind packets on channel 0, one every 53.46 ms, each naming five of the 50 hop
// slots; data packets follow every 9.006 ms on a pseudo-random hop sequence, four channels each
// (channels 1-4, 5-8, 1-4, 5-8, 1-4 in a cycle of five).
// The timer callback runs in the timer handler: no allocation, no printing, no locks.
#include "target.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/cc2500.h"
#include "services/telemetry.h"
#include "protocol/frsky_cc2500.h"

#define PACKET_LEN 15
#define BIND_STEPS 200          // steps 0-199 bind, 200 ends binding
#define DATA_FIRST 201          // data steps 201-205
#define DATA_LAST 205
#define BIND_PERIOD_US 53460
#define DATA_PERIOD_US 9006
#define START_DELAY_US 10000
#define HOP_SLOTS 50

static const char *const frsky_opts[] = {
    "Freq-Fine", "-127", "127", NULL,
    "Freq-Coarse", "-127", "127", NULL,
    NULL,
};
enum { PROTO_OPTS_FREQFINE = 0, PROTO_OPTS_FREQCOARSE };

static u8 packet[PACKET_LEN];
static unsigned state;
static u32 seed;            // hop sequence state
static u16 fixed_id;        // 15-bit transmitter ID
static u8 id_crc;           // seed of the data packets' CRC-8
static struct FrskyTrims trims;

// The chip channel of a hop slot.
static u8 slot_channel(unsigned slot)
{
    return (u8)(slot * 5 + 6);
}

// Steps the hop sequence and returns the next chip channel.
static u8 next_channel(void)
{
    seed = (seed * 170) % 30323;
    return slot_channel((seed & 0xFF) % HOP_SLOTS);
}

static void build_bind_packet(void)
{
    unsigned k = (state % 10) * 5;      // first of the five hop slots this packet announces
    packet[0] = PACKET_LEN - 1;
    packet[1] = 0x03;
    packet[2] = 0x01;
    packet[3] = (u8)fixed_id;
    packet[4] = (u8)(fixed_id >> 8);
    packet[5] = (u8)k;
    for (unsigned i = 0; i < 5; i++)
        packet[6 + i] = slot_channel(k + i);
    packet[11] = packet[12] = packet[13] = 0;
    packet[14] = FRSKY_Crc8(0x93, packet, 14);
}

// Channel value on the air: 1650..2850 for -100..+100 %, 2250 for channels the model does not have.
static u16 channel_value(unsigned ch)
{
    if (ch >= Model.num_channels)
        return 2250;
    return (u16)(Channels[ch] * 600 / 10000 + 2250);
}

static void build_data_packet(void)
{
    // Steps 202 and 204 carry channels 5-8 (flag 0xF0); 201 and 203 flag 0x0F; 205 flag 0.
    unsigned first = (state == 202 || state == 204) ? 4 : 0;
    packet[0] = PACKET_LEN - 1;
    packet[1] = (u8)fixed_id;
    packet[2] = (u8)(fixed_id >> 8);
    packet[3] = (u8)seed;
    packet[4] = (u8)(seed >> 8);
    packet[5] = (state == 201 || state == 203) ? 0x0F : (state == 202 || state == 204) ? 0xF0 : 0x00;
    for (unsigned i = 0; i < 4; i++) {
        u16 v = channel_value(first + i);
        packet[6 + 2 * i] = (u8)v;
        packet[7 + 2 * i] = (u8)(v >> 8);
    }
    packet[14] = FRSKY_Crc8(id_crc, packet, 14);
}

static u16 frsky_cb(void)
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
        state = DATA_FIRST;
    }
    u8 channel = next_channel();
    CC2500_Strobe(CC2500_SIDLE);
    FRSKY_FollowTrims(&trims, Model.proto_opts[PROTO_OPTS_FREQFINE], Model.proto_opts[PROTO_OPTS_FREQCOARSE],
                      -99);
    CC2500_WriteReg(CC2500_0A_CHANNR, channel);
    build_data_packet();
    if (state == DATA_LAST) {
        CC2500_SetPower((int)Model.tx_power);
        state = DATA_FIRST;
    } else {
        state++;
    }
    CC2500_WriteData(packet, PACKET_LEN);
    return DATA_PERIOD_US;
}

static void get_tx_id(void)
{
    u32 a = FRSKY_IdSource();
    fixed_id = (u16)(a & 0x7FFF);
    const u8 id[2] = {(u8)((a >> 8) & 0x7F), (u8)fixed_id};
    id_crc = FRSKY_Crc8Le(0x6B, id, 2);
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    trims.fine = Model.proto_opts[PROTO_OPTS_FREQFINE];
    trims.coarse = Model.proto_opts[PROTO_OPTS_FREQCOARSE];
    get_tx_id();
    FRSKY_D8Registers(0, 0, trims.fine, trims.coarse);
    seed = 1;
    if (bind) {
        PROTOCOL_SetBindState(0xFFFFFFFF);
        state = 0;
    } else {
        state = DATA_FIRST;
    }
    CLOCK_StartTimer(START_DELAY_US, frsky_cb);
}

intptr_t FRSKY1WAY_Cmds(enum ProtoCmds cmd)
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
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    case PROTO_CMD_GET_TELEMETRY_TYPE: return TELEMKIND_FRSKY;
    default: return 0;
    }
}
