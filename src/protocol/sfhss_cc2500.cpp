// S-FHSS on the CC2500: eight channels in pairs of packets (channels 1-4 and 5-8) on 30 hop
// channels, whose order the hopping code drawn at every start gives. There are no bind packets: a
// receiver in bind mode learns the transmitter ID and the hopping code from the data packets. All
// 30 channels are calibrated once at start, so that hopping only loads the stored calibration.
// The timer callback runs in the timer handler: it builds packets from Channels and the model's
// failsafe values and talks to the chip driver, and nothing else.
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/spi.h"
#include "misc.h"
#include "target.h"

static const char *const sfhss_opts[] = {
    "Freq-Fine", "-127", "127", NULL,
    "Freq-Coarse", "-127", "127", NULL,
    NULL,
};
enum { OPT_FINE = 0, OPT_COARSE };

#define NUM_CHANNELS 8
#define HOP_CHANNELS 30
#define FIRST_CALL_US 10000
#define CAL_STEP_US 2000
#define FIRST_PACKET_US 1630        // 1630 + 2020 + 3150: two packets per 6800 µs
#define SECOND_PACKET_US 2020
#define TUNE_STEP_US 3150

enum { ST_DATA1 = 2, ST_DATA2 = 11, ST_CAL1 = 257, ST_CAL2, ST_TUNE };

static u8 packet[13];
static u16 state;
static u8 rf_chan;
static u8 fhss_code;
static u8 tx_id[2];
static u8 tx_power;
static u16 counter;
static s16 coarse;
static s16 fine;
static u8 rf_cal[HOP_CHANNELS][3];

// The transmitter ID: 16 bits from the serial number and the model's fixed ID, then spread over 17
// bits so that no more than seven bits in a row are equal.
static void get_tx_id(void)
{
    u32 s = PROTOCOL_SerialStir(0x7649ECA9);
    for (int i = 0; i < 4; i++)
        rand32_r(&s, (u8)(Model.fixed_id >> (8 * i)));
    u16 d = (u16)rand32_r(&s, 0);
    u32 w = (~d) & 1u;
    int run = 0;
    for (int i = 0; i < 16; i++) {
        w = (w << 1) | ((d >> i) & 1u);
        if ((w & 1) == ((w >> 1) & 1)) {
            if (++run > 6) {
                w ^= 1;
                run = 0;
            }
        } else {
            run = 0;
        }
    }
    tx_id[0] = (u8)(w >> 8);
    tx_id[1] = (u8)w;
}

static void tune_power(void)
{
    if (tx_power != Model.tx_power) {
        tx_power = (u8)Model.tx_power;
        CC2500_SetPower(tx_power);
    }
}

static void rf_init(void)
{
    static const u8 init_values[0x27] = {
        // IOCFG2-0, FIFOTHR, SYNC1-0, PKTLEN, PKTCTRL1-0, ADDR, CHANNR, FSCTRL1-0, FREQ2-0
        0x2F, 0x2E, 0x2F, 0x07, 0xD3, 0x91, 0x0D, 0x04, 0x0C, 0x29, 0x10, 0x06, 0x00, 0x5C, 0x4E, 0xC4,
        // MDMCFG4-0, DEVIATN, MCSM2-0, FOCCFG, BSCFG, AGCCTRL2-0, WOREVT1-0
        0x7C, 0x43, 0x83, 0x23, 0x3B, 0x44, 0x07, 0x0C, 0x08, 0x1D, 0x1C, 0x43, 0x40, 0x91, 0x57, 0x6B,
        // WORCTRL, FREND1-0, FSCAL3-0
        0xF8, 0xB6, 0x10, 0xEA, 0x0A, 0x11, 0x11,
    };
    CC2500_Reset();
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteRegisterMulti(CC2500_00_IOCFG2, init_values, sizeof(init_values));
    CC2500_SetTxRxMode(RF_MODE_TX);
    tx_power = 255;     // forces the first power write
    tune_power();
}

static u8 chan_reg(void)
{
    return (u8)(rf_chan * 6 + 16);
}

static void tune_chan(void)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan_reg());
    CC2500_Strobe(CC2500_SCAL);
}

static void tune_chan_fast(void)
{
    CC2500_Strobe(CC2500_SIDLE);
    CC2500_WriteReg(CC2500_0A_CHANNR, chan_reg());
    CC2500_WriteRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
    _usleep(6);
}

