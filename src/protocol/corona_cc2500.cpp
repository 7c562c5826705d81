// Corona on the CC2500, for the receiver generations V1, V2 and FDV3: eight channels as 12-bit
// pulse widths, three hop channels derived from the transmitter ID, bind packets on the set-up
// channel, and for V2 and FDV3 ID packets that tell the receiver the hop channels.
// The timer callback runs in the timer handler: it builds packets from Channels and talks to the
// chip driver, and nothing else.
#include "config/model.h"
#include "mixer/mixer.h"
#include "protocol/interface.h"
#include "protocol/protocol.h"
#include "protocol/spi/cc2500.h"
#include "protocol/spi/spi.h"
#include "misc.h"
#include "target.h"

static const char *const corona_opts[] = {
    "Format", "V1", "V2", "FDV3", NULL,
    "Freq-Fine", "-127", "127", NULL,
    NULL,
};
enum { OPT_FORMAT = 0, OPT_FINE };
enum { FMT_V1 = 0, FMT_V2, FMT_FDV3 };

#define NUM_CHANNELS 8
#define FIRST_CALL_US 10
#define V2_ID_PACKETS 400

// Bind lengths: the time reported to the manager (ms) and the bind packets sent, per format.
static const u32 bind_ms[3] = {5000, 5000, 10000};
static const u16 bind_packets[3] = {1400, 187, 2000};
// Periods after each packet kind (µs), per format.
static const u16 data_period[3][3] = {{4991, 4991, 12520}, {4248, 4345, 13468}, {4000, 4000, 6000}};
static const u16 id_period[3] = {0, 6647, 8000};
#define V1_BIND_ADDR_US 3689
#define V1_BIND_HOPS_US 3438
#define V2_BIND_US 26791
#define FDV3_BIND_US 5000

static u8 packet[18];
static u8 rx_tx_addr[4];
static u8 hopping_frequency[4];
static u8 hopping_frequency_no;
static u16 bind_counter;
static u16 state;
static u8 fdv3_id_send;
static s16 fine;
static u16 packet_period;
static u8 format;

static void initialize_rx_tx_addr(void)
{
    u32 s = PROTOCOL_FixedIdStir(PROTOCOL_SerialStir(0xB2C54A2F));
    for (int k = 0; k < 4; k++) {
        rx_tx_addr[k] = (u8)s;
        rand32_r(&s, (u8)k);
    }
}

// The hop channels, one in each 40-channel band, and the address bytes each format expects.
static void corona_init(void)
{
    u8 m = rx_tx_addr[3] & 3;
    for (int i = 0; i < 4; i++)
        hopping_frequency[m ^ i] = (u8)(rx_tx_addr[3 - i] % 39 + 40 * i + 2);
    if (format == FMT_FDV3) {
        rx_tx_addr[1] = 0xFA;
        rx_tx_addr[3] = hopping_frequency[3];
    } else {
        rx_tx_addr[1] = 0xFE;
        if (rx_tx_addr[3] & 1) {
            rx_tx_addr[0] |= 1;
            rx_tx_addr[2] &= 0xFE;
        } else {
            rx_tx_addr[0] &= 0xFE;
            rx_tx_addr[2] |= 1;
        }
    }
}

static void corona_rf_init(void)
{
    static const u8 init_values[0x2F] = {
        // IOCFG2-0, FIFOTHR, SYNC1-0, PKTLEN, PKTCTRL1-0, ADDR, CHANNR, FSCTRL1-0, FREQ2-0
        0x29, 0x2E, 0x06, 0x07, 0xD3, 0x91, 0xFF, 0x04, 0x05, 0x00, 0xD1, 0x06, 0x00, 0x5C, 0x4E, 0xC4,
        // MDMCFG4-0, DEVIATN, MCSM2-0, FOCCFG, BSCFG, AGCCTRL2-0, WOREVT1-0
        0x5B, 0xF8, 0x03, 0x23, 0xF8, 0x47, 0x07, 0x30, 0x18, 0x16, 0x6C, 0x43, 0x40, 0x91, 0x87, 0x6B,
        // WORCTRL, FREND1-0, FSCAL3-0, RCCTRL1-0, FSTEST, PTEST, AGCTEST, TEST2-0
        0xF8, 0x56, 0x10, 0xA9, 0x0A, 0x00, 0x11, 0x41, 0x00, 0x59, 0x7F, 0x3F, 0x81, 0x35, 0x0B,
    };
    CC2500_Strobe(CC2500_SIDLE);
    for (unsigned i = 0; i < sizeof(init_values); i++)
        CC2500_WriteReg((u8)i, init_values[i]);
    CC2500_Strobe(CC2500_SCAL);
    if (format == FMT_V2) {
        CC2500_WriteReg(CC2500_0A_CHANNR, 0xB8);
        CC2500_WriteReg(CC2500_0E_FREQ1, 0x80);
        CC2500_WriteReg(CC2500_0F_FREQ0, 0x00);
        CC2500_WriteReg(CC2500_15_DEVIATN, 0x50);
        CC2500_WriteReg(CC2500_17_MCSM1, 0x00);
        CC2500_WriteReg(CC2500_1B_AGCCTRL2, 0x67);
        CC2500_WriteReg(CC2500_1C_AGCCTRL1, 0xFB);
        CC2500_WriteReg(CC2500_1D_AGCCTRL0, 0xDC);
    } else if (format == FMT_FDV3) {
        CC2500_WriteReg(CC2500_15_DEVIATN, 0x50);
    }
    fine = Model.proto_opts[OPT_FINE];
    CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    CC2500_SetTxRxMode(RF_MODE_TX);
    CC2500_SetPower(0);     // the data packets raise it to the model's power
}

