// Skyartec on the CC2500: seven channels on one fixed channel chosen by the link ID, twelve timer
// steps of 3 ms per round that send six packets, and for the first 10000 rounds a bind packet in
// place of the round's first data packet, so a receiver can bind at any time after power-up.
// The timer callback runs in the timer handler: it builds packets from Channels and talks to the
// chip driver, and nothing else.
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/spi.h"
#include "target.h"

#define ID_BASE 0xB2C54A2Fu
#define STEP_US 3000            // twelve steps, six packets: 36 ms per round
#define FIRST_CALL_US 10000
#define BIND_ROUNDS 10000
#define LAST_STATE 11
#define BIND_SYNC 0x7D          // sync word, address and channel of the bind packets
#define NUM_CHANNELS 7

static u8 packet[20];
static u8 state;
static u32 fixed_id;
static u16 bind_count;

static void skyartec_init(void)
{
    static const u8 regs[][2] = {
        {CC2500_16_MCSM2, 0x07},
        {CC2500_17_MCSM1, 0x30},    // idle after transmit and receive
        {CC2500_1E_WOREVT1, 0x87},
        {CC2500_1F_WOREVT0, 0x6B},
        {CC2500_20_WORCTRL, 0xF8},
        {CC2500_2A_PTEST, 0x7F},
        {CC2500_2B_AGCTEST, 0x3F},
        {CC2500_0B_FSCTRL1, 0x09},
        {CC2500_0C_FSCTRL0, 0x00},
        {CC2500_0D_FREQ2, 0x5D},    // base frequency
        {CC2500_0E_FREQ1, 0x93},
        {CC2500_0F_FREQ0, 0xB1},
        {CC2500_10_MDMCFG4, 0x2D},  // data rate
        {CC2500_11_MDMCFG3, 0x20},
        {CC2500_12_MDMCFG2, 0x73},  // MSK, 30/32 sync bits
        {CC2500_13_MDMCFG1, 0x22},
        {CC2500_14_MDMCFG0, 0xF8},  // channel spacing
        {CC2500_0A_CHANNR, 0xCD},
        {CC2500_15_DEVIATN, 0x50},
        {CC2500_21_FREND1, 0xB6},
        {CC2500_22_FREND0, 0x10},
        {CC2500_18_MCSM0, 0x18},    // calibrate when leaving idle
        {CC2500_19_FOCCFG, 0x1D},
        {CC2500_1A_BSCFG, 0x1C},
        {CC2500_1B_AGCCTRL2, 0xC7},
        {CC2500_1C_AGCCTRL1, 0x00},
        {CC2500_1D_AGCCTRL0, 0xB2},
        {CC2500_23_FSCAL3, 0xEA},
        {CC2500_24_FSCAL2, 0x0A},
        {CC2500_25_FSCAL1, 0x00},
        {CC2500_26_FSCAL0, 0x11},
        {CC2500_29_FSTEST, 0x59},
        {CC2500_2C_TEST2, 0x88},
        {CC2500_2D_TEST1, 0x31},
        {CC2500_2E_TEST0, 0x0B},
        {CC2500_07_PKTCTRL1, 0x05}, // address check, status bytes appended
        {CC2500_08_PKTCTRL0, 0x05}, // variable length, CRC
        {CC2500_09_ADDR, 0x43},
        {CC2500_06_PKTLEN, 0xFF},
        {CC2500_04_SYNC1, 0x13},
        {CC2500_05_SYNC0, 0x18},
    };
    CC2500_Reset();
    for (unsigned i = 0; i < ARRAY_SIZE(regs); i++)
        CC2500_WriteReg(regs[i][0], regs[i][1]);
    CC2500_SetTxRxMode(RF_MODE_TX);
    CC2500_SetPower((int)Model.tx_power);
    CC2500_Strobe(CC2500_SFTX);
    CC2500_Strobe(CC2500_SFRX);
    CC2500_Strobe(CC2500_SXOFF);
    CC2500_Strobe(CC2500_SIDLE);
}