static void tune_freq(void)
{
    if (Model.proto_opts[OPT_FINE] != fine || Model.proto_opts[OPT_COARSE] != coarse) {
        fine = Model.proto_opts[OPT_FINE];
        coarse = Model.proto_opts[OPT_COARSE];
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
        CC2500_WriteReg(CC2500_0F_FREQ0, (u8)(0xC4 + coarse));
    }
}

static void calc_next_chan(void)
{
    unsigned next = rf_chan + fhss_code + 2;
    if (next > 29) {
        if (next == 30)
            next += fhss_code + 2;
        next -= 31;
    }
    rf_chan = (u8)next;
}

static u16 convert_channel(int c)
{
    s32 value = 1520 - Channels[c] * 410 / 10000;
    if (value < 905)
        value = 905;
    if (value > 2135)
        value = 2135;
    return (u16)value;
}

static u16 failsafe_value(int c)
{
    if (c < Model.num_channels && (Model.limits[c].flags & CH_FAILSAFE_EN)) {
        s32 value = 3072 - Model.limits[c].failsafe * 4096 / 1000;
        return (u16)(value > 3583 ? 3583 : value);
    }
    return 1024;
}

static void build_data_packet(int second)
{
    u8 f = second ? 1 : 0;
    counter = (u16)(counter + f);
    if ((counter & 0x3FC) != 0x3FC)
        f |= 2;
    else if (!((f ^ counter) & 1))
        f |= 4;     // a failsafe packet
    counter &= 0x3FF;
    if (counter & 1)
        f |= 8;
    int o = (f & 8) ? 4 : 0;
    u16 w[4];
    for (int i = 0; i < 4; i++)
        w[i] = (f & 4) ? failsafe_value(o + i) : convert_channel(o + i);
    if ((f & 4) && o == 0)
        w[2] |= 0x800;
    packet[0] = 0x81;
    packet[1] = tx_id[0];
    packet[2] = tx_id[1];
    packet[3] = 0;
    packet[4] = 0;
    packet[5] = (u8)((rf_chan << 3) | ((w[0] >> 9) & 7));
    packet[6] = (u8)(w[0] >> 1);
    packet[7] = (u8)((w[0] << 7) | ((w[1] >> 5) & 0x7F));
    packet[8] = (u8)((w[1] << 3) | ((w[2] >> 9) & 7));
    packet[9] = (u8)(w[2] >> 1);
    packet[10] = (u8)((w[2] << 7) | ((w[3] >> 5) & 0x7F));
    packet[11] = (u8)((w[3] << 3) | ((fhss_code >> 2) & 7));
    packet[12] = (u8)((fhss_code << 6) | f);
}

static void send_packet(void)
{
    tune_chan_fast();
    CC2500_WriteData(packet, sizeof(packet));
}

static u16 sfhss_cb(void)
{
    switch (state) {
    case ST_CAL1:
        rf_chan = 0;
        tune_chan();
        state = ST_CAL2;
        return CAL_STEP_US;
    case ST_CAL2:
        CC2500_ReadRegisterMulti(CC2500_23_FSCAL3, rf_cal[rf_chan], 3);
        if (++rf_chan == HOP_CHANNELS) {
            rf_chan = 0;
            counter = 0;
            state = ST_DATA1;
        } else {
            tune_chan();
        }
        return CAL_STEP_US;
    case ST_DATA1:
        build_data_packet(0);
        send_packet();
        state = ST_DATA2;
        return FIRST_PACKET_US;
    case ST_DATA2:
        build_data_packet(1);
        send_packet();
        calc_next_chan();
        state = ST_TUNE;
        return SECOND_PACKET_US;
    default:    // ST_TUNE
        tune_freq();
        tune_power();
        state = ST_DATA1;
        return TUNE_STEP_US;
    }
}

static void initialize(void)
{
    CLOCK_StopTimer();
    coarse = fine = 0;
    get_tx_id();
    fhss_code = (u8)(rand32() % 28);
    rf_init();
    state = ST_CAL1;
    CLOCK_StartTimer(FIRST_CALL_US, sfhss_cb);
}

intptr_t SFHSS_Cmds(enum ProtoCmds cmd)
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
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)sfhss_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
