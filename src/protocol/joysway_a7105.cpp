// Joysway on the A7105: one-way, four channels in 16-byte packets every 6 ms. Every second packet
// goes out on channel 48, the others step through 48-68; once every 255 packets two packets under
// the common ID 0x5475C52A (the first on channel 10, marked) let a new receiver find the link, so
// binding needs no action. The transmitter ID comes from the model's fixed ID.
// The timer callback runs in the timer handler: it builds packets from Channels and talks to the
// chip driver, and nothing else (no allocation, no printing, no locks).
#include <string.h>
#include "target.h"
#include "misc.h"
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/spi.h"
#include "protocol/spi/a7105.h"
#include "protocol/a7105_common.h"

enum { OPT_FREQ_TUNE = 0 };

static const char *const joysway_opts[] = {
    "Freq Tune", "-300", "300", "655361", NULL,     // steps 1 and 10
    NULL,
};

#define COMMON_ID 0x5475C52A
#define COMMON_CHANNEL 10
#define HOME_CHANNEL 48
#define HOP_FIRST 48
#define HOP_LAST 68
#define PERIOD_US 6000
#define FIRST_CALL_US 2400
#define SKIP 0xFF

// Registers 0x00-0x32 in order; SKIP is not written (CALC, the FIFO, the ID and the calibration
// results).
static const u8 A7105_regs[0x33] = {
    0x00, 0x62, SKIP, 0x0F, 0x00, SKIP, SKIP, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0xF5, 0x00, 0x15,
    0x9E, 0x4B, 0x00, 0x03, 0x56, 0x2B, 0x12, 0x4A, 0x02, 0x80, 0x80, 0x00, 0x0E, 0x91, 0x03, 0x0F,
    0x16, 0x2A, 0x00, SKIP, SKIP, SKIP, 0x3A, 0x06, 0x1F, 0x47, 0x80, 0x01, 0x05, 0x45, 0x18, 0x00,
    0x01, 0x0F, 0x00,
};

// Packet bytes of channels 1-4.
static const u8 chmap[4] = {6, 7, 10, 11};

static u32 id;
static u8 packet[16];
static u8 counter;
static u8 next_ch;
static u32 tx_power;
static s16 freq_offset;

// PLL start-up and IF filter calibration under one ID; 1 when it passed.
static int calibrate_with(u32 chip_id)
{
    A7105_WriteID(chip_id);
    A7105_Strobe(A7105_PLL);
    A7105_WriteReg(A7105_02_CALC, 0x01);
    if (!A7105COMMON_WaitCalibration())
        return 0;
    A7105_Strobe(A7105_STANDBY);
    if (A7105_ReadReg(A7105_22_IF_CALIB_I) & 0x10)
        return 0;
    A7105_WriteReg(A7105_24_VCO_CURCAL, 0x13);
    A7105_WriteReg(A7105_25_VCO_SBCAL_I, 0x09);
    return 1;
}

// The chip set-up; 1 when both calibrations passed.
static int joysway_init(void)
{
    counter = 0;
    next_ch = HOP_FIRST;
    for (unsigned i = 0; i < sizeof(A7105_regs); i++)
        if (A7105_regs[i] != SKIP)
            A7105_WriteReg((u8)i, A7105_regs[i]);
    if (!calibrate_with(COMMON_ID) || !calibrate_with(id))
        return 0;
    A7105_SetTxRxMode(RF_MODE_TX);
    tx_power = Model.tx_power;
    A7105_SetPower((int)tx_power);
    freq_offset = Model.proto_opts[OPT_FREQ_TUNE];
    A7105_AdjustLOBaseFreq(freq_offset);
    A7105_Strobe(A7105_STANDBY);
    return 1;
}

static void flysky_build_packet(void)
{
    packet[0] = counter == 0 ? 0xDD : 0xFF;
    packet[1] = (u8)(id >> 24);
    packet[2] = (u8)(id >> 16);
    packet[3] = (u8)(id >> 8);
    packet[4] = (u8)id;
    packet[5] = 0x00;
    for (int k = 1; k <= 4; k++) {
        s32 v = 100;                        // a channel the model does not have
        if (k <= Model.num_channels) {
            v = Channels[k - 1] * 102 / 10000 + 102;
            v = v < 0 ? 0 : v > 255 ? 255 : v;
        }
        packet[chmap[k - 1]] = (u8)v;
    }
    packet[8] = packet[9] = packet[12] = packet[13] = 100;
    packet[14] = counter == 0 ? 0x30 : 0xAA;
    u8 sum = 0;
    for (int i = 0; i < 15; i++)
        sum = (u8)(sum + packet[i]);
    packet[15] = sum;
}

static u16 joysway_cb(void)
{
    u8 ch;
    if (counter == 254) {
        counter = 0;
        A7105_WriteID(COMMON_ID);
        ch = COMMON_CHANNEL;
    } else if (counter == 2) {
        A7105_WriteID(id);
        ch = HOME_CHANNEL;
    } else {
        ch = (counter & 1) ? (u8)HOME_CHANNEL : next_ch;
    }
    if (!(counter & 1)) {
        next_ch++;
        if (next_ch > HOP_LAST)
            next_ch = HOP_FIRST;
    }
    flysky_build_packet();
    A7105_Strobe(A7105_STANDBY);
    A7105_WriteData(packet, 16, ch);
    counter++;
    A7105COMMON_FollowPower(&tx_power);
    A7105COMMON_FollowTune(&freq_offset, Model.proto_opts[OPT_FREQ_TUNE]);
    return PERIOD_US;
}

static void initialize(void)
{
    CLOCK_StopTimer();
    u32 s = PROTOCOL_FixedIdStir(0xB2C54A2F);
    id = (s >> 8) | 0xF8000000;
    if (A7105COMMON_SetUp(joysway_init))
        CLOCK_StartTimer(FIRST_CALL_US, joysway_cb);
}

intptr_t JOYSWAY_Cmds(enum ProtoCmds cmd)
{
    switch (cmd) {
    case PROTO_CMD_INIT:
    case PROTO_CMD_BIND: initialize(); return 0;
    case PROTO_CMD_DEINIT:
    case PROTO_CMD_PROBE_MODULE:
        CLOCK_StopTimer();
        return A7105_Reset() ? 1 : -1;
    case PROTO_CMD_AUTOBIND_ENABLED: return 1;
    case PROTO_CMD_NUM_CHANNELS:
    case PROTO_CMD_DEFAULT_NUM_CHANNELS: return 4;
    case PROTO_CMD_CURRENT_ID: return (intptr_t)Model.fixed_id;
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)joysway_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