// The link ID: from the model's fixed ID, or else from the chip's part number and version. No byte
// of it is 0: a zero byte takes the base ID's byte.
static void set_fixed_id(void)
{
    fixed_id = ID_BASE;
    if (Model.fixed_id) {
        fixed_id = (Model.fixed_id + (Model.fixed_id << 16)) ^ ID_BASE;
    } else {
        u32 p = CC2500_ReadReg(CC2500_30_PARTNUM | CC2500_READ_BURST);
        u32 v = CC2500_ReadReg(CC2500_31_VERSION | CC2500_READ_BURST);
        fixed_id ^= p << 24;
        fixed_id ^= v << 16;
        fixed_id ^= ((v << 4) | (p >> 4)) << 8;
        fixed_id ^= ((p << 4) | (v >> 4)) << 8;
    }
    for (int shift = 0; shift < 32; shift += 8)
        if (!((fixed_id >> shift) & 0xFF))
            fixed_id |= ID_BASE & (0xFFu << shift);
}

static void send_data_packet(void)
{
    packet[0] = 0x13;       // bytes that follow
    packet[1] = (u8)(fixed_id >> 16);
    packet[2] = 0x01;
    for (int i = 0; i < NUM_CHANNELS; i++) {
        s32 value = Channels[i] * 640 / 10000 + 640;
        if (value < 0)
            value = 0;
        if (value > 1280)
            value = 1280;
        packet[3 + 2 * i] = (u8)(value >> 8);
        packet[4 + 2 * i] = (u8)value;
    }
    u8 xor_all = 0, xor_first6 = 0, sum_high = 0;
    for (int i = 3; i <= 16; i++) {
        xor_all ^= packet[i];
        if (i <= 14)
            xor_first6 ^= packet[i];
        if ((i & 1) && i <= 13)
            sum_high = (u8)(sum_high + packet[i]);
    }
    packet[17] = xor_all;
    packet[18] = xor_first6;
    packet[19] = sum_high;      // the high bytes of channels 1-6 (bytes 3, 5 ... 13)
    CC2500_WriteReg(CC2500_04_SYNC1, (u8)fixed_id);
    CC2500_WriteReg(CC2500_05_SYNC0, (u8)(fixed_id >> 8));
    CC2500_WriteReg(CC2500_09_ADDR, (u8)(fixed_id >> 16));
    CC2500_WriteReg(CC2500_0A_CHANNR, (u8)(fixed_id >> 24));
    CC2500_WriteData(packet, 20);
}

static void send_bind_packet(void)
{
    packet[0] = 0x0B;       // bytes that follow
    packet[1] = 0x7D;
    packet[2] = 0x01;
    packet[3] = 0x01;
    packet[4] = (u8)(fixed_id >> 24);
    packet[5] = (u8)(fixed_id >> 16);
    packet[6] = (u8)(fixed_id >> 8);
    packet[7] = (u8)fixed_id;
    packet[8] = 0;
    packet[9] = 0;
    packet[10] = (u8)(fixed_id >> 16);
    u8 x = 0;
    for (int i = 3; i <= 10; i++)
        x ^= packet[i];
    packet[11] = x;
    CC2500_WriteReg(CC2500_04_SYNC1, BIND_SYNC);
    CC2500_WriteReg(CC2500_05_SYNC0, BIND_SYNC);
    CC2500_WriteReg(CC2500_09_ADDR, BIND_SYNC);
    CC2500_WriteReg(CC2500_0A_CHANNR, BIND_SYNC);
    CC2500_WriteData(packet, 12);
}

static u16 skyartec_cb(void)
{
    if (state & 1) {
        CC2500_Strobe(CC2500_SIDLE);
        if (state == LAST_STATE) {
            CC2500_SetPower((int)Model.tx_power);
            state = 0;
        } else {
            state++;
        }
        return STEP_US;
    }
    if (state == 0 && bind_count > 0) {
        send_bind_packet();
        bind_count--;
    } else {
        send_data_packet();
    }
    state++;
    return STEP_US;
}

static void initialize(void)
{
    CLOCK_StopTimer();
    skyartec_init();
    set_fixed_id();
    bind_count = BIND_ROUNDS;
    state = 0;
    CLOCK_StartTimer(FIRST_CALL_US, skyartec_cb);
}

intptr_t SKYARTEC_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return CC2500_Reset() ? 1 : -1;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return NUM_CHANNELS;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