static void build_bind_packet(void)
{
    if (format == FMT_V1 && !(bind_counter & 1)) {
        packet[0] = 0x03;
        for (int i = 0; i < 4; i++)
            packet[1 + i] = hopping_frequency[i];
        packet_period = V1_BIND_HOPS_US;
        return;
    }
    packet[0] = 0x04;
    for (int i = 0; i < 4; i++)
        packet[1 + i] = rx_tx_addr[i];
    packet[5] = format == FMT_V1 ? 0xCD : 0x00;
    packet_period = format == FMT_V1 ? V1_BIND_ADDR_US : format == FMT_V2 ? V2_BIND_US : FDV3_BIND_US;
}

static void build_id_packet(void)
{
    packet[0] = 0x07;
    if (format == FMT_V2) {
        for (int i = 0; i < 3; i++)
            packet[1 + i] = hopping_frequency[i];
        for (int i = 0; i < 4; i++)
            packet[4 + i] = rx_tx_addr[i];
        CC2500_WriteReg(CC2500_0A_CHANNR, 0);
    } else {
        for (int i = 0; i < 4; i++)
            packet[1 + i] = rx_tx_addr[i];
        for (int i = 0; i < 3; i++)
            packet[5 + i] = hopping_frequency[i];
        CC2500_WriteReg(CC2500_0A_CHANNR, rx_tx_addr[3]);
    }
    packet[8] = 0x00;
    packet_period = id_period[format];
}

static void build_data_packet(void)
{
    packet[0] = 0x10;
    for (int i = 0; i < NUM_CHANNELS; i += 2) {
        u16 a = (u16)(1500 + Channels[i] * 500 / 10000);
        u16 b = (u16)(1500 + Channels[i + 1] * 500 / 10000);
        packet[1 + i] = (u8)a;
        packet[2 + i] = (u8)b;
        packet[9 + i / 2] = (u8)(((a >> 8) & 0x0F) | ((b >> 4) & 0xF0));
    }
    for (int i = 0; i < 4; i++)
        packet[13 + i] = rx_tx_addr[i];
    packet[17] = (format == FMT_V2 && hopping_frequency_no == 2) ? 3 : 0;
    CC2500_WriteReg(CC2500_0A_CHANNR, hopping_frequency[hopping_frequency_no]);
    packet_period = data_period[format][hopping_frequency_no];
    hopping_frequency_no++;
    if (format == FMT_FDV3 && hopping_frequency_no == 3)
        fdv3_id_send = 1;
    hopping_frequency_no %= 3;
}

static void data_step(void)
{
    CC2500_SetPower((int)Model.tx_power);
    if (format == FMT_V2 && state > 0) {
        build_id_packet();
        state--;
    } else if (format == FMT_FDV3 && fdv3_id_send) {
        fdv3_id_send = 0;
        build_id_packet();
    } else {
        build_data_packet();
    }
}

static u16 corona_cb(void)
{
    if (Model.proto_opts[OPT_FINE] != fine) {
        fine = Model.proto_opts[OPT_FINE];
        CC2500_WriteReg(CC2500_0C_FSCTRL0, (u8)fine);
    }
    if (bind_counter > 0) {
        if (--bind_counter == 0)
            PROTOCOL_SetBindState(0);
        build_bind_packet();
    } else {
        data_step();
    }
    CC2500_WriteData(packet, (u8)(packet[0] + 2));
    return packet_period;
}

static void initialize(int bind)
{
    CLOCK_StopTimer();
    format = (u8)Model.proto_opts[OPT_FORMAT];
    if (format > FMT_FDV3)
        format = FMT_V1;
    if (bind) {
        PROTOCOL_SetBindState(bind_ms[format]);
        bind_counter = bind_packets[format];
    } else {
        bind_counter = 0;
    }
    state = V2_ID_PACKETS;
    hopping_frequency_no = 0;
    fdv3_id_send = 0;
    initialize_rx_tx_addr();
    corona_init();
    corona_rf_init();
    CLOCK_StartTimer(FIRST_CALL_US, corona_cb);
}

intptr_t Corona_Cmds(enum ProtoCmds cmd)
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
    case PROTO_CMD_GET_OPTIONS: return (intptr_t)corona_opts;
    case PROTO_CMD_GET_TELEMETRY_STATE: return -1;
    default: return 0;
    }
}
