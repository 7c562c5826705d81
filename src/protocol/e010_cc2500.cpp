// E010 on the CC2500: the small quadcopters of the E010 and Phoenix kind, whose receivers have an
// XN297 chip, reached through XN297 frames that the CC2500 sends. Twenty bind packets on the bind
// channels at every start, then data packets, two on each of four channels in turn.
// The timer callback runs in the timer handler: it builds packets from Channels and talks to the
// chip driver, and nothing else.
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/xn297l.h"
#include "target.h"

static const char *const e010_opts[] = {
    "Format", "E010", "Phoenix", NULL,
    "Freq-Fine", "-127", "127", NULL,
    NULL,
};
enum { OPT_FORMAT = 0, OPT_FINE };
enum { FMT_E010 = 0, FMT_PHOENIX };

#define NUM_CHANNELS 8
#define BIND_PACKETS 20
// A frame is about 1 ms on air (250 kbit/s, 31 bytes with the preambles): one every 1.5 ms.
#define PACKET_PERIOD_US 1500
#define FIRST_CALL_US 5000
// Binding lasts as long as the bind packets take.
#define BIND_TIME_MS (BIND_PACKETS * PACKET_PERIOD_US / 1000)
#define PACKET_SIZE 16

// Per fixed ID (its low 3 bits): the two ID bytes and the four data channels.
static const u8 e010_tx_rf_map[8][6] = {
    {0x4F, 0x1C, 0x3A, 0x35, 0x4A, 0x45},
    {0x90, 0x1C, 0x2E, 0x36, 0x3E, 0x46},
    {0x24, 0x36, 0x32, 0x3E, 0x42, 0x4E},
    {0x7A, 0x40, 0x2E, 0x3C, 0x3E, 0x4C},
    {0x61, 0x31, 0x2F, 0x3B, 0x3F, 0x4B},
    {0x5D, 0x37, 0x33, 0x3B, 0x43, 0x4B},
    {0xFD, 0x4F, 0x33, 0x3B, 0x43, 0x4B},
    {0x86, 0x3C, 0x34, 0x3E, 0x44, 0x4E},
};
static const u8 bind_channels[4] = {0x36, 0x3E, 0x46, 0x2E};
static const u8 bind_address[5] = {0x6D, 0x6A, 0x77, 0x77, 0x77};

static u8 packet[PACKET_SIZE];
static u8 txid[3];
static u8 rf_channels[4];
static u8 rf_chan;
static u8 phase;
static u8 counter;
static u8 tx_power;
static s16 fine;

static const u8 *map_entry(void)
{
    return e010_tx_rf_map[Model.fixed_id & 7];
}

static void initialize_txid(void)
{
    txid[0] = map_entry()[0];
    txid[1] = map_entry()[1];
    txid[2] = 0;
}

static void e010_init(void)
{
    XN297L_Init();
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    for (int i = 0; i < 4; i++)
        rf_channels[i] = bind_channels[i];
    XN297L_SetTXAddr(bind_address, sizeof(bind_address));
    CC2500_SetPower(tx_power);
}

static u8 on(int ch)
{
    return Channels[ch - 1] > 0;
}

// Sign and magnitude: bit 7 for a negative value, 0-127 for 0-100 %.
static u8 convert_channel(int ch)
{
    s32 v = Channels[ch - 1];
    if (v > 10000)
        v = 10000;
    if (v < -10000)
        v = -10000;
    return (u8)((v < 0 ? 0x80 : 0x00) | ((v < 0 ? -v : v) * 127 / 10000));
}

// The receivers' trim bytes: half the stick value, mirrored for the lower half.
static u8 trim_of(u8 v)
{
    return (u8)((v & 0x80) ? v >> 1 : (0x7F - v) >> 1);
}

static void send_packet(int bind)
{
    u8 t = convert_channel(3);
    packet[0] = (t & 0x80) ? (u8)(0x7F - (t & 0x7F)) : (u8)(0x80 + t);
    packet[1] = convert_channel(4);
    packet[2] = convert_channel(2) ^ 0x80;
    packet[3] = convert_channel(1);
    packet[4] = 0x40;
    packet[5] = on(9) ? 0x40 : trim_of(packet[2]);
    packet[6] = on(9) ? 0x40 : trim_of(packet[3]);
    packet[7] = txid[0];
    packet[8] = txid[1];
    packet[9] = txid[2];
    u8 flags = (u8)((on(10) ? 0x02 : 0) | (on(9) ? 0x01 : 0));
    u8 phoenix = Model.proto_opts[OPT_FORMAT] == FMT_PHOENIX;
    if (!bind && phoenix)
        flags |= on(5) ? 0xA0 : 0x20;
    packet[10] = flags;
    packet[11] = packet[12] = packet[13] = 0;
    if (bind) {
        packet[14] = 0xC0;
    } else {
        u8 b = 0x04;
        if (on(6))
            b |= 0x01;
        if (on(7))
            b |= 0x08;
        if (on(8))
            b |= 0x10;
        if (Channels[4] < 0)
            b |= 0x20;
        if (phoenix)
            b &= (u8)~(0x20 | 0x04);
        packet[14] = b;
    }
    u8 sum = 0;
    for (int i = 0; i < PACKET_SIZE - 1; i++)
        sum = (u8)(sum + packet[i]);
    packet[15] = sum;

    CC2500_WriteReg(CC2500_0A_CHANNR, (u8)(rf_channels[rf_chan / 2] * 3));
    rf_chan = (u8)((rf_chan + 1) % 8);
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_Strobe(CC2500_SFTX);
    XN297L_WritePayload(packet, PACKET_SIZE);
    if (tx_power != Model.tx_power) {
        tx_power = (u8)Model.tx_power;
        CC2500_SetPower(tx_power);
    }
}

static u16 e010_callback(void)
{
    if (phase == 0) {
        if (counter > 0) {
            send_packet(1);
            counter--;
        } else {
            for (int i = 0; i < 4; i++)
                rf_channels[i] = map_entry()[2 + i];
            phase = 1;
            PROTOCOL_SetBindState(0);
        }
    } else {
        if (Model.proto_opts[OPT_FINE] != fine) {
            fine = Model.proto_opts[OPT_FINE];
            CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        }
        send_packet(0);
    }
    return PACKET_PERIOD_US;
}

static void initialize(void)
{
    CLOCK_StopTimer();
    tx_power = (u8)Model.tx_power;
    fine = Model.proto_opts[OPT_FINE];
    counter = BIND_PACKETS;
    rf_chan = 0;
    initialize_txid();
    e010_init();
    phase = 0;
    PROTOCOL_SetBindState(BIND_TIME_MS);
    CLOCK_StartTimer(FIRST_CALL_US, e010_callback);
}

intptr_t E010_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return NUM_CHANNELS;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)e010_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
